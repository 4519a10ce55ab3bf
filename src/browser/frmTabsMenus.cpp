// The window's menu bar, its keys and the commands they run.
#include "frmTabs.h"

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
#include "core/LeadingNumber.h"
#include "ui/MessageBox.h"
#include "OpenDialog.h"
#include "PageCommandHelper.h"
#include "PageCommands.h"
#include "core/SitePermissions.h"
#include "SitePermissionsWindow.h"
#include "core/modDefenitions.h"

#include <giomm/menu.h>
#include <glibmm/main.h>
#include <giomm/menuitem.h>
#include <algorithm>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/shortcutcontroller.h>
#include <map>

namespace {
const char *const RefreshRange = "The value of the number of seconds between each refresh must be between 1 and 3600 seconds.";
const char *const CannotPerform = "Cannot perform this action at the moment.";

// "&File" becomes "_File": the access key is marked the toolkit's way.
Glib::ustring mnemonic(const char *caption)
{
    std::string out;
    for (const char *c = caption; *c; ++c) {
        if (*c == '_')
            out += "__";
        else if (*c == '&')
            out += '_';
        else
            out += *c;
    }
    return out;
}

Glib::RefPtr<Gio::MenuItem> item(const char *caption, const std::string &action, const char *accel = nullptr)
{
    auto entry = Gio::MenuItem::create(mnemonic(caption), "win." + action);
    if (accel)
        entry->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(accel));
    return entry;
}

template <typename T>
Glib::RefPtr<Gio::MenuItem> targeted(const char *caption, const std::string &action, const T &target)
{
    auto entry = Gio::MenuItem::create(mnemonic(caption), "win." + action);
    entry->set_action_and_target("win." + action, Glib::Variant<T>::create(target));
    return entry;
}

struct RefreshPeriod {
    const char *target;
    const char *caption;
    int tickMs;
    int ticks;
};
const RefreshPeriod refreshPeriods[] = {{"5Seconds", "Every 5 &Seconds", 5000, 1},
                                        {"15Seconds", "Every 1&5 Seconds", 15000, 1},
                                        {"30Seconds", "Every &30 Seconds", 30000, 1},
                                        {"1Minute", "Every &1 Minute", 60000, 1},
                                        {"2Minutes", "Every &2 Minutes", 60000, 3}};
}

Glib::RefPtr<Gio::SimpleAction> frmTabs::action(const char *name) const
{
    return std::dynamic_pointer_cast<Gio::SimpleAction>(const_cast<frmTabs *>(this)->lookup_action(name));
}

void frmTabs::buildMenus()
{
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
    plain("mnuEditFind", [this] { findBar.Open(); });
    plain("findNext", [this] { findBar.Next(); });
    plain("findPrevious", [this] { findBar.Previous(); });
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
    add_action_radio_integer("textSize", [this](int level) { SetTextSize(level); }, 2);
    for (int tab = 0; tab < 4; ++tab)
        plain(("tab" + std::to_string(tab)).c_str(), [this, tab] { SelectTab(tab); });
    add_action_bool("mnuViewToolBarOn", [this] { ToggleToolBar(); }, true);
    plain("mnuActionBack", [this] { WB.GoBack(); });
    plain("mnuActionForward", [this] { WB.GoForward(); });
    plain("mnuActionHome", [this] { GoHome(); });
    plain("mnuActionStop", [this] { WB.Stop(); });
    plain("mnuActionRefreshNow", [this] { WB.Refresh(); });
    add_action_radio_string("refresh", [this](const Glib::ustring &target) {
        if (target == "NotAutomaticly") {
            StopAutomaticRefresh();
            return;
        }
        if (target == "Custom") {
            CustomRefresh();
            return;
        }
        for (const RefreshPeriod &period : refreshPeriods)
            if (target == period.target) {
                RefreshCountdown countdown;
                countdown.choose(period.tickMs, period.ticks);
                StartAutomaticRefresh(period.target, countdown);
            }
    }, "NotAutomaticly");
    plain("mnuVisitKestrova", [this] { GoToMakerSite(); });

    auto bar = Gio::Menu::create();
    auto file = Gio::Menu::create();
    auto fileNew = Gio::Menu::create();
    fileNew->append_item(item("Open New &Blank Page in New Window", "mnuFileNewBlank"));
    fileNew->append_item(item("Open New &Web Site in New Window...", "mnuFileNewWebSite"));
    fileNew->append_item(item("Open &Current Page in New Window", "mnuFileNewCurrent"));
    auto section = Gio::Menu::create();
    section->append_submenu(mnemonic("&New Browser"), fileNew);
    section->append_item(item("New Pr&ivate Window", "mnuFileNewPrivate", "<Control><Shift>p"));
    section->append_item(item("&Open...", "mnuFileOpen", "<Control>o"));
    section->append_item(item("&Save", "mnuFileSave", "<Control>s"));
    section->append_item(item("Save &As...", "mnuFileSaveAs"));
    file->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("Page S&etup...", "mnuFilePageSetUp"));
    section->append_item(item("&Print...", "mnuFilePrint", "<Control>p"));
    section->append_item(item("Print Pre&view", "mnuFilePrintPreview"));
    file->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("Page P&roperties...", "mnuFilePageProperties"));
    section->append_item(item("Offline &Browsing", "mnuFileWorkOffline"));
    file->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("&Close Window", "mnuFileCloseWindow", "<Control>q"));
    section->append_item(item("Close A&ll Open Browsers", "mnuFileCloseAll"));
    file->append_section(section);
    bar->append_submenu(mnemonic("&File"), file);

    auto edit = Gio::Menu::create();
    section = Gio::Menu::create();
    section->append_item(item("C&ut", "mnuEditCut", "<Control>x"));
    section->append_item(item("&Copy", "mnuEditCopy", "<Control>c"));
    section->append_item(item("&Paste", "mnuEditPaste", "<Control>v"));
    edit->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("Select &All", "mnuEditSelectAll", "<Control>a"));
    edit->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("&Find on This Page...", "mnuEditFind", "<Control>f"));
    edit->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("Page Source with &NotePad", "mnuEditPageSourceNotePad"));
    edit->append_section(section);
    bar->append_submenu(mnemonic("&Edit"), edit);

    auto view = Gio::Menu::create();
    auto textSize = Gio::Menu::create();
    const struct {
        const char *caption;
        int level;
    } sizes[] = {{"&Large", 4}, {"&Medium", 3}, {"&Standard", 2}, {"Sm&all", 1}, {"M&ini", 0}};
    for (const auto &size : sizes)
        textSize->append_item(targeted<int>(size.caption, "textSize", size.level));
    section = Gio::Menu::create();
    section->append_submenu(mnemonic("&Text Size"), textSize);
    section->append_item(item("Zoom &In", "zoomIn", "<Control>plus"));
    section->append_item(item("Zoom O&ut", "zoomOut", "<Control>minus"));
    section->append_item(item("Actual Si&ze", "zoomReset", "<Control>0"));
    view->append_section(section);
    section = Gio::Menu::create();
    const char *const tabCaptions[] = {"&Web Browser", "&Page Source", "&Download Manager", "Pa&ge Tools"};
    const char *const tabKeys[] = {"<Control>F1", "<Control>F2", "<Control>F3", "<Control>F4"};
    for (int tab = 0; tab < 4; ++tab)
        section->append_item(item(tabCaptions[tab], "tab" + std::to_string(tab), tabKeys[tab]));
    view->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("T&oolBar On", "mnuViewToolBarOn", "<Control>t"));
    view->append_section(section);
    bar->append_submenu(mnemonic("&View"), view);

    auto actionMenu = Gio::Menu::create();
    section = Gio::Menu::create();
    section->append_item(item("&Back", "mnuActionBack", "<Alt>Left"));
    section->append_item(item("&Forward", "mnuActionForward", "<Alt>Right"));
    section->append_item(item("&Home", "mnuActionHome", "<Alt>h"));
    section->append_item(item("&Stop", "mnuActionStop", "Escape"));
    auto refresh = Gio::Menu::create();
    auto now = Gio::Menu::create();
    now->append_item(item("&Now", "mnuActionRefreshNow", "F5"));
    refresh->append_section(now);
    auto periods = Gio::Menu::create();
    periods->append_item(targeted<Glib::ustring>("Not &Automaticly", "refresh", "NotAutomaticly"));
    for (const RefreshPeriod &period : refreshPeriods)
        periods->append_item(targeted<Glib::ustring>(period.caption, "refresh", period.target));
    periods->append_item(targeted<Glib::ustring>("Every - &Custom Time...", "refresh", "Custom"));
    refresh->append_section(periods);
    section->append_submenu(mnemonic("&Refresh"), refresh);
    actionMenu->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("H&istory...", "mnuActionHistory", "<Control>h"));
    actionMenu->append_section(section);
    bar->append_submenu(mnemonic("&Action"), actionMenu);

    auto favorites = Gio::Menu::create();
    section = Gio::Menu::create();
    section->append_item(item("&Add Site to Favorites...", "mnuFavoritesAdd", "<Control>d"));
    favorites->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("View &Favorites", "mnuFavoritesViewFavorites", "<Control>e"));
    favorites->append_section(section);
    bar->append_submenu(mnemonic("Favo&rites"), favorites); // Alt+F is the File menu

    auto options = Gio::Menu::create();
    section = Gio::Menu::create();
    section->append_item(item("&Internet Options...", "mnuOptionsInternetOptions", "<Control>i"));
    section->append_item(item("&Settings and Preferences...", "mnuOptionsSettAndPref", "<Control>b"));
    section->append_item(item("Site &Permissions...", "mnuOptionsSitePermissions"));
    section->append_item(item("&Clear Browsing Data...", "mnuOptionsClearData", "<Control><Shift>Delete"));
    options->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("&Activate Snow Screen Saver", "mnuOptionsSSS", "<Control>r"));
    options->append_section(section);
    bar->append_submenu(mnemonic("&Options"), options);

    auto help = Gio::Menu::create();
    section = Gio::Menu::create();
    section->append_item(item("&Contents...", "mnuHelpContents"));
    section->append_item(item("&Index...", "mnuHelpIndex"));
    help->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("&Visit the Kestrova Web Site", "mnuVisitKestrova"));
    section->append_item(item("Version &Updater...", "mnuHelpVersionUpdate", "<Control>u"));
    help->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("About Kestrova Vantorell...", "mnuAbout"));
    help->append_section(section);
    bar->append_submenu(mnemonic("Hel&p"), help); // Alt+H goes home

    menuBar = Gtk::make_managed<Gtk::PopoverMenuBar>(bar);
    menuBar->set_name("menuBar");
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
    for (const auto &c : commands)
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(c.trigger), Gtk::NamedAction::create(c.action)));
    // Ctrl+N and Ctrl+O open windows and files, except from the Page Tools preview, where
    // they are switched off.
    for (const auto &[trigger, action] : {std::pair{"<Control>n", "ctrlN"}, std::pair{"<Control>o", "mnuFileOpen"}})
        keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string(trigger),
                                                 Gtk::CallbackAction::create([this, action = std::string(action)](Gtk::Widget &, const Glib::VariantBase &) {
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
                                                     return permissionBar.AccessKey(trigger[5]);
                                                 })));
    // Which way Tab goes, for the focus that leaves a page. The engine answers a key
    // later: when the page had nothing more to focus, it moves the focus on by itself and
    // then hands the same key back, which would move it a second time.
    auto tabKeys = Gtk::EventControllerKey::create();
    tabKeys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    tabKeys->signal_key_pressed().connect([this, controller = tabKeys.get()](guint key, guint, Gdk::ModifierType) {
        if (key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_KP_Tab)
            return false;
        const guint32 time = controller->get_current_event_time();
        if (time != 0 && time == m_tabTime)
            return get_focus() != m_tabFocus; // handed back: moved already, or not
        m_tabTime = time;
        m_tabFocus = get_focus();
        m_tabBackward = key == GDK_KEY_ISO_Left_Tab;
        return false;
    }, false);
    add_controller(tabKeys);
    // Esc is ours only while a page loads or fills the screen; otherwise it goes to the page
    // and the controls.
    keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string("Escape"),
                                             Gtk::CallbackAction::create([this](Gtk::Widget &, const Glib::VariantBase &) {
                                                 if (m_fullScreen) {
                                                     WB.LeaveFullScreen();
                                                     return true;
                                                 }
                                                 if (!WB.Busy())
                                                     return false;
                                                 WB.Stop();
                                                 set_cursor(Glib::RefPtr<Gdk::Cursor>());
                                                 return true;
                                             })));
    // F1: the help's topic of the tab in front.
    AddHelpKey(*this, [this] {
        const char *const topics[] = {"web-browser.html", "page-source.html", "download-manager.html", "page-tools.html"};
        const int tab = TB.get_current_page();
        return std::string(tab >= 0 && tab < 4 ? topics[tab] : "index.html");
    });
    add_controller(keys);
}

void frmTabs::savePage()
{
    SavePageAs(*this, WB.view(), [this](const std::string &t) { setStatus(t); });
}

void frmTabs::NewBlankWindow()
{
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, isPrivate())) {
        window->txtURL.set_text("about:blank");
        window->GoToAddress();
    }
}

void frmTabs::NewPrivateWindow()
{
    if (frmTabs *window = BrowserSession::instance().OpenWindow(this, true))
        window->txtURL.grab_focus(); // empty, ready for an address
}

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

void frmTabs::OpenCommand()
{
    ShowOpenDialog(this, [this](const std::string &address) {
        txtURL.set_text(address);
        GoToAddress();
    });
}

void frmTabs::EditCommand(EditKind kind)
{
    if (TB.get_current_page() == 1) {
        pageSourceTab->PageSourceCommand(kind == EditCut ? 9 : kind == EditCopy ? 10 : kind == EditPaste ? 11 : 12);
        return;
    }
    if (TB.get_current_page() != 0)
        return; // the tool tabs' own editors come with them
    // With the focus in the address bar (before the menu took it), the commands act on its
    // text, as its own keys do.
    if (m_menuFocus.LastWasIn(txtURL)) {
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
    struct Ask {
        frmTabs *window;
        std::string command;
    };
    webkit_web_view_can_execute_editing_command(
        WB.view(), command, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<Ask> ask(static_cast<Ask *>(data));
            const bool enabled = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (enabled)
                webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(source), ask->command.c_str());
            else
                ask->window->setStatus(CannotPerform);
        },
        new Ask{this, command});
}

void frmTabs::SetTextSize(int level)
{
    WB.SetTextSize(level);
    if (auto a = action("textSize"))
        a->change_state(Glib::Variant<int>::create(level));
}

namespace {
const double zoomLevels[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

std::map<std::string, double> &siteZooms()
{
    static std::map<std::string, double> zooms; // for the run only
    return zooms;
}
}

void frmTabs::Zoom(int steps)
{
    double zoom = 1.0;
    if (steps != 0) {
        const double now = WB.PageZoom();
        const int count = int(sizeof zoomLevels / sizeof zoomLevels[0]);
        int at = 0;
        while (at + 1 < count && zoomLevels[at] < now - 0.001)
            ++at;
        at = std::clamp(at + (steps > 0 ? 1 : -1), 0, count - 1);
        zoom = zoomLevels[at];
    }
    WB.SetPageZoom(zoom);
    const std::string site = SitePermissions::SiteOf(WB.LocationURL());
    if (!site.empty()) {
        if (zoom == 1.0)
            siteZooms().erase(site);
        else
            siteZooms()[site] = zoom;
    }
    setStatus("Zoom: " + std::to_string(int(zoom * 100 + 0.5)) + "%");
}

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
    const bool show = !frmToolBar.get_visible();
    frmToolBar.set_visible(show);
    ::State().ToolBarOn = show;
    if (auto a = action("mnuViewToolBarOn"))
        a->change_state(Glib::Variant<bool>::create(show));
}

void frmTabs::StopAutomaticRefresh()
{
    m_refreshEntry = "NotAutomaticly";
    if (auto a = action("refresh"))
        a->change_state(Glib::Variant<Glib::ustring>::create(m_refreshEntry));
    m_refreshTimer.disconnect();
}

void frmTabs::StartAutomaticRefresh(const std::string &entry, const RefreshCountdown &countdown)
{
    m_refreshEntry = entry;
    if (auto a = action("refresh"))
        a->change_state(Glib::Variant<Glib::ustring>::create(entry));
    m_refresh = countdown;
    m_refreshTimer.disconnect();
    m_refreshTimer = Glib::signal_timeout().connect([this] { return onRefreshTick(); }, unsigned(m_refresh.tickMs()));
}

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
