/*
 * Rebuilds a popup of history matches whenever the entry's text changes, and turns a picked row
 * into the entry's text and a callback. Update creates the rows and fills m_offered in the same
 * order, so a row's index finds its address. A click and Enter on a selected row both end in
 * choose.
 */
#include "AddressCompletion.h"

#include "History.h"

#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>

AddressCompletion::AddressCompletion(Gtk::Entry &entry, History &history, std::function<bool()> isTyping,
                                     std::function<void(const std::string &)> chosen)
    : m_entry(entry), m_history(history), m_isTyping(std::move(isTyping)), m_chosen(std::move(chosen))
{
    m_list.set_selection_mode(Gtk::SelectionMode::SINGLE);
    m_list.set_can_focus(false);
    m_list.set_activate_on_single_click(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(m_list.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Visited pages", -1);
    m_list.signal_row_activated().connect([this](Gtk::ListBoxRow *row) { choose(row->get_index()); });
    m_popup.set_child(m_list);
    m_popup.set_parent(m_entry);
    m_popup.set_autohide(false); // the keys go on to the address bar
    m_popup.set_has_arrow(false);
    m_popup.set_can_focus(false);
    m_popup.set_position(Gtk::PositionType::BOTTOM);
    m_popup.set_halign(Gtk::Align::START);
    auto keys = Gtk::EventControllerKey::create();
    // Capture runs this handler before the entry's own key handling, which would otherwise take
    // Enter and the arrows first.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect([this](guint key, guint, Gdk::ModifierType) { return onKey(key); }, false);
    m_entry.add_controller(keys);
    m_entry.signal_changed().connect([this] {
        if (!m_choosing)
            Update();
    });
    // Reached when onKey lets Enter through because no row is selected.
    m_entry.signal_activate().connect([this] { Hide(); });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect([this] { Hide(); });
    m_entry.add_controller(focus);
}

AddressCompletion::~AddressCompletion()
{
    // The popover was attached with set_parent, so no container detaches it. The entry must still
    // exist here.
    m_popup.unparent();
}

size_t AddressCompletion::Update()
{
    const std::string typed = m_entry.get_text();
    // Text that is not the user's typing gives no pages, so the popup closes below.
    const auto pages = m_isTyping() ? m_history.Complete(typed, MaxOffered) : std::vector<History::Page>{};
    // Removing row 0 moves the rest up, so this runs until none is left. The new rows start
    // unselected, and Enter then keeps the typed address.
    while (Gtk::Widget *row = m_list.get_row_at_index(0))
        m_list.remove(*row);
    m_offered.clear();
    for (const History::Page &page : pages) {
        auto *line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        line->set_margin(3);
        auto *title = Gtk::make_managed<Gtk::Label>(page.title.empty() ? page.address : page.title);
        auto *address = Gtk::make_managed<Gtk::Label>(page.address);
        for (Gtk::Label *label : {title, address}) {
            label->set_xalign(0);
            label->set_ellipsize(Pango::EllipsizeMode::END);
            label->set_max_width_chars(48);
            label->set_single_line_mode(true);
            line->append(*label);
        }
        address->add_css_class("dim-label");
        m_list.append(*line);
        m_offered.push_back(page.address);
    }
    if (m_offered.empty()) {
        Hide();
    } else {
        // The width is set anew each time because the entry may have been resized; -1 leaves the
        // height to the content.
        m_popup.set_size_request(m_entry.get_width(), -1);
        m_popup.popup();
    }
    return m_offered.size();
}

void AddressCompletion::Hide()
{
    if (m_popup.get_visible())
        m_popup.popdown();
}

bool AddressCompletion::onKey(guint key)
{
    if (!m_popup.get_visible() || m_offered.empty())
        return false;
    Gtk::ListBoxRow *row = m_list.get_selected_row();
    const int at = row ? row->get_index() : -1;
    // Selection wraps: with three rows last is 2, so Down goes from -1 to 0 and from 2 to 0, while
    // Up goes from -1 or 0 to 2.
    const int last = int(m_offered.size()) - 1;
    switch (key) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        m_list.select_row(*m_list.get_row_at_index(at >= last ? 0 : at + 1));
        return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        m_list.select_row(*m_list.get_row_at_index(at <= 0 ? last : at - 1));
        return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        if (at < 0)
            return false; // the address as typed
        choose(at);
        return true;
    case GDK_KEY_Escape:
        Hide();
        return true;
    default:
        return false;
    }
}

void AddressCompletion::choose(int index)
{
    if (index < 0 || index >= int(m_offered.size()))
        return;
    // A copy, because the callback may change the entry's text, and Update would then clear
    // m_offered.
    const std::string address = m_offered[size_t(index)];
    Hide();
    // set_text fires the changed signal; the flag keeps that from starting a new lookup and
    // reopening the list. It is cleared before the callback runs.
    m_choosing = true;
    m_entry.set_text(address);
    m_choosing = false;
    m_chosen(address);
}
