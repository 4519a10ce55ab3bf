/*
 * Builds the browser window's menu bar as a tree of Gio::Menu objects, with no widgets involved.
 * MenuBarModel calls one builder per menu; a builder groups its entries into sections and makes
 * them with item for plain commands, or with targeted for entries that pass a value to a shared
 * action. Nothing is run from here: entries name actions as "win." plus a name, so the window that
 * shows the model has to provide actions of those names and, for targeted entries, with the same
 * parameter type. The timed entries of the Refresh submenu come from the RefreshPeriods table.
 */
#include "MenuBar.h"

#include <giomm/menuitem.h>
#include <string>

// The order here is the order of the timed entries in the Refresh submenu. The first string
// travels as the "refresh" action's target, the second is the caption. The size 5 is repeated in
// the header, and the two must change together: a missing row would leave null strings, which
// mnemonic would read through.
const RefreshPeriod RefreshPeriods[5] = {{"5Seconds", "Every 5 &Seconds", 5000, 1},
                                        {"15Seconds", "Every 1&5 Seconds", 15000, 1},
                                        {"30Seconds", "Every &30 Seconds", 30000, 1},
                                        {"1Minute", "Every &1 Minute", 60000, 1},
                                        {"2Minutes", "Every &2 Minutes", 60000, 3}};

namespace {
// "&File" becomes "_File": the access key is marked the toolkit's way.
Glib::ustring mnemonic(const char *caption)
{
    // An underscore in the caption is doubled, because the toolkit takes a single one as the
    // access key mark. So "Save &As..." becomes "Save _As...", while "a_b" becomes "a__b" and
    // still shows one underscore. The caption must not be null.
    std::string out;
    for (const char *c = caption; *c; ++c) {
        if (*c == '_')
            out += "__";
        else if (*c == '&')
            out += '_';
        else
            out += *c;
    }
    // A caption without & passes through unmarked, so its entry has no access key, as with About
    // in the Help menu.
    return out;
}

// Makes an entry for an action without a parameter. The action is given without its group:
// "mnuFileSave" ends up as "win.mnuFileSave".
Glib::RefPtr<Gio::MenuItem> item(const char *caption, const std::string &action, const char *accel = nullptr)
{
    auto entry = Gio::MenuItem::create(mnemonic(caption), "win." + action);
    // The attribute is left off when there is no key, since a ustring cannot be made from a null
    // pointer.
    if (accel)
        entry->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(accel));
    return entry;
}

// Makes an entry that hands a value to its action, so that several entries can share one. T
// decides the variant's type, and an action expecting another type leaves the entry greyed out. If
// the action keeps a state, the entry whose target equals that state is shown as the chosen one.
template <typename T>
Glib::RefPtr<Gio::MenuItem> targeted(const char *caption, const std::string &action, const T &target)
{
    auto entry = Gio::MenuItem::create(mnemonic(caption), "win." + action);
    entry->set_action_and_target("win." + action, Glib::Variant<T>::create(target));
    return entry;
}


// The menu bar's menus, each with its entries' captions, actions and keys.
Glib::RefPtr<Gio::Menu> fileMenu()
{
    // Sections are what draw the separating lines between groups. The menu holds its own reference
    // to an appended section, so the variable can be pointed at a new one for the next group. The
    // access keys within this menu are all different; a new entry needs a letter not yet taken.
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
    // Ctrl+Q belongs to closing this window; closing the others too has no key of its own.
    section->append_item(item("&Close Window", "mnuFileCloseWindow", "<Control>q"));
    section->append_item(item("Close A&ll Open Browsers", "mnuFileCloseAll"));
    file->append_section(section);
    return file;
}

Glib::RefPtr<Gio::Menu> editMenu()
{
    auto edit = Gio::Menu::create();
    auto section = Gio::Menu::create();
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
    return edit;
}

Glib::RefPtr<Gio::Menu> viewMenu()
{
    auto view = Gio::Menu::create();
    auto textSize = Gio::Menu::create();
    // The level is what the "textSize" action receives, counting down from 4 for Large to 0 for
    // Mini, and not the position in the menu. Choosing Medium, the second entry, runs
    // "win.textSize" with 3.
    const struct {
        const char *caption;
        int level;
    } sizes[] = {{"&Large", 4}, {"&Medium", 3}, {"&Standard", 2}, {"Sm&all", 1}, {"M&ini", 0}};
    for (const auto &size : sizes)
        textSize->append_item(targeted<int>(size.caption, "textSize", size.level));
    auto section = Gio::Menu::create();
    section->append_submenu(mnemonic("&Text Size"), textSize);
    section->append_item(item("Zoom &In", "zoomIn", "<Control>plus"));
    section->append_item(item("Zoom O&ut", "zoomOut", "<Control>minus"));
    section->append_item(item("Actual Si&ze", "zoomReset", "<Control>0"));
    view->append_section(section);
    section = Gio::Menu::create();
    const char *const tabCaptions[] = {"&Web Browser", "&Page Source", "&Download Manager", "Pa&ge Tools"};
    const char *const tabKeys[] = {"<Control>F1", "<Control>F2", "<Control>F3", "<Control>F4"};
    // The tabs have an action apiece instead of a shared one with a target. For tab 2 this gives
    // "win.tab2", captioned Download Manager, on Ctrl+F3. Both arrays are indexed by the loop, so
    // a further tab needs a caption, a key and a higher bound.
    for (int tab = 0; tab < 4; ++tab)
        section->append_item(item(tabCaptions[tab], "tab" + std::to_string(tab), tabKeys[tab]));
    view->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("T&oolBar On", "mnuViewToolBarOn", "<Control>t"));
    view->append_section(section);
    return view;
}

Glib::RefPtr<Gio::Menu> actionMenu()
{
    auto actionMenu = Gio::Menu::create();
    auto section = Gio::Menu::create();
    section->append_item(item("&Back", "mnuActionBack", "<Alt>Left"));
    section->append_item(item("&Forward", "mnuActionForward", "<Alt>Right"));
    section->append_item(item("&Home", "mnuActionHome", "<Alt>h"));
    section->append_item(item("&Stop", "mnuActionStop", "Escape"));
    auto refresh = Gio::Menu::create();
    // Now stands in a section of its own because it is a plain command: it does not go through the
    // "refresh" action, so it leaves the chosen period alone.
    auto now = Gio::Menu::create();
    now->append_item(item("&Now", "mnuActionRefreshNow", "F5"));
    refresh->append_section(now);
    auto periods = Gio::Menu::create();
    // The period entries all run the one "refresh" action and differ in their string target. This
    // one and "Custom" are fixed and stand around those from the table. The type is spelled out
    // because a literal would otherwise be deduced as a character array. The spelling of a target
    // is part of what the action receives, so it cannot be changed here alone.
    periods->append_item(targeted<Glib::ustring>("Not &Automaticly", "refresh", "NotAutomaticly"));
    for (const RefreshPeriod &period : RefreshPeriods)
        periods->append_item(targeted<Glib::ustring>(period.caption, "refresh", period.target));
    periods->append_item(targeted<Glib::ustring>("Every - &Custom Time...", "refresh", "Custom"));
    refresh->append_section(periods);
    section->append_submenu(mnemonic("&Refresh"), refresh);
    actionMenu->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("H&istory...", "mnuActionHistory", "<Control>h"));
    actionMenu->append_section(section);
    return actionMenu;
}

Glib::RefPtr<Gio::Menu> favoritesMenu()
{
    auto favorites = Gio::Menu::create();
    auto section = Gio::Menu::create();
    section->append_item(item("&Add Site to Favorites...", "mnuFavoritesAdd", "<Control>d"));
    favorites->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("View &Favorites", "mnuFavoritesViewFavorites", "<Control>e"));
    favorites->append_section(section);
    return favorites;
}

Glib::RefPtr<Gio::Menu> optionsMenu()
{
    auto options = Gio::Menu::create();
    auto section = Gio::Menu::create();
    section->append_item(item("&Internet Options...", "mnuOptionsInternetOptions", "<Control>i"));
    section->append_item(item("&Settings and Preferences...", "mnuOptionsSettAndPref", "<Control>b"));
    section->append_item(item("Site &Permissions...", "mnuOptionsSitePermissions"));
    section->append_item(item("&Clear Browsing Data...", "mnuOptionsClearData", "<Control><Shift>Delete"));
    options->append_section(section);
    section = Gio::Menu::create();
    section->append_item(item("&Activate Snow Screen Saver", "mnuOptionsSSS", "<Control>r"));
    options->append_section(section);
    return options;
}

Glib::RefPtr<Gio::Menu> helpMenu()
{
    auto help = Gio::Menu::create();
    auto section = Gio::Menu::create();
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
    return help;
}
}

// Each call builds a new tree, so two callers never share a menu. The submenus appear on the bar
// in the order they are appended, and their access keys must differ from one another.
Glib::RefPtr<Gio::Menu> MenuBarModel()
{
    auto bar = Gio::Menu::create();
    bar->append_submenu(mnemonic("&File"), fileMenu());
    bar->append_submenu(mnemonic("&Edit"), editMenu());
    bar->append_submenu(mnemonic("&View"), viewMenu());
    bar->append_submenu(mnemonic("&Action"), actionMenu());
    bar->append_submenu(mnemonic("Favo&rites"), favoritesMenu()); // Alt+F is the File menu
    bar->append_submenu(mnemonic("&Options"), optionsMenu());
    bar->append_submenu(mnemonic("Hel&p"), helpMenu()); // Alt+H goes home
    return bar;
}
