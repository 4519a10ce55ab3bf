/*
 * Offers visited pages for the entry's text in a list laid over the page area. Each change of the
 * text runs Update, which queries the history index, refills reused rows and stores their
 * addresses in m_offered in the same order. A click or Enter gives a row number, which choose
 * turns back into an address through m_offered, so rows and m_offered must stay in step. The list
 * never takes the focus; its keys are caught on the entry.
 */
#include "AddressCompletion.h"

#include "core/history/History.h"
#include "core/history/HistoryService.h"

#include <set>

#include <glibmm/main.h>
#include <algorithm>
#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>

AddressCompletion::AddressCompletion(Gtk::Entry &entry, Gtk::Overlay &below, HistoryService &history, std::function<bool()> isTyping,
                                     std::function<void(const std::string &)> chosen)
    : m_entry(entry), m_history(history), m_isTyping(std::move(isTyping)), m_chosen(std::move(chosen)), m_below(below)
{
    m_list.set_selection_mode(Gtk::SelectionMode::SINGLE);
    m_list.set_can_focus(false);
    m_list.set_activate_on_single_click(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(m_list.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Visited pages", -1);
    m_list.signal_row_activated().connect([this](Gtk::ListBoxRow *row) { choose(row->get_index()); });
    m_list.add_css_class("view");
    m_popup.set_child(m_list);
    m_popup.set_halign(Gtk::Align::START);
    m_popup.set_valign(Gtk::Align::START);
    m_popup.set_visible(false);
    m_below.add_overlay(m_popup);
    auto keys = Gtk::EventControllerKey::create();
    // Capture runs before the entry's own key handling, so Up, Down and Enter reach onKey first;
    // whatever onKey returns false for goes on to the entry.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    // The entry and its controllers may outlive this list (a window's members go before its
    // widgets): every handler here goes with it.
    keys->signal_key_pressed().connect(sigc::track_obj([this](guint key, guint, Gdk::ModifierType) { return onKey(key); }, *this), false);
    m_entry.add_controller(keys);
    m_entry.signal_changed().connect(sigc::track_obj([this] {
        if (!m_choosing)
            Update();
    }, *this));
    m_entry.signal_activate().connect(sigc::track_obj([this] { Hide(); }, *this));
    StartIndexing(m_history);
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect(sigc::track_obj([this] { Hide(); }, *this));
    m_entry.add_controller(focus);
}

AddressCompletion::~AddressCompletion()
{
    // The popup is a member, so the overlay must let go of it before it is destroyed. Without a
    // parent there is nothing to remove, and m_below is left alone.
    if (m_popup.get_parent())
        m_below.remove_overlay(m_popup);
}

// Rows are added but never removed, and m_rows[i] holds the labels of list row i; Update hides the
// surplus.
void AddressCompletion::makeRows(size_t count)
{
    // Made as they are first needed, and filled again on each key.
    while (m_rows.size() < count) {
        auto *line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        line->set_margin(3);
        auto *title = Gtk::make_managed<Gtk::Label>();
        auto *address = Gtk::make_managed<Gtk::Label>();
        for (Gtk::Label *label : {title, address}) {
            label->set_xalign(0);
            label->set_ellipsize(Pango::EllipsizeMode::END);
            label->set_max_width_chars(48);
            label->set_single_line_mode(true);
            line->append(*label);
        }
        address->add_css_class("dim-label");
        m_list.append(*line);
        m_rows.push_back({title, address});
    }
}

void AddressCompletion::StartIndexing(HistoryService &history)
{
    // Shared by all completions: the first one for a given history queues the job, later ones
    // return at once.
    static std::set<const HistoryService *> started;
    if (!started.insert(&history).second)
        return;
    // A slice of rows at a time, each put into the index under its lock: a key press waits
    // at most for one slice to go in.
    history.Post([](History &h) {
        while (!h.LoadIndexStep(IndexSlice)) {
        }
    });
}

size_t AddressCompletion::Update()
{
    if (!m_isTyping()) { // an address the window put there
        m_offered.clear();
        Hide();
        return 0;
    }
    const auto pages = m_history.history().CompleteFromIndex(m_entry.get_text(), MaxOffered);
    makeRows(pages.size());
    m_offered.clear();
    // A selection left from the previous text would make Enter open that row instead of the
    // address as typed.
    m_list.unselect_all();
    // With 5 rows made and 3 pages found, rows 0 to 2 are filled and shown, and rows 3 and 4 are
    // hidden.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Gtk::Widget *row = m_list.get_row_at_index(int(i));
        if (row->get_visible() != (i < pages.size()))
            row->set_visible(i < pages.size());
        if (i >= pages.size())
            continue;
        m_rows[i].first->set_text(pages[i].title.empty() ? pages[i].address : pages[i].title);
        m_rows[i].second->set_text(pages[i].address);
        m_offered.push_back(pages[i].address);
    }
    if (m_offered.empty()) {
        Hide();
    } else {
        // Under the address bar, as wide as it.
        double x = 0, y = 0;
        // A failed translation keeps the previous margin; a negative offset is raised to 0.
        if (m_entry.translate_coordinates(m_below, 0, 0, x, y))
            m_popup.set_margin_start(std::max(0, int(x)));
        m_popup.set_size_request(m_entry.get_width(), -1);
        m_popup.set_visible(true);
    }
    return m_offered.size();
}

void AddressCompletion::Hide()
{
    m_popup.set_visible(false);
}

bool AddressCompletion::onKey(guint key)
{
    if (!m_popup.get_visible() || m_offered.empty())
        return false;
    Gtk::ListBoxRow *row = m_list.get_selected_row();
    // -1 stands for no selection, the state after each refill.
    const int at = row ? row->get_index() : -1;
    const int last = int(m_offered.size()) - 1;
    switch (key) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        // Wraps round: with 3 pages, Down goes from -1 to 0 and from 2 back to 0, while Up goes
        // from -1 or 0 to 2.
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
    // Copied, so the address stays valid even if the callback leads to Update, which clears
    // m_offered.
    const std::string address = m_offered[size_t(index)];
    Hide();
    // set_text emits the changed signal at once; the flag keeps that handler from running Update
    // and reopening the list.
    m_choosing = true;
    m_entry.set_text(address);
    m_choosing = false;
    m_chosen(address);
}
