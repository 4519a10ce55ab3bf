/*
 * Builds the whole menu bar in one pass, top to bottom, through a small builder that remembers the
 * top-level menu being filled. Each entry becomes a named action whose click runs a lambda holding
 * the window, or its page view, by pointer. Little is decided while building: addresses, titles
 * and dialogs are fetched or made when an entry is clicked. The order of the calls is the order on
 * screen, and a call to top() has to come before the entries meant for it.
 */
#include "BrowserMenus.h"

#include "HtmlView.h"
#include "PageCommandHelper.h"
#include "frmTabs.h"
#include "favorites/AddFavoriteDialog.h"
#include "favorites/frmFavorites.h"
#include "settings/frmOptions.h"
#include "update/frmCheckForUpdates.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// `menu` stays null until the first top(), so neither sub() nor the item() without a target menu
// may be called before that. Qt makes the menus and actions children of the menu they are added
// to, so nothing here deletes them.
struct MenuBuilder {
    frmTabs *window;
    QMenu *menu = nullptr;

    // Moves the builder on: later entries without a menu of their own land here, until the next
    // top().
    QMenu *top(const char *name, const char *caption)
    {
        menu = window->menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QLatin1String(name));
        return menu;
    }
    // Leaves `menu` as it was, so a submenu's entries must name it as their target, while plain
    // ones after it still go to the top-level menu.
    QMenu *sub(const char *name, const char *caption)
    {
        QMenu *child = menu->addMenu(QString::fromUtf8(caption));
        child->setObjectName(QLatin1String(name));
        return child;
    }
    template <typename Slot>
    QAction *item(QMenu *into, const char *name, const char *caption, const QKeySequence &shortcut, Slot slot)
    {
        QAction *action = into->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        // An empty sequence, passed as {}, means the entry has no shortcut.
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // With the window as the context object, Qt drops the connection when the window is
        // destroyed, so the slot cannot run with a dangling window pointer.
        QObject::connect(action, &QAction::triggered, window, slot);
        return action;
    }
    template <typename Slot>
    QAction *item(const char *name, const char *caption, const QKeySequence &shortcut, Slot slot)
    {
        return item(menu, name, caption, shortcut, slot);
    }
    // setChecked() does not emit triggered(), so giving an entry its first mark does not run its
    // command. On a click Qt flips the mark before the command runs.
    QAction *checkable(QAction *action, bool checked)
    {
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    }
};
}

// Call it once per window, after WB is set; a second call would add every menu again.
void BuildMenus(frmTabs *w)
{
    MenuBuilder b{w};
    // The Action menu's lambdas copy this pointer, so WB must go on being the same object while
    // the menus live. The other entries read w->WB at each click.
    HtmlView *view = w->WB;
    // Returns a slot with the command and option stored by value, so it can still run after
    // BuildMenus has returned.
    auto viewCommand = [w](int command, int option) { return [w, command, option] { w->WB->ExecWB(command, option); }; };

    b.top("mnufiller", "&File");
    QMenu *fileNew = b.sub("mnuFileNew", "&New Browser");
    b.item(fileNew, "mnuFileNewBlank", "Open New &Blank Page in New Window", {}, [w] { w->NewBlankWindow(); });
    b.item(fileNew, "mnuFileNewWebSite", "Open New &Web Site in New Window...", {}, [w] { w->NewWebSiteWindow(); });
    b.item(fileNew, "mnuFileNewCurrent", "Open &Current Page in New Window", {}, [w] { w->NewCurrentPageWindow(); });
    b.item("mnuFileOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [w] { w->OpenCommand(); });
    b.item("mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), viewCommand(OLECMDID_SAVE, 0));
    b.item("mnuFileSaveAs", "Save &As...", {}, viewCommand(OLECMDID_SAVEAS, 1));
    b.menu->addSeparator();
    b.item("mnuFilePageSetUp", "Page S&etup...", {}, viewCommand(OLECMDID_PAGESETUP, 1));
    b.item("mnuFilePrint", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P), viewCommand(OLECMDID_PRINT, 1));
    b.item("mnuFilePrintPreview", "Print Pre&view", {}, [w] { w->RunEnabledViewCommand(OLECMDID_PRINTPREVIEW); });
    b.menu->addSeparator();
    b.item("mnuFilePageProperties", "Page P&roperties...", {}, viewCommand(OLECMDID_PROPERTIES, 2));
    b.checkable(b.item("mnuFileWorkOffline", "Offline &Browsing", {}, [w] { w->OfflineBrowsing(); }), false);
    b.menu->addSeparator();
    b.item("mnuFileCloseWindow", "&Close Window", QKeySequence(Qt::CTRL | Qt::Key_Q), [w] { w->CloseBrowserWindow(); });
    // Static, so it needs no window: it acts on the program rather than on this one.
    b.item("mnuFileCloseAll", "Close A&ll Open Browsers", {}, [] { frmTabs::UnloadApplication(); });

    b.top("mnuEdit", "&Edit");
    b.item("mnuEditCut", "C&ut", QKeySequence(Qt::CTRL | Qt::Key_X), [w] { w->EditCommand(frmTabs::EditCut); });
    b.item("mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [w] { w->EditCommand(frmTabs::EditCopy); });
    b.item("mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), [w] { w->EditCommand(frmTabs::EditPaste); });
    b.menu->addSeparator();
    b.item("mnuEditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), [w] { w->EditCommand(frmTabs::EditSelectAll); });
    b.menu->addSeparator();
    b.item("mnuEditFind", "&Find on This Page...", QKeySequence(Qt::CTRL | Qt::Key_F), [w] { w->pageCommandHelper()->ShowFind(); });
    b.menu->addSeparator();
    b.item("mnuEditPageSourceNotePad", "Page Source with &NotePad", {}, [w] { w->pageCommandHelper()->ShowPageSource(); });

    b.top("mnuView", "&View");
    QMenu *textSize = b.sub("mnuTextSize", "&Text Size");
    const struct {
        const char *name;
        const char *caption;
        int level;
    } sizes[] = {{"mnuViewTextLarge", "&Large", 4}, {"mnuViewTextMedium", "&Medium", 3},
                 {"mnuViewTextStandard", "&Standard", 2}, {"mnuViewTextSmall", "Sm&all", 1}, {"mnuViewTextMini", "M&ini", 0}};
    for (const auto &size : sizes) {
        // Copied so that the slot keeps the number itself; `sizes` is gone once BuildMenus
        // returns. Large passes 4 and Mini 0, and Standard, level 2, starts out checked.
        const int level = size.level;
        b.checkable(b.item(textSize, size.name, size.caption, {}, [w, level] { w->SetTextSize(level); }), level == 2);
    }
    b.menu->addSeparator();
    const char *const tabNames[] = {"mnuViewWebBrowser", "mnuViewPageSource", "mnuViewDownloadManager", "mnuViewPageTools"};
    const char *const tabCaptions[] = {"&Web Browser", "&Page Source", "&Download Manager", "Pa&ge Tools"};
    const Qt::Key tabKeys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};
    // The three arrays are read by the same index, which is also the tab number: Ctrl+F3 is index
    // 2 and calls SelectTab(2). A tab added or moved must change in all of them.
    for (int tab = 0; tab < 4; ++tab)
        b.item(tabNames[tab], tabCaptions[tab], QKeySequence(Qt::CTRL | tabKeys[tab]), [w, tab] { w->SelectTab(tab); });
    b.menu->addSeparator();
    b.checkable(b.item("mnuViewToolBarOn", "T&oolBar On", QKeySequence(Qt::CTRL | Qt::Key_T), [w] { w->ToggleToolBar(); }),
                true);

    b.top("mnuAction", "&Action");
    // The keys in these four captions are only text; no shortcut is set for them here.
    b.item("mnuActionBack", "&Back             Alt+Left Arrow", {}, [view] { view->GoBack(); });
    b.item("mnuActionForward", "&Forward         Alt+Right Arrow", {}, [view] { view->GoForward(); });
    b.item("mnuActionHome", "&Home            Alt+H", {}, [view] { view->GoHome(); });
    b.item("mnuActionStop", "&Stop              Esc", {}, [view] { view->Stop(); });
    QMenu *refresh = b.sub("mnuActionRefresh", "&Refresh");
    b.item(refresh, "mnuActionRefreshNow", "&Now         ", QKeySequence(Qt::Key_F5), [view] { view->Refresh(); });
    // Starts checked, and the periods below unchecked, since building the menu starts no automatic
    // refresh.
    b.checkable(b.item(refresh, "mnuActionRefreshNotAutomaticly", "Not &Automaticly", {}, [w] { w->StopAutomaticRefresh(); }), true);
    const struct {
        const char *name;
        const char *caption;
        int tickMs;
        int ticks;
    } periods[] = {{"mnuActionRefresh5Seconds", "Every 5 &Seconds", 5000, 1},
                   {"mnuActionRefresh15Seconds", "Every 1&5 Seconds", 15000, 1},
                   {"mnuActionRefresh30Seconds", "Every &30 Seconds", 30000, 1},
                   {"mnuActionRefresh1Minute", "Every &1 Minute", 60000, 1},
                   {"mnuActionRefresh2Minutes", "Every &2 Minutes", 60000, 3}};
    for (const auto &period : periods) {
        // Made with an empty slot because the real one has to capture the action, which exists
        // only after item() returns.
        QAction *action = b.checkable(b.item(refresh, period.name, period.caption, {}, [] {}), false);
        const int tickMs = period.tickMs, ticks = period.ticks;
        // Each click makes a fresh countdown and passes the clicked action along with it; "Every
        // 15 Seconds" calls choose(15000, 1).
        QObject::connect(action, &QAction::triggered, w, [w, action, tickMs, ticks] {
            RefreshCountdown countdown;
            countdown.choose(tickMs, ticks);
            w->StartAutomaticRefresh(action, countdown);
        });
    }
    b.checkable(b.item(refresh, "mnuActionRefeshCustom", "Every - &Custom Time...", {}, [w] { w->CustomRefresh(); }), false);

    b.top("mnuFavorites", "Favo&rites"); // Alt+F is the File menu
    // Address and title are read at the click, so they belong to the page shown then.
    b.item("mnuFavoritesAdd", "&Add Site to Favorites...", QKeySequence(Qt::CTRL | Qt::Key_D),
           [w] { AddFavorite(w, w->WB->LocationURL(), w->WB->LocationName()); });
    b.menu->addSeparator();
    b.item("mnuFavoritesViewFavorites", "View &Favorites", QKeySequence(Qt::CTRL | Qt::Key_E),
           [w] { frmFavorites::ShowFor(w->WB); });

    b.top("mnuOptions", "&Options");
    b.item("mnuOptionsInternetOptions", "&Internet Options...", QKeySequence(Qt::CTRL | Qt::Key_I),
           [w] { w->pageCommandHelper()->ShowInternetOptions(); });
    b.item("mnuOptionsSettAndPref", "&Settings and Preferences...", QKeySequence(Qt::CTRL | Qt::Key_B), [w] {
        // A new dialog for each click; exec() holds this slot until it closes, so it can live on
        // the stack.
        frmOptions dialog(w);
        dialog.exec();
    });
    b.menu->addSeparator();
    b.item("mnuOptionsSSS", "&Activate Snow Screen Saver", QKeySequence(Qt::CTRL | Qt::Key_R), [w] { w->SnowScreenSaver(); });

    b.top("mnuHelp", "Hel&p"); // Alt+H goes home
    b.item("mnuHelpContents", "&Contents...", {}, [w] { w->ShowHelp(false); });
    b.item("mnuHelpIndex", "&Index...", {}, [w] { w->ShowHelp(true); });
    b.menu->addSeparator();
    b.item("mnuVisitKestrova", "&Visit the Kestrova Web Site", {}, [w] { w->GoToMakerSite(); });
    b.item("mnuHelpVersionUpdate", "Version &Updater...", QKeySequence(Qt::CTRL | Qt::Key_U), [w] {
        frmCheckForUpdates dialog(w);
        dialog.exec();
    });
    b.menu->addSeparator();
    b.item("mnuAbout", "About Kestrova Vantorell...", {}, [w] { w->About(); });
}
