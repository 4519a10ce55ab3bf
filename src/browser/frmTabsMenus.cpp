// The window's menu bar, its keys and the commands they run.
#include "frmTabs.h"
#include "MenuBar.h"

#include "ClearDataDialog.h"
#include "update/frmCheckForUpdates.h"
#include "favorites/frmFavorites.h"
#include "settings/frmOptions.h"
#include "accessories/frmSnowScreenSaver.h"
#include "accessories/frmSplash.h"
#include "web/HelpWindow.h"
#include "source/PageSourceTab.h"
#include "pagetools/PageToolsTab.h"

#include "BrowserSession.h"
#include "core/text/LeadingNumber.h"
#include "ui/MessageBox.h"
#include "OpenDialog.h"
#include "PageCommandHelper.h"
#include "PageCommands.h"
#include "core/settings/SitePermissions.h"
#include "SitePermissionsWindow.h"
#include "core/settings/modDefenitions.h"

#include <giomm/menu.h>
#include <glibmm/main.h>
#include <giomm/menuitem.h>
#include <algorithm>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/shortcutcontroller.h>
#include <map>

namespace {
// Used twice by CustomRefresh, in the question and in the message for a number out of range, so
// both name the same limits.
const char *const RefreshRange = "The value of the number of seconds between each refresh must be between 1 and 3600 seconds.";
const char *const CannotPerform = "Cannot perform this action at the moment.";

}

// Gives null when there is no action of that name or it is not a simple one, so callers test the
// result before they use it. The cast is there because the lookup is not a const method.
Glib::RefPtr<Gio::SimpleAction> frmTabs::action(const char *name) const
{
    return std::dynamic_pointer_cast<Gio::SimpleAction>(const_cast<frmTabs *>(this)->lookup_action(name));
}

// Registers the window's commands under the names that the keys in buildKeys use with the prefix
// win. A name changed here must be changed there too. Commands with a state (switches and choices)
// do not change it by themselves when activated; their handlers must call change_state, or the
// mark in the menu stays where it was.
void frmTabs::addMenuActions()
{
    // For commands without a state. The loop at the end of buildMenus passes these over, so they
    // do not cause the settings to be written through it.
    auto plain = [this](const char *name, std::function<void()> run) {
        add_action(name, [run] { run(); });
    };
    plain("mnuFileNewBlank", [this] { NewBlankWindow(); });
    plain("mnuFileNewPrivate", [this] { NewPrivateWindow(); });
    plain("mnuActionHistory", [this] { showHistory(); });
    plain("mnuOptionsClearData", [this] { ShowClearBrowsingData(*this); });
    plain("mnuFileNewWebSite", [this] { NewWebSiteWindow(); });
    plain("mnuFileNewCurrent", [this] { NewCurrentPageWindow(); });
    plain("mnuFileOpen", [this] { OpenCommand(); });
    plain("ctrlN", [this] { CtrlNCommand(); });
    // Selecting the whole text lets the next typed character replace the old address.
    plain("focusAddress", [this] {
        txtURL.grab_focus();
        txtURL.select_region(0, -1);
    });
    plain("mnuFileSave", [this] { savePage(); });
    plain("mnuFileSaveAs", [this] { savePage(); });
    plain("mnuFilePageSetUp", [this] { ShowPageSetup(*this); });
    plain("mnuFilePrint", [this] { PrintPage(*this, WB.view()); });
    plain("mnuFilePrintPreview", [this] { ShowPrintPreview(*this, WB.view(), [this](const std::string &t) { setStatus(t); }); });
    plain("mnuFilePageProperties", [this] { ShowPageProperties(*this, WB.view()); });
    plain("mnuFileCloseWindow", [this] { CloseBrowserWindow(); });
    plain("mnuEditFind", [this] { currentPage.findBar.Open(); });
    plain("findNext", [this] { currentPage.findBar.Next(); });
    plain("findPrevious", [this] { currentPage.findBar.Previous(); });
    plain("mnuEditPageSourceNotePad", [this] { m_pageCommandHelper->ShowPageSource(); });
    plain("mnuOptionsInternetOptions", [this] { m_pageCommandHelper->ShowInternetOptions(); });
    plain("mnuOptionsSitePermissions", [this] { ShowSitePermissions(*this); });
    plain("mnuHelpVersionUpdate", [this] { frmCheckForUpdates::Show(*this); });
    plain("mnuFavoritesAdd", [this] { ShowAddFavorite(*this); });
    plain("mnuOptionsSettAndPref", [this] { frmOptions::Show(*this); });
    plain("mnuOptionsSSS", [] { frmSnowScreenSaver::Show(); });
    plain("mnuAbout", [this] {
        ::State().SplashAutoClose = false;
        frmSplash::Present(this);
    });
    plain("mnuHelpContents", [this] { ShowHelp(this, HelpPlace::Contents); });
    plain("mnuHelpIndex", [this] { ShowHelp(this, HelpPlace::Index); });
    plain("mnuFavoritesViewFavorites", [this] { frmFavorites::ShowFor(*this); });
    plain("mnuFileCloseAll", [] { BrowserSession::instance().UnloadApplication(); });
    add_action_bool("mnuFileWorkOffline", [this] { OfflineBrowsing(); }, false);
    plain("mnuEditCut", [this] { EditCommand(EditCut); });
    plain("mnuEditCopy", [this] { EditCommand(EditCopy); });
    plain("mnuEditPaste", [this] { EditCommand(EditPaste); });
    plain("mnuEditSelectAll", [this] { EditCommand(EditSelectAll); });
    plain("zoomIn", [this] { Zoom(1); });
    plain("zoomOut", [this] { Zoom(-1); });
    plain("zoomReset", [this] { Zoom(0); });
    // The level starts at 2. The handler gets the level chosen, and SetTextSize moves the mark to
    // it.
    add_action_radio_integer("textSize", [this](int level) { SetTextSize(level); }, 2);
    // Makes tab0 to tab3, which Ctrl+F1 to Ctrl+F4 run. The number is captured by value, since the
    // loop variable is gone when the command runs.
    for (int tab = 0; tab < 4; ++tab)
        plain(("tab" + std::to_string(tab)).c_str(), [this, tab] { SelectTab(tab); });
    add_action_bool("mnuViewToolBarOn", [this] { ToggleToolBar(); }, true);
    plain("mnuActionBack", [this] { WB.GoBack(); });
    plain("mnuActionForward", [this] { WB.GoForward(); });
    plain("mnuActionHome", [this] { GoHome(); });
    plain("mnuActionStop", [this] { WB.Stop(); });
    plain("mnuActionRefreshNow", [this] { WB.Refresh(); });
    // The target is the name of the entry chosen. Stopping and starting move the mark themselves,
    // while Custom first asks for a time and may leave everything as it was. A target that matches
    // no period does nothing.
    add_action_radio_string("refresh", [this](const Glib::ustring &target) {
        if (target == "NotAutomaticly") {
            StopAutomaticRefresh();
            return;
        }
        if (target == "Custom") {
            CustomRefresh();
            return;
        }
        for (const RefreshPeriod &period : RefreshPeriods)
            if (target == period.target) {
                // A new countdown for each choice, so picking the running period again starts its
                // wait from the beginning.
                RefreshCountdown countdown;
                countdown.choose(period.tickMs, period.ticks);
                StartAutomaticRefresh(period.target, countdown);
            }
    }, "NotAutomaticly");
    plain("mnuVisitKestrova", [this] { GoToMakerSite(); });

}

// The actions must be added first: the loop at the end goes through the registered ones, and an
// action added later would not have its change of state saved.
void frmTabs::buildMenus()
{
    addMenuActions();
    auto bar = MenuBarModel();
    menuBar = Gtk::make_managed<Gtk::PopoverMenuBar>(bar);
    menuBar->set_name("menuBar");
    // The closing -1 ends the C function's list of properties and must stay last.
    gtk_accessible_update_property(GTK_ACCESSIBLE(menuBar->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Menu", -1);
    // The window's child must already be set and be a box. With anything else the cast gives null
    // and the next line fails.
    auto *client = dynamic_cast<Gtk::Box *>(get_child());
    client->prepend(*menuBar);
    // What the menu's switches and choices (tool bar, text size, offline, refresh) change of
    // the settings is written soon, not only at the window's close. Commands that open a
    // dialog leave it to the dialog.
    for (const Glib::ustring &name : list_actions())
        if (auto command = action(name.c_str()); command && command->get_state_type().gobj())
            command->signal_activate().connect([](const Glib::VariantBase &) { BrowserSession::instance().SettingsChanged(); }, true);
}

void frmTabs::buildKeys()
{
    // The window's own keys come before the page's and the controls': a page cannot keep
    // the user from closing the window or going home. Editing keys stay with the control
    // that has the focus.
    auto keys = Gtk::ShortcutController::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->set_scope(Gtk::ShortcutScope::LOCAL);
    // Each key runs the window action its menu entry runs.
    const struct {
        const char *trigger;
        // Looked up by name when the key is pressed, so a misspelt name gives no error at build
        // time, only a key that does nothing.
        const char *action;
    } commands[] = {
        {"<Control>q", "win.mnuFileCloseWindow"}, {"<Control><Shift>p", "win.mnuFileNewPrivate"}, {"<Control>h", "win.mnuActionHistory"}, {"<Control><Shift>Delete", "win.mnuOptionsClearData"},
        {"<Control>t", "win.mnuViewToolBarOn"},
        {"<Alt>h", "win.mnuActionHome"},          {"<Alt>Left", "win.mnuActionBack"},
        {"<Alt>Right", "win.mnuActionForward"},   {"F5", "win.mnuActionRefreshNow"},
        {"<Control>s", "win.mnuFileSave"},        {"<Control>p", "win.mnuFilePrint"},
        {"<Control>i", "win.mnuOptionsInternetOptions"}, {"<Control>f", "win.mnuEditFind"},
        {"<Control>u", "win.mnuHelpVersionUpdate"}, {"<Control>d", "win.mnuFavoritesAdd"}, {"<Control>e", "win.mnuFavoritesViewFavorites"},
        {"<Control>b", "win.mnuOptionsSettAndPref"}, {"<Control>r", "win.mnuOptionsSSS"},
        {"F3", "win.findNext"}, {"<Shift>F3", "win.findPrevious"},
        {"<Control>plus", "win.zoomIn"}, {"<Control>equal", "win.zoomIn"}, {"<Control>KP_Add", "win.zoomIn"},
        {"<Control><Shift>plus", "win.zoomIn"}, {"<Control>minus", "win.zoomOut"}, {"<Control>KP_Subtract", "win.zoomOut"},
        {"<Control>0", "win.zoomReset"}, {"<Control>KP_0", "win.zoomReset"}, {"<Control>l", "win.focusAddress"},
        {"<Control>F1", "win.tab0"}, {"<Control>F2", "win.tab1"}, {"<Control>F3", "win.tab2"}, {"<Control>F4", "win.tab3"},
    };
    // Several triggers may lead to one action. Zooming in has four, because plus may need Shift,
    // share its key with the equals sign or sit on the keypad.
    for (const auto &c : commands)
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(c.trigger), Gtk::NamedAction::create(c.action)));
    // Ctrl+N and Ctrl+O open windows and files, except from the Page Tools preview, where
    // they are switched off.
    for (const auto &[trigger, action] : {std::pair{"<Control>n", "ctrlN"}, std::pair{"<Control>o", "mnuFileOpen"}})
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(trigger),
                                                 Gtk::CallbackAction::create([this, action = std::string(action)](Gtk::Widget &, const Glib::VariantBase &) {
                                                     // The tab may not exist yet, and a widget does not
                                                     // count as its own ancestor, so the preview itself
                                                     // and the widgets inside it are tested separately.
                                                     Gtk::Widget *focus = get_focus();
                                                     if (pageToolsTab && focus && (focus == &pageToolsTab->WB2.widget() || focus->is_ancestor(pageToolsTab->WB2.widget())))
                                                         return true; // taken, and nothing done
                                                     activate_action("win." + action);
                                                     return true;
                                                 })));
    // The permission bar's access keys, while it asks.
    for (const char *trigger : {"<Alt>a", "<Alt>d", "<Alt>r"})
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(trigger),
                                                 Gtk::CallbackAction::create([this, trigger](Gtk::Widget &, const Glib::VariantBase &) {
                                                     // Character 5 is the letter after the five
                                                     // characters of the Alt prefix, counting from 0: a,
                                                     // d or r. The bar's answer is handed on, so a key it
                                                     // does not take goes on to the page.
                                                     return currentPage.permissionBar.AccessKey(trigger[5]);
                                                 })));
    watchTabKey();
    // Esc is ours only while a page loads or fills the screen; otherwise it goes to the page
    // and the controls.
    keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string("Escape"),
                                             Gtk::CallbackAction::create([this](Gtk::Widget &, const Glib::VariantBase &) {
                                                 // Full screen comes before loading: if a page does
                                                 // both, the first Esc leaves full screen and a later
                                                 // one stops the loading.
                                                 if (m_fullScreen) {
                                                     WB.LeaveFullScreen();
                                                     return true;
                                                 }
                                                 if (!WB.Busy())
                                                     return false;
                                                 WB.Stop();
                                                 // An empty cursor takes away whatever cursor was set
                                                 // on this window, such as one for waiting, now that
                                                 // the loading has been stopped.
                                                 set_cursor(Glib::RefPtr<Gdk::Cursor>());
                                                 return true;
                                             })));
    // F1: the help's topic of the tab in front.
    AddHelpKey(*this, [this] {
        // In the order of the tabs, so a tab moved or added needs its topic at the same place. Tab
        // 2 gives download-manager.html; no tab at all is -1 and gives index.html.
        const char *const topics[] = {"web-browser.html", "page-source.html", "download-manager.html", "page-tools.html"};
        const int tab = TB.get_current_page();
        return std::string(tab >= 0 && tab < 4 ? topics[tab] : "index.html");
    });
    add_controller(keys);
}

// Keeps the time of the last Tab press, the widget that had the focus then and the direction.
// Apart from a key handed back after the focus has moved, it lets every key through.
void frmTabs::watchTabKey()
{
    // Which way Tab goes, for the focus that leaves a page. The engine answers a key
    // later: when the page had nothing more to focus, it moves the focus on by itself and
    // then hands the same key back, which would move it a second time.
    auto tabKeys = Gtk::EventControllerKey::create();
    tabKeys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    // The handler holds a plain pointer to its controller. A counted reference would make the
    // controller keep itself alive through its own signal.
    tabKeys->signal_key_pressed().connect([this, controller = tabKeys.get()](guint key, guint, Gdk::ModifierType) {
        // Shift+Tab arrives as a key of its own, ISO_Left_Tab, which is also how the direction is
        // told below.
        if (key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_KP_Tab)
            return false;
        const guint32 time = controller->get_current_event_time();
        // The same time means the same press. Say Tab comes at 5000 with the focus in the page: it
        // is noted and passed on. If it returns with 5000 and the focus is now elsewhere, true
        // swallows it; if the focus is still in the page, false lets GTK move it. A time of 0
        // identifies no press, so it is not compared.
        if (time != 0 && time == m_tabTime)
            return get_focus() != m_tabFocus; // handed back: moved already, or not
        m_tabTime = time;
        // Kept only to compare with the focus later. The widget may be gone by then, so this
        // handler does not reach through the pointer.
        m_tabFocus = get_focus();
        m_tabBackward = key == GDK_KEY_ISO_Left_Tab;
        return false;
    }, false);
    add_controller(tabKeys);
}

void frmTabs::savePage()
{
    SavePageAs(*this, WB.view(), [this](const std::string &t) { setStatus(t); });
}

// The new window takes over whether this one is private, so a private window opens private ones.
// OpenWindow can give no window, and then nothing is loaded.
void frmTabs::NewBlankWindow()
{
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate())) {
        window->txtURL.set_text("about:blank");
        window->GoToAddress();
    }
}

// Private whichever window it is called from, unlike the other commands for a new window.
void frmTabs::NewPrivateWindow()
{
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, true))
        window->txtURL.grab_focus(); // empty, ready for an address
}

// The window opens only once the dialog hands over an address, so a cancelled dialog leaves no
// empty window behind.
void frmTabs::NewWebSiteWindow()
{
    ShowOpenDialog(this, [this](const std::string &address) {
        if (frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate())) {
            window->txtURL.set_text(address);
            window->GoToAddress();
        }
    });
}

void frmTabs::NewCurrentPageWindow()
{
    const std::string address = txtURL.get_text().raw(); // as it stands now, visited or not
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate())) {
        window->txtURL.set_text(address);
        window->GoToAddress();
    }
}

// The setting is compared as text. A value other than these three makes Ctrl+N do nothing.
void frmTabs::CtrlNCommand()
{
    const std::string &choice = ::State().CtrlNAction;
    if (choice == "OpenBlank")
        NewBlankWindow();
    else if (choice == "OpenCurrent")
        NewCurrentPageWindow();
    else if (choice == "OpenWebSite")
        NewWebSiteWindow();
}

// Uses the same dialog as NewWebSiteWindow but loads the address in this window, in place of the
// present page.
void frmTabs::OpenCommand()
{
    ShowOpenDialog(this, [this](const std::string &address) {
        txtURL.set_text(address);
        GoToAddress();
    });
}

// Sends one of the four edit commands to where the user was working: the source tab, the address
// bar or the page. On the other tabs it does nothing.
void frmTabs::EditCommand(EditKind kind)
{
    if (TB.get_current_page() == 1) {
        // The source tab has its own command numbers, 9 to 12, in the order cut, copy, paste,
        // select all. Paste, for instance, goes there as 11. The last number stands for whatever
        // is not one of the first three, so a new edit kind would need its own case here and in
        // the two choices below.
        pageSourceTab->PageSourceCommand(kind == EditCut ? 9 : kind == EditCopy ? 10 : kind == EditPaste ? 11 : 12);
        return;
    }
    if (TB.get_current_page() != 0)
        return; // the tool tabs' own editors come with them
    // With the focus in the address bar (before the menu took it), the commands act on its
    // text, as its own keys do.
    if (m_menuFocus.LastWasIn(txtURL)) {
        // A GTK entry leaves its editing to an inner text widget, and that one has the clipboard
        // and selection actions. The entry itself is only the fallback when there is no such
        // widget.
        GtkWidget *text = GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(txtURL.gobj())));
        gtk_widget_activate_action(text ? text : GTK_WIDGET(txtURL.gobj()),
                                   kind == EditCut ? "clipboard.cut" : kind == EditCopy ? "clipboard.copy"
                                       : kind == EditPaste                              ? "clipboard.paste"
                                                                                        : "selection.select-all",
                                   nullptr);
        return;
    }
    const char *command = kind == EditCut ? WEBKIT_EDITING_COMMAND_CUT
        : kind == EditCopy              ? WEBKIT_EDITING_COMMAND_COPY
        : kind == EditPaste             ? WEBKIT_EDITING_COMMAND_PASTE
                                        : WEBKIT_EDITING_COMMAND_SELECT_ALL;
    // Carries the window and the command to the engine's answer, which comes after this method has
    // returned. The command is copied into a string of its own.
    struct Ask {
        frmTabs *window;
        std::string command;
    };
    // The engine answers this question later, and only then is the command run. Cut with nothing
    // selected, for example, ends in a status message instead of silently doing nothing.
    webkit_web_view_can_execute_editing_command(
        WB.view(), command, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            // Takes back the object created with new at the end of this call, so it is freed on
            // both paths below. This has to stay the first step.
            std::unique_ptr<Ask> ask(static_cast<Ask *>(data));
            // No error is asked for, so a failed query gives false and is treated like a command
            // that is not enabled.
            const bool enabled = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (enabled)
                webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(source), ask->command.c_str());
            else
                ask->window->setStatus(CannotPerform);
        },
        new Ask{this, command});
}

// Changes the page and the menu's mark together, so code that calls this without the menu keeps
// the two in step. Changing the state does not activate the action, so this does not call itself.
void frmTabs::SetTextSize(int level)
{
    WB.SetTextSize(level);
    if (auto a = action("textSize"))
        a->change_state(Glib::Variant<int>::create(level));
}

namespace {
// Must stay in rising order, since Zoom searches from the small end, and must contain exactly 1.0,
// which is the value that counts as no zoom.
const double zoomLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// One map for all windows, private ones included: a site zoomed in one window has the same zoom
// when applySiteZoom next runs for it in another.
std::map<std::string, double> &siteZooms()
{
    static std::map<std::string, double> zooms; // for the run only
    return zooms;
}
}

// Only the sign of the argument counts: above 0 goes one level up, below 0 one level down, and 0
// returns to 1.0.
void frmTabs::Zoom(int steps)
{
    double zoom = 1.0;
    if (steps != 0) {
        const double now = WB.PageZoom();
        const int count = int(sizeof zoomLevels / sizeof zoomLevels[0]);
        int at = 0;
        // Finds the first level that is not below the present zoom. The 0.001 allows for a zoom
        // that comes back slightly different from the table's value. At 1.0 it stops at index 5,
        // so zooming in gives index 6, which is 1.1, and zooming out index 4, which is 0.9.
        while (at + 1 < count && zoomLevels[at] < now - 0.001)
            ++at;
        // Keeps the index inside the table: at 3.0, index 12, zooming in stays at 3.0, and at 0.3
        // zooming out stays at 0.3.
        at = std::clamp(at + (steps > 0 ? 1 : -1), 0, count - 1);
        zoom = zoomLevels[at];
    }
    WB.SetPageZoom(zoom);
    const std::string site = SitePermissions::SiteOf(WB.LocationURL());
    // An address without a site is zoomed but not remembered. Normal size is kept as the absence
    // of an entry, which is how applySiteZoom reads it. The exact comparison with 1.0 works
    // because the value comes straight from the table or from the start of this method.
    if (!site.empty()) {
        if (zoom == 1.0)
            siteZooms().erase(site);
        else
            siteZooms()[site] = zoom;
    }
    // Adding a half before the fraction is cut off rounds to the nearest number, so a product just
    // under 67 still shows as 67%.
    setStatus("Zoom: " + std::to_string(int(zoom * 100 + 0.5)) + "%");
}

// Brings back what Zoom remembered for the address's site. A site without an entry gets 1.0, as
// otherwise the zoom of the site before it would carry over.
void frmTabs::applySiteZoom(const std::string &uri)
{
    const auto found = siteZooms().find(SitePermissions::SiteOf(uri));
    const double zoom = found == siteZooms().end() ? 1.0 : found->second;
    if (zoom != WB.PageZoom())
        WB.SetPageZoom(zoom);
}

void frmTabs::SelectTab(int tab)
{
    TB.set_current_page(tab);
}

void frmTabs::ToggleToolBar()
{
    // The new state comes from the tool bar itself, not from the menu's mark. The setting and the
    // mark then follow it, so a mark that was out of step is put right by the next toggle.
    const bool show = !frmToolBar.get_visible();
    frmToolBar.set_visible(show);
    ::State().ToolBarOn = show;
    if (auto a = action("mnuViewToolBarOn"))
        a->change_state(Glib::Variant<bool>::create(show));
}

// Works with no timer running too, since disconnecting an empty connection does nothing. The
// entry's name is kept because CustomRefresh sets the mark back to it.
void frmTabs::StopAutomaticRefresh()
{
    m_refreshEntry = "NotAutomaticly";
    if (auto a = action("refresh"))
        a->change_state(Glib::Variant<Glib::ustring>::create(m_refreshEntry));
    tmrRefresh.disconnect();
}

void frmTabs::StartAutomaticRefresh(const std::string &entry, const RefreshCountdown &countdown)
{
    m_refreshEntry = entry;
    if (auto a = action("refresh"))
        a->change_state(Glib::Variant<Glib::ustring>::create(entry));
    // The countdown is stored before the timer is made, because the timer takes its interval from
    // it. The old timer must be disconnected as well: otherwise both would go on and count the
    // same countdown down too fast.
    m_refresh = countdown;
    tmrRefresh.disconnect();
    tmrRefresh = Glib::signal_timeout().connect([this] { return onRefreshTick(); }, unsigned(m_refresh.tickMs()));
}

// The timer runs at the countdown's tick, and the countdown says on which ticks the page is loaded
// again. Returning true keeps the timer going; false would end it after one tick.
bool frmTabs::onRefreshTick()
{
    if (m_refresh.tick())
        WB.Refresh();
    return true;
}

void frmTabs::CustomRefresh()
{
    // The marks move only with a period that is taken.
    if (auto a = action("refresh"))
        a->change_state(Glib::Variant<Glib::ustring>::create(m_refreshEntry));
    AskText(this, "Custom time for refresh",
            std::string("Please enter the number of seconds between each refresh.\n") + RefreshRange, "",
            [this](std::optional<std::string> answer) {
                // Three outcomes: no usable answer ends quietly, a negative result stands for a
                // number out of range and shows the message, and anything else starts the refresh.
                // In the first two the earlier period goes on running, as its timer has not been
                // touched.
                const std::optional<int> seconds = answer ? CustomRefreshSeconds(*answer) : std::nullopt;
                if (!seconds)
                    return;
                if (*seconds < 0) {
                    ShowMessage(this, RefreshRange, "Refresh Timer Settings");
                    return;
                }
                StartAutomaticRefresh("Custom", RefreshCountdown::custom(*seconds));
            });
}
