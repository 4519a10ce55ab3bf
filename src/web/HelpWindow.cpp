/*
 * Shows the help in one shared window, with contents and a keyword index on the left and a web
 * view on the right. ShowHelp reads the contents from disk and makes the window when there is
 * none, and otherwise reuses it. Contents rows, keywords and callers all reach a page through
 * ShowTopic, which loads its file address and marks its contents row. Links inside a page go
 * through onDecidePolicy instead, and onLoadChanged then moves the mark to follow them.
 */
#include "HelpWindow.h"

#include "core/desktop/AppPath.h"
#include "ui/MessageBox.h"
#include "core/text/Text.h"
#include "ui/AccessibleNames.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/shortcutcontroller.h>

namespace {
HelpWindow *shared = nullptr;

// Screenshots and long lines fit the pane: nothing scrolls sideways.
constexpr const char *PageFit = "img { max-width: 100% !important; height: auto !important; }"
                                " pre { white-space: pre-wrap !important; } body { overflow-wrap: anywhere; }";

Gtk::ListBoxRow &textRow(const std::string &text, int indent)
{
    auto *row = Gtk::make_managed<Gtk::ListBoxRow>();
    auto *label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_wrap(true);
    // The indent is in pixels: a contents entry of depth 2 comes with 32 and starts at 38.
    label->set_margin_start(6 + indent);
    label->set_margin_end(6);
    label->set_margin_top(3);
    label->set_margin_bottom(3);
    row->set_child(*label);
    // The row itself takes the focus, so it carries the text as its accessible name; the -1 ends
    // the property list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    return *row;
}

Gtk::ScrolledWindow &scrolled(Gtk::Widget &child)
{
    auto *scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_child(child);
    // Without sideways scrolling the wrapping labels have to fit the width of the pane.
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller->set_vexpand(true);
    return *scroller;
}
} // namespace

std::string HelpWindow::Folder()
{
    return DataPath() + "/Help";
}

HelpWindow *HelpWindow::Instance()
{
    return shared;
}

void ShowHelp(Gtk::Window *owner, HelpPlace place, const std::string &topic)
{
    if (!shared) {
        HelpContents help = ReadHelpContents(HelpWindow::Folder() + "/vantorell.qhp");
        // The shared pointer is still null here, so the next call for help reads the file again.
        if (!help.error.empty()) {
            ShowMessage(owner, "The help could not be opened: " + help.error, "Kestrova Vantorell Help");
            return;
        }
        shared = new HelpWindow(std::move(help));
    }
    switch (place) {
    case HelpPlace::Contents:
        shared->ShowContents();
        break;
    case HelpPlace::Index:
        shared->ShowIndex();
        break;
    case HelpPlace::Topic:
        // ShowTopic ignores a name that is no help page, which would leave a new window blank; the
        // start page stands in for it.
        shared->ShowTopic(IsHelpPage(topic) ? topic : "index.html");
        break;
    }
    shared->present();
}

void AddHelpKey(Gtk::Window &window, std::function<std::string()> topic)
{
    auto keys = Gtk::ShortcutController::create();
    // In the capture phase the window gets F1 before the focused widget can use it up.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->add_shortcut(Gtk::Shortcut::create(Gtk::ShortcutTrigger::parse_string("F1"),
                                             Gtk::CallbackAction::create([&window, topic](Gtk::Widget &, const Glib::VariantBase &) {
                                                 // The topic is asked for at each key press, so it
                                                 // can follow what the window shows at that moment.
                                                 // The window is held by reference, which works
                                                 // because the controller belongs to it.
                                                 ShowHelp(&window, HelpPlace::Topic, topic());
                                                 return true;
                                             })));
    window.add_controller(keys);
}

HelpWindow::HelpWindow(HelpContents help) : m_help(std::move(help))
{
    set_name("HelpWindow");
    set_title("Kestrova Vantorell Help");
    set_default_size(960, 680);
    set_hide_on_close(true);
    // A group of its own: a modal dialog that asked for help holds the input of its own
    // group only, so the help still takes clicks and keys.
    m_group = Gtk::WindowGroup::create();
    m_group->add_window(*this);
    // The closing slash is part of the prefix that addresses are tested against, so a neighbouring
    // folder such as "HelpOld" does not pass as "Help".
    gchar *uri = g_filename_to_uri((Folder() + "/").c_str(), nullptr, nullptr);
    m_folderUri = uri ? uri : "";
    g_free(uri);

    gtk_accessible_update_property(GTK_ACCESSIBLE(contentsList.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Contents", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(indexList.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Index", -1);
    gtk_accessible_update_property(GTK_ACCESSIBLE(search.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Type in the keyword to find", -1);
    contentsList.set_selection_mode(Gtk::SelectionMode::BROWSE);
    for (const HelpEntry &entry : m_help.contents)
        contentsList.append(textRow(entry.title, entry.depth * 16));
    // One click (or the arrow keys) on an entry opens its topic.
    contentsList.signal_row_selected().connect([this](Gtk::ListBoxRow *row) {
        // A row selected by markContents arrives here too; without the m_marking test the page
        // would be loaded a second time. The row is null when the selection is cleared.
        if (!m_marking && row && row->get_index() >= 0 && size_t(row->get_index()) < m_help.contents.size())
            ShowTopic(m_help.contents[size_t(row->get_index())].page);
    });
    indexList.set_selection_mode(Gtk::SelectionMode::SINGLE);
    indexList.set_activate_on_single_click(true);
    indexList.signal_row_activated().connect([this](Gtk::ListBoxRow *row) {
        // A row's position counts among the keywords shown, not in the whole index. If keywords 4
        // and 9 are shown, row 1 opens entry 9.
        if (row->get_index() >= 0 && size_t(row->get_index()) < m_shownKeywords.size())
            ShowTopic(m_help.index[m_shownKeywords[size_t(row->get_index())]].page);
    });
    search.signal_search_changed().connect([this] { fillIndex(); });
    search.signal_activate().connect([this] { // Enter opens the first keyword that matches
        // The search-changed signal comes a moment after typing, so on Enter the list may still be
        // that of the older text; it is filled again first.
        fillIndex();
        if (!m_shownKeywords.empty())
            ShowTopic(m_help.index[m_shownKeywords.front()].page);
    });
    auto *indexPage = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    indexPage->set_margin(6);
    auto *prompt = Gtk::make_managed<Gtk::Label>("_Type in the keyword to find:", true);
    prompt->set_mnemonic_widget(search);
    prompt->set_xalign(0);
    indexPage->append(*prompt);
    indexPage->append(search);
    indexPage->append(scrolled(indexList));
    tabs.append_page(scrolled(contentsList), "Contents");
    tabs.append_page(*indexPage, "Index");
    NameNotebookTabs(tabs);
    tabs.set_size_request(260, -1);
    // Lists the keywords for the still empty search field. It touches the list only, so it can run
    // before the view exists.
    fillIndex();

    m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    WebKitSettings *settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_javascript(settings, FALSE); // the pages are text and pictures
    // At user level, the !important rules win over the page's own styles.
    WebKitUserStyleSheet *fit = webkit_user_style_sheet_new(PageFit, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                            WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(m_view), fit);
    // The content manager keeps its own reference to the style sheet.
    webkit_user_style_sheet_unref(fit);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(onLoadChanged), this);
    Gtk::Widget *page = Glib::wrap(GTK_WIDGET(m_view));
    page->set_hexpand(true);
    page->set_vexpand(true);
    m_panes.set_start_child(tabs);
    m_panes.set_end_child(*page);
    m_panes.set_resize_start_child(false);
    m_panes.set_shrink_start_child(false);
    m_panes.set_position(300);
    set_child(m_panes);
    CloseOnEscape(*this);
    // Forgets the window once it is hidden, so that the next ShowHelp makes a new one instead of
    // presenting this one.
    DeleteWhenHidden(*this, [this] {
        if (shared == this)
            shared = nullptr;
    });
}

HelpWindow::~HelpWindow()
{
    // Covers a window destroyed without being hidden first. The comparison keeps an old window
    // from clearing the pointer to a newer one.
    if (shared == this)
        shared = nullptr;
}

void HelpWindow::ShowContents()
{
    tabs.set_current_page(0);
    // Opens the first topic only when no help page is loaded; otherwise the reader's page stays.
    if (CurrentPage().empty() && !m_help.contents.empty())
        ShowTopic(m_help.contents.front().page);
    contentsList.grab_focus();
}

void HelpWindow::ShowIndex()
{
    // The number follows the order in which the constructor appended the tabs: contents 0, index
    // 1.
    tabs.set_current_page(1);
    if (CurrentPage().empty() && !m_help.contents.empty())
        ShowTopic(m_help.contents.front().page);
    search.grab_focus();
}

void HelpWindow::ShowTopic(const std::string &page)
{
    if (!IsHelpPage(page))
        return;
    // The part from "#" on is kept out of the conversion, which would escape the sign as part of a
    // file name. For "view.html#zoom", "view.html" is converted and "#zoom" added afterwards.
    const size_t hash = page.find('#');
    gchar *uri = g_filename_to_uri((Folder() + "/" + page.substr(0, hash)).c_str(), nullptr, nullptr);
    if (!uri)
        return;
    const std::string address = std::string(uri) + (hash == std::string::npos ? "" : page.substr(hash));
    g_free(uri);
    webkit_web_view_load_uri(m_view, address.c_str());
    // Marks the row at once; when the load commits, markContents runs again and leaves a row that
    // is already selected alone.
    markContents(page);
}

std::string HelpWindow::CurrentPage() const
{
    const char *uri = webkit_web_view_get_uri(m_view);
    // Empty before the first load and for an address outside the help folder. Otherwise the result
    // keeps its "#" part, which markContents allows for.
    if (!uri || !text::StartsWith(uri, m_folderUri))
        return {};
    return std::string(uri).substr(m_folderUri.size());
}

void HelpWindow::fillIndex()
{
    // Removing row 0 moves the next one up, so this ends when the list is empty.
    while (Gtk::Widget *row = indexList.get_row_at_index(0))
        indexList.remove(*row);
    // Replaced together with the rows, since row positions are looked up in it.
    m_shownKeywords = MatchingKeywords(m_help, search.get_text());
    for (const size_t i : m_shownKeywords)
        indexList.append(textRow(m_help.index[i].title, 0));
}

void HelpWindow::markContents(const std::string &page)
{
    // The contents entry of the page shown, without opening it again.
    const std::string file = page.substr(0, page.find('#'));
    // The first entry naming either the exact place or just its file is marked. With no match, the
    // earlier selection stays.
    for (size_t i = 0; i < m_help.contents.size(); ++i)
        if (m_help.contents[i].page == page || m_help.contents[i].page == file) {
            Gtk::ListBoxRow *row = contentsList.get_row_at_index(int(i));
            if (row && row != contentsList.get_selected_row()) {
                // Selecting a row calls the row-selected handler before select_row returns, so the
                // flag needs to be set only around this call.
                m_marking = true;
                contentsList.select_row(*row);
                m_marking = false;
            }
            return;
        }
}

gboolean HelpWindow::onDecidePolicy(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto *self = static_cast<HelpWindow *>(data);
    // Other kinds of decision are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The help's own pages only: a link elsewhere is not followed inside the help.
    const std::string address = uri ? uri : "";
    // The prefix test comes first because substr would throw on an address shorter than the
    // folder's. Loads started by ShowTopic pass through here as well.
    if (text::StartsWith(address, self->m_folderUri) && IsHelpPage(address.substr(self->m_folderUri.size())))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    // Tells WebKit the decision has been made, whether the page was let through or not.
    return TRUE;
}

void HelpWindow::onLoadChanged(WebKitWebView *, WebKitLoadEvent event, gpointer data)
{
    auto *self = static_cast<HelpWindow *>(data);
    // From the commit on, the view's address is that of the new page, so CurrentPage names the
    // page being shown.
    if (event == WEBKIT_LOAD_COMMITTED)
        self->markContents(self->CurrentPage()); // a link inside the help was followed
}
