// The browser window's menu and key commands.
#include "frmTabs.h"

#include "Dialog.h"
#include "HtmlView.h"
#include "PageCommandHelper.h"
#include "WebBrowserTab.h"
#include "accessories/frmSnowScreenSaver.h"
#include "accessories/frmSplash.h"
#include "accessories/modHelpFiles.h"
#include "core/BuildSetting.h"
#include "core/LeadingNumber.h"
#include "core/MessageBox.h"
#include "core/modDefenitions.h"
#include "source/PageSourceTab.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <new>

namespace {
// The position in this list is the text size level that SetTextSize works with: level 0 is
// mnuViewTextMini, level 2 mnuViewTextStandard, level 4 mnuViewTextLarge. Reordering the names
// would put the mark on the wrong entry.
const QStringList textSizeEntries = {QStringLiteral("mnuViewTextMini"), QStringLiteral("mnuViewTextSmall"),
                                     QStringLiteral("mnuViewTextStandard"), QStringLiteral("mnuViewTextMedium"),
                                     QStringLiteral("mnuViewTextLarge")};
// Order does not matter here, but each name must equal the object name of its action.
// CustomRefresh looks its entry up by the same spelling as in this list.
const QStringList refreshEntries = {QStringLiteral("mnuActionRefreshNotAutomaticly"), QStringLiteral("mnuActionRefresh5Seconds"),
                                    QStringLiteral("mnuActionRefresh15Seconds"), QStringLiteral("mnuActionRefresh30Seconds"),
                                    QStringLiteral("mnuActionRefresh1Minute"), QStringLiteral("mnuActionRefresh2Minutes"),
                                    QStringLiteral("mnuActionRefeshCustom")};
const QString CannotPerform = QStringLiteral("Cannot perform this action at the moment.");
const QString RefreshRange = QStringLiteral("The value of the number of seconds between each refresh must be between 1 and 3600 seconds.");
}

// Searches the window's descendants by object name and gives null when none matches, so callers
// test the result before using it.
QAction *frmTabs::menuAction(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Unmarks the entries other than the given one, so an empty name clears the whole group.
// setChecked does not emit triggered, so moving a mark does not run a command.
void frmTabs::checkOnly(const QStringList &entries, const QString &checked)
{
    for (const QString &name : entries)
        if (QAction *action = menuAction(name))
            action->setChecked(name == checked);
}

// WB must exist before this runs, because the Esc handling connects to its signals.
void frmTabs::buildKeys()
{
    // Each press acts once: Ctrl+N by the Ctrl+N setting, Alt+H home, Alt+arrows through
    // the history, Esc stops a page that is still loading, F10 opens the menu bar.
    const struct {
        QKeySequence keys;
        std::function<void()> run;
    } keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), [this] { CtrlNCommand(); }},
        {QKeySequence(Qt::ALT | Qt::Key_H), [this] { WB->GoHome(); }},
        {QKeySequence(Qt::ALT | Qt::Key_Left), [this] { WB->GoBack(); }},
        {QKeySequence(Qt::ALT | Qt::Key_Right), [this] { WB->GoForward(); }},
        {QKeySequence(Qt::Key_Escape), [this] {
             // Asks the view itself, so a press that comes when nothing is loading leaves the page
             // and the cursor alone.
             if (WB->Busy()) {
                 WB->Stop();
                 unsetCursor();
             }
         }},
        {QKeySequence(Qt::Key_F10), [this] {
             // The keyboard's way into the menus: the first one opens, arrows go on from there.
             if (!menuBar()->isVisible() || menuBar()->actions().isEmpty())
                 return;
             // first() needs a list that is not empty, which the test above makes sure of.
             QAction *first = menuBar()->actions().first();
             menuBar()->setActiveAction(first);
         }},
    };
    for (const auto &key : keys) {
        auto *action = new QAction(this);
        // The Esc action comes out as "key Esc", the name the lookup after the loop depends on.
        action->setObjectName(QStringLiteral("key ") + key.keys.toString());
        action->setShortcut(key.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, key.run);
        // Having the window as parent is not enough: a shortcut works only once its action is
        // added to a widget.
        addAction(action);
    }
    // Esc is ours only while a page loads; otherwise it goes to the page (its dialogs and
    // menus close with it).
    QAction *escape = findChild<QAction *>(QStringLiteral("key Esc"));
    // A disabled action does not take its key. It starts disabled and waits for the first
    // DownloadBegin.
    escape->setEnabled(false);
    connect(WB, &HtmlView::DownloadBegin, escape, [escape] { escape->setEnabled(true); });
    connect(WB, &HtmlView::DownloadComplete, escape, [escape] { escape->setEnabled(false); });
    // A crash gives the key back too, whether or not DownloadComplete follows.
    connect(WB, &HtmlView::PageCrashed, escape, [escape] { escape->setEnabled(false); });
}

// Sends the new window to its page before showing it, and returns null after a message when an
// exception stops it. The navigate function is run once, before this returns.
frmTabs *frmTabs::openNewWindow(const std::function<void(frmTabs *)> &navigate)
{
    try {
        auto *window = new frmTabs;
        navigate(window);
        window->show();
        return window;
    } catch (const std::bad_alloc &) {
        // bad_alloc is itself a std::exception, so its handler has to stand first to be reached.
        ShowMessage(this, QStringLiteral("An Error Occured: \nThere is not enough memory available to open a new window.\n"
                                         "Please close an existing window first."),
                    QStringLiteral("Error: ( 7 ) Out of memory"));
    } catch (const std::exception &error) {
        ShowMessage(this, QStringLiteral("An Error Occured: \nThere is not enough memory available to open a new window.\n"
                                         "Please close an existing window first."),
                    QStringLiteral("Error: ( 5 ) %1").arg(QString::fromUtf8(error.what())));
    }
    return nullptr;
}

void frmTabs::NewBlankWindow()
{
    openNewWindow([](frmTabs *window) { window->WB->Navigate2(QStringLiteral("about:blank")); });
}

void frmTabs::NewWebSiteWindow()
{
    Dialog::Ask(this);
    // Copied out of the shared state, so the function passed on below holds its own text.
    // "Canceled" marks a dialog closed without an address.
    const QString address = State().OpenDialogResult;
    if (address == QLatin1String("Canceled"))
        return;
    openNewWindow([address](frmTabs *window) { window->WB->Navigate2(address); });
}

void frmTabs::NewCurrentPageWindow()
{
    const QString address = txtURL->text(); // as it stands now, visited or not
    openNewWindow([address](frmTabs *window) { window->WB->Navigate2(address); });
}

void frmTabs::CtrlNCommand()
{
    // Compared with upper and lower case distinct; a value other than these three makes the key do
    // nothing.
    const QString &action = State().CtrlNAction;
    if (action == QLatin1String("OpenBlank"))
        NewBlankWindow();
    else if (action == QLatin1String("OpenCurrent"))
        NewCurrentPageWindow();
    else if (action == QLatin1String("OpenWebSite"))
        NewWebSiteWindow();
}

void frmTabs::OpenCommand()
{
    Dialog::Ask(this);
    if (State().OpenDialogResult != QLatin1String("Canceled"))
        WB->Navigate2(State().OpenDialogResult);
}

// Asks the view for the command's status first and tests only the enabled bit, since the answer
// may carry other flags. A command that is not enabled ends as a status bar message.
void frmTabs::RunEnabledViewCommand(int command)
{
    if (WB->QueryStatusWB(command) & OLECMDF_ENABLED)
        WB->ExecWB(command, OLECMDEXECOPT_DODEFAULT);
    else
        SB->showMessage(CannotPerform);
}

void frmTabs::EditCommand(EditKind kind)
{
    switch (TB->currentIndex()) {
    case 0:
        // Text selected in the address box goes before the page's selection, for Copy only. The
        // other kinds go to the page.
        if (kind == EditCopy && txtURL->hasSelectedText()) {
            QApplication::clipboard()->setText(txtURL->selectedText());
            return;
        }
        RunEnabledViewCommand(kind == EditCut ? OLECMDID_CUT
                              : kind == EditCopy ? OLECMDID_COPY
                              : kind == EditPaste ? OLECMDID_PASTE
                                                  : OLECMDID_SELECTALL);
        break;
    case 1:
        // Select All acts on the text box directly; the rest go by command number, 9 for Cut, 10
        // for Copy and 11 for Paste.
        if (kind == EditSelectAll)
            pageSourceTab->RTBPageSource->selectAll();
        else
            pageSourceTab->PageSourceCommand(kind == EditCut ? 9 : kind == EditCopy ? 10 : 11);
        break;
    default:
        break; // nothing to edit on the other tabs
    }
}

void frmTabs::SetTextSize(int level)
{
    checkOnly(textSizeEntries, QString());
    WB->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, level);
    // value() gives an empty string for a level outside 0 to 4, which leaves the group unmarked
    // instead of reading past the list. Level 3 marks mnuViewTextMedium.
    checkOnly(textSizeEntries, textSizeEntries.value(level));
}

void frmTabs::SelectTab(int tab)
{
    TB->setCurrentIndex(tab);
}

void frmTabs::ToggleToolBar()
{
    // isHidden tells the tool bar's own setting; isVisible would also be false while a parent is
    // not shown.
    const bool show = frmToolBar->isHidden();
    webBrowserTab->setToolBarShown(show);
    State().ToolBarOn = show;
    if (QAction *entry = menuAction(QStringLiteral("mnuViewToolBarOn")))
        entry->setChecked(show);
    // Runs last, when the tool bar is already shown or hidden, so the layout is worked out from
    // the new state.
    LayOutWindow();
}

void frmTabs::StopAutomaticRefresh()
{
    m_refreshEntry = QStringLiteral("mnuActionRefreshNotAutomaticly");
    checkOnly(refreshEntries, m_refreshEntry);
    tmrRefresh->stop();
}

// A null entry leaves the group unmarked but still starts the timer. The countdown is stored
// before the start, so the first tick counts on the new period; starting a running timer replaces
// its old interval.
void frmTabs::StartAutomaticRefresh(QAction *entry, const RefreshCountdown &countdown)
{
    m_refreshEntry = entry ? entry->objectName() : QString();
    checkOnly(refreshEntries, m_refreshEntry);
    m_refresh = countdown;
    tmrRefresh->start(countdown.tickMs());
}

void frmTabs::onRefreshTick()
{
    // The timer fires once per tick, and tick() tells when a whole period has passed, so a period
    // may span several ticks.
    if (m_refresh.tick())
        WB->Refresh();
}

void frmTabs::CustomRefresh()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(
        this, QStringLiteral("Custom time for refresh"),
        QStringLiteral("Please enter the number of seconds between each refresh.\n") + RefreshRange, QLineEdit::Normal,
        QString(), &ok);
    // No value comes out of a cancelled box or of an answer CustomRefreshSeconds gives nothing
    // for; both end quietly. A negative value gets the range message.
    const std::optional<int> seconds = ok ? CustomRefreshSeconds(answer) : std::nullopt;
    checkOnly(refreshEntries, m_refreshEntry); // the marks move only with a period that is taken
    if (!seconds)
        return;
    if (*seconds < 0) {
        ShowMessage(this, RefreshRange, QStringLiteral("Refresh Timer Settings"));
        return;
    }
    StartAutomaticRefresh(menuAction(QStringLiteral("mnuActionRefeshCustom")), RefreshCountdown::custom(*seconds));
}

void frmTabs::ShowHelp(bool index)
{
    ShowHelpWindow(this, index ? HelpPage::Index : HelpPage::Contents);
}

void frmTabs::About()
{
    // About shows the splash window again; the flag is cleared before Present so that it is
    // already set when the window comes up.
    State().SplashAutoClose = false;
    frmSplash::Present();
}

void frmTabs::SnowScreenSaver()
{
    auto *saver = new frmSnowScreenSaver;
    saver->show();
    // Comes after show(), since a window has to be on screen to be made the active one.
    saver->activateWindow();
}
