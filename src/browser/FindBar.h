// The find bar under the page: the text, Match case, "3 of 12", previous and next. It
// remembers the last text looked for, for every window of the run.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <webkit/webkit.h>

class FindBar : public Gtk::Box {
public:
    explicit FindBar(WebKitWebView *view);
    ~FindBar() override;

    // Shows the bar with the last text, selected, and looks for it.
    void Open();
    void Close();
    void Next();
    void Previous();
    bool HasFocusWithin() const;
    std::string CountText() const { return m_count.get_text(); }

    static constexpr guint MaxMatches = 10000;

private:
    void search();
    void step(bool forward);
    void showPosition();

    WebKitWebView *m_view;
    WebKitFindController *m_find;
    Gtk::Entry m_text;
    Gtk::CheckButton m_matchCase;
    Gtk::Label m_count;
    Gtk::Button m_previous, m_next, m_close;
    guint m_matches = 0;
    guint m_index = 0; // 1-based place of the match shown; 0 for none
    bool m_countPending = false;
};
