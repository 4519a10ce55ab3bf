/*
 * Opens the help in a viewer loaded at run time from a separate module. ShowHelpWindow first
 * checks the help file and then the module, and reports a failure of either before touching a
 * window. After that it reuses or creates the one help window, hands it the wanted page, places it
 * on the screen and brings it to the front.
 */
#include "modHelpFiles.h"

#include "core/AppPath.h"
#include "core/MessageBox.h"
#include "help/HelpModule.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QScreen>

namespace {
// Either both functions are set, or create is null and error says why; callers need to test create
// alone.
struct HelpViewer {
    KvHelpWindowCreate create = nullptr;
    KvHelpWindowShow show = nullptr;
    QString error;
};

// The help viewer module, loaded once, from the program's own folder by its full name.
const HelpViewer &helpViewer()
{
    // A failed load is remembered as well: later calls report the same error without trying again.
    static const HelpViewer viewer = [] {
        HelpViewer loaded;
        // The QLibrary object goes away at the end of this lambda, but its destructor does not
        // unload the module, so the function pointers stay valid.
        QLibrary library(ModulePath(HelpModuleFile));
        if (!library.load()) {
            loaded.error = library.errorString();
            return loaded;
        }
        loaded.create = reinterpret_cast<KvHelpWindowCreate>(library.resolve("kvHelpWindowCreate"));
        loaded.show = reinterpret_cast<KvHelpWindowShow>(library.resolve("kvHelpWindowShow"));
        if (!loaded.create || !loaded.show) {
            loaded.create = nullptr;
            loaded.error = QStringLiteral("%1 is not the help viewer").arg(library.fileName());
        }
        return loaded;
    }();
    return viewer;
}

// Over the window it was opened from, all of it on that window's screen.
void placeOnScreen(QWidget *help, QWidget *over)
{
    QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // At most nine tenths of the free area: 1728 by 936 on one of 1920 by 1040. The spare tenth
    // also keeps the lower bounds below from passing the upper ones.
    QSize size = help->size().boundedTo(area.size() * 9 / 10);
    help->resize(size);
    const QPoint centre = over && over->isVisible() ? over->window()->frameGeometry().center() : area.center();
    QRect place(QPoint(), size);
    place.moveCenter(centre);
    // QRect's right() is left + width - 1, so for that example the left edge is kept between 0 and
    // 1919 - 1728 = 191.
    place.moveLeft(qBound(area.left(), place.left(), area.right() - size.width()));
    place.moveTop(qBound(area.top(), place.top(), area.bottom() - size.height()));
    help->move(place.topLeft());
}

// The QPointer turns null by itself when the window is destroyed, for instance along with its
// parent dialog, and ShowHelpWindow then creates another.
QPointer<QWidget> &openWindow()
{
    static QPointer<QWidget> window;
    return window;
}
}

bool ShowHelpWindow(QWidget *owner, HelpPage page)
{
    const QString helpFile = DataPath() + QStringLiteral("/Vantorell Help.qch");
    if (!QFileInfo(helpFile).isFile()) {
        ShowMessage(owner, QStringLiteral("The help file %1 could not be found.").arg(helpFile),
                    QStringLiteral("Help"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    const HelpViewer &viewer = helpViewer();
    if (!viewer.create) {
        ShowMessage(owner, QStringLiteral("The help viewer could not be loaded: %1").arg(viewer.error),
                    QStringLiteral("Help"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Opened from a modal dialog, the help belongs to that dialog: the dialog then does not
    // block it, and closing the help goes back to the dialog.
    QWidget *modal = QApplication::activeModalWidget();
    QPointer<QWidget> &window = openWindow();
    if (window && window->parentWidget() != modal) {
        // Qt::Window keeps it a window of its own instead of a part of the dialog. Changing the
        // parent hides it, which is one reason for the show() further down.
        window->setParent(modal, Qt::Window);
    }
    if (!window)
        window = viewer.create(helpFile, modal);
    switch (page) {
    case HelpPage::Contents:
        viewer.show(window, int(HelpPlace::Contents), QString());
        break;
    case HelpPage::Index:
        viewer.show(window, int(HelpPlace::Index), QString());
        break;
    case HelpPage::SettingsDialog:
        viewer.show(window, int(HelpPlace::Page), QStringLiteral("settings.html"));
        break;
    }
    // Done on each call, so a help window already open moves to the dialog or owner that asked
    // this time.
    placeOnScreen(window, modal ? modal : owner);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}
