// Helpers for tests that open real browser windows.
#pragma once

#include "browser/BrowserSession.h"
#include "browser/frmTabs.h"
#include "core/AppPath.h"
#include "core/modDefenitions.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

// The built program's folder, with its themes, sounds and pictures.
inline QString StageDir()
{
    return QString::fromLocal8Bit(qgetenv("KV_TEST_STAGE_DIR"));
}

// The browser windows open now, the closing ones left out.
inline QList<frmTabs *> browserWindows()
{
    QList<frmTabs *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<frmTabs *>(w); b && !b->property("unloaded").toBool())
            windows << b;
    return windows;
}

inline void CloseAndWait(frmTabs *window)
{
    QPointer<frmTabs> guard(window);
    window->close();
    QTRY_VERIFY(guard.isNull());
}

// Closes every browser window and starts from a fresh state with the stored defaults.
inline void FreshSession()
{
    // Collected first: closing a window deletes its menus, which are top-level widgets too.
    QList<QPointer<frmTabs>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<frmTabs *>(w))
            windows << window;
    for (const QPointer<frmTabs> &window : windows)
        if (window)
            CloseAndWait(window);
    ResetState();
    ResetBrowserSession();
    State().ToolBarOn = true;
    State().CommandLineURL.clear();
}
