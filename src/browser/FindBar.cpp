/*
 * Searches the page of one web view for the text typed in the bar and shows which match the user
 * is at. search() starts afresh when the text or the case option changes, and the engine's signals
 * later bring the count and the hits. The position m_index is the bar's own reckoning: step()
 * moves it, the signals set or correct it, and showPosition() writes it with m_matches into the
 * label.
 */
#include "FindBar.h"

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/root.h>

namespace {
// One text shared by the program's bars, so that a bar opened for another view can start with what
// was last looked for.
std::string &lastText()
{
    static std::string text;
    return text;
}

void name(Gtk::Widget &widget, const char *label)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label, -1);
}
}

FindBar::FindBar(WebKitWebView *view)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6), m_view(view), m_find(webkit_web_view_get_find_controller(view))
{
    set_name("findBar");
    set_margin(4);
    auto *label = Gtk::make_managed<Gtk::Label>("Fi_nd:", true);
    label->set_mnemonic_widget(m_text);
    m_text.set_width_chars(28);
    name(m_text, "Find");
    m_matchCase.set_label("_Match case");
    m_matchCase.set_use_underline(true);
    m_count.set_width_chars(12);
    m_count.set_xalign(0);
    m_count.set_name("findCount");
    m_previous.set_icon_name("go-up-symbolic");
    m_previous.set_tooltip_text("Previous match (Shift+F3)");
    name(m_previous, "Previous match");
    m_next.set_icon_name("go-down-symbolic");
    m_next.set_tooltip_text("Next match (F3)");
    name(m_next, "Next match");
    m_close.set_icon_name("window-close-symbolic");
    m_close.set_has_frame(false);
    m_close.set_tooltip_text("Close the find bar (Esc)");
    name(m_close, "Close the find bar");
    append(*label);
    append(m_text);
    append(m_previous);
    append(m_next);
    append(m_matchCase);
    append(m_count);
    auto *space = Gtk::make_managed<Gtk::Box>();
    space->set_hexpand(true);
    append(*space);
    append(m_close);
    set_visible(false);

    m_text.signal_changed().connect([this] { search(); });
    m_matchCase.signal_toggled().connect([this] { search(); });
    m_previous.signal_clicked().connect([this] { Previous(); });
    m_next.signal_clicked().connect([this] { Next(); });
    m_close.signal_clicked().connect([this] { Close(); });
    // This controller keeps the default bubble phase, so Escape pressed in any of the bar's
    // widgets arrives here unless that widget takes it.
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect([this](guint key, guint, Gdk::ModifierType) {
        if (key == GDK_KEY_Escape) {
            Close();
            return true;
        }
        return false;
    }, false);
    add_controller(keys);
    // Enter in the box goes on to the next match and Shift+Enter back, before the box takes
    // Enter for itself.
    auto enter = Gtk::EventControllerKey::create();
    enter->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    enter->signal_key_pressed().connect([this](guint key, guint, Gdk::ModifierType state) {
        if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_ISO_Enter)
            return false;
        if ((state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK)
            Previous();
        else
            Next();
        return true;
    }, false);
    m_text.add_controller(enter);

    // The signal does not say which match was hit. After a new search m_index is 0, so the first
    // hit becomes 1; after a step it is already set and stays.
    g_signal_connect(m_find, "found-text", G_CALLBACK(+[](WebKitFindController *, guint, gpointer self) {
                         auto *bar = static_cast<FindBar *>(self);
                         if (bar->m_index == 0)
                             bar->m_index = 1;
                         bar->showPosition();
                     }), this);
    g_signal_connect(m_find, "failed-to-find-text", G_CALLBACK(+[](WebKitFindController *, gpointer self) {
                         auto *bar = static_cast<FindBar *>(self);
                         bar->m_index = 0;
                         bar->m_matches = 0;
                         bar->showPosition();
                     }), this);
    g_signal_connect(m_find, "counted-matches", G_CALLBACK(+[](WebKitFindController *, guint count, gpointer self) {
                         auto *bar = static_cast<FindBar *>(self);
                         bar->m_countPending = false;
                         bar->m_matches = count;
                         // A new count can be smaller than the position reached: at 7 with 3
                         // matches it goes back to 1, and with no matches to 0.
                         if (bar->m_index > count)
                             bar->m_index = count ? 1 : 0;
                         bar->showPosition();
                     }), this);
}

FindBar::~FindBar()
{
    // The controller belongs to the web view, not to the bar, and its handlers hold a bare pointer
    // to the bar. Left connected, they could be called on a destroyed object.
    g_signal_handlers_disconnect_by_data(m_find, this);
}

void FindBar::Open()
{
    set_visible(true);
    if (m_text.get_text().empty() && !lastText().empty())
        m_text.set_text(lastText()); // looks for it, through changed
    m_text.grab_focus();
    m_text.select_region(0, -1);
}

void FindBar::Close()
{
    // Ending the search also takes the highlights off the page; the text stays in the box for the
    // next Open().
    webkit_find_controller_search_finish(m_find);
    set_visible(false);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

bool FindBar::HasFocusWithin() const
{
    // Keyboard focus in a text box lies on a widget inside it, so ancestry is tested rather than
    // the bar's direct children.
    auto *focus = const_cast<FindBar *>(this)->get_root() ? const_cast<FindBar *>(this)->get_root()->get_focus() : nullptr;
    return get_visible() && focus && focus->is_ancestor(*const_cast<FindBar *>(this));
}

void FindBar::search()
{
    const std::string text = m_text.get_text();
    lastText() = text;
    m_index = 0;
    m_matches = 0;
    if (text.empty()) {
        webkit_find_controller_search_finish(m_find);
        m_count.set_text("");
        return;
    }
    guint32 options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (!m_matchCase.get_active())
        options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    // Holds the label back until counted-matches arrives; without it the m_matches of 0 just set
    // could show as "Not found" too early.
    m_countPending = true;
    webkit_find_controller_count_matches(m_find, text.c_str(), options, MaxMatches);
    webkit_find_controller_search(m_find, text.c_str(), options, MaxMatches);
}

void FindBar::Next()
{
    step(true);
}

void FindBar::Previous()
{
    step(false);
}

void FindBar::step(bool forward)
{
    if (!get_visible()) {
        Open();
        return;
    }
    if (m_text.get_text().empty())
        return;
    if (m_matches > 0) {
        // The position wraps as the engine's search does: with 5 matches, forward from 5 gives 1
        // and back from 1 gives 5.
        if (forward)
            m_index = m_index >= m_matches ? 1 : m_index + 1;
        else
            m_index = m_index <= 1 ? m_matches : m_index - 1;
    }
    if (forward)
        webkit_find_controller_search_next(m_find);
    else
        webkit_find_controller_search_previous(m_find);
    showPosition();
}

void FindBar::showPosition()
{
    if (m_text.get_text().empty()) {
        m_count.set_text("");
        return;
    }
    if (m_countPending)
        return;
    if (m_matches == 0) {
        m_count.set_text("Not found");
        return;
    }
    // The count can come before the first hit is reported, with m_index still 0; that is shown as
    // 1, so 5 matches read "1 of 5".
    m_count.set_text(std::to_string(m_index ? m_index : 1) + " of " + std::to_string(m_matches)
                     + (m_matches >= MaxMatches ? "+" : ""));
}
