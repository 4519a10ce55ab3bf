// The address bar's list of visited pages that match what is typed, most visited first.
// It hangs below the address bar, over the page, while the user types there: Up and Down
// move through it, Enter or a click opens the page, Esc closes it. The keys stay in the
// address bar. It is drawn in the window itself (an overlay of the page's area), not in a
// surface of its own, so that it shows at once.
#pragma once

#include <functional>
#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <sigc++/trackable.h>
#include <string>
#include <vector>

class HistoryService;

class AddressCompletion : public sigc::trackable {
public:
    // isTyping says whether the entry's text is the user's own typing (not an address the
    // window put there); chosen gets the address picked from the list.
    AddressCompletion(Gtk::Entry &entry, Gtk::Overlay &below, HistoryService &history, std::function<bool()> isTyping,
                      std::function<void(const std::string &)> chosen);
    ~AddressCompletion();
    // Fills the list for the entry's text now; how many pages it offers.
    size_t Update();
    void Hide();

    static constexpr size_t MaxOffered = 8;
    static constexpr size_t IndexSlice = 500;
    // Reads the history's index for the address bar in slices while the program is idle
    // (once per run).
    // The address bar's index of the history, read on the history's own thread.
    static void StartIndexing(HistoryService &history);

private:
    bool onKey(guint key);
    void choose(int index);
    void makeRows(size_t count);

    Gtk::Entry &m_entry;
    HistoryService &m_history;
    std::function<bool()> m_isTyping;
    std::function<void(const std::string &)> m_chosen;
    Gtk::Overlay &m_below;
    Gtk::Frame m_popup;
    Gtk::ListBox m_list;
    std::vector<std::string> m_offered;
    std::vector<std::pair<Gtk::Label *, Gtk::Label *>> m_rows; // title, address
    bool m_choosing = false;

};
