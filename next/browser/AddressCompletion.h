// The address bar's list of visited pages that match what is typed, most visited first.
// It hangs below the address bar while the user types there: Up and Down move through it,
// Enter or a click opens the page, Esc closes it. The keys stay in the address bar.
#pragma once

#include <functional>
#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/popover.h>
#include <string>
#include <vector>

class History;

class AddressCompletion {
public:
    // isTyping says whether the entry's text is the user's own typing (not an address the
    // window put there); chosen gets the address picked from the list.
    AddressCompletion(Gtk::Entry &entry, History &history, std::function<bool()> isTyping,
                      std::function<void(const std::string &)> chosen);
    ~AddressCompletion();
    // Fills the list for the entry's text now; how many pages it offers.
    size_t Update();
    void Hide();

    static constexpr size_t MaxOffered = 8;

private:
    bool onKey(guint key);
    void choose(int index);

    Gtk::Entry &m_entry;
    History &m_history;
    std::function<bool()> m_isTyping;
    std::function<void(const std::string &)> m_chosen;
    Gtk::Popover m_popup;
    Gtk::ListBox m_list;
    std::vector<std::string> m_offered;
    bool m_choosing = false;
};
