/*
 * Builds a window that lists visited pages and lets the user search, open and delete them. A
 * refill sends the search text to HistoryService under a new number; the answer comes later, is
 * dropped when a newer number has been given out, and otherwise rebuilds the rows and the count
 * line. Rows and addresses are filled together, so a row's index finds its address. A delete also
 * goes through HistoryService and ends in a refill. Enter pressed while an answer is pending is
 * kept in two flags and acted on once the rows are there.
 */
#include "HistoryWindow.h"

#include "core/history/History.h"
#include "core/history/HistoryService.h"
#include "ui/MessageBox.h"
#include "ui/Lifetime.h"

#include <glibmm/datetime.h>
#include <utility>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/sizegroup.h>

namespace {
constexpr size_t MaxShown = 500; // the search narrows the rest

class HistoryWindow : public Gtk::Window {
public:
    HistoryWindow(Gtk::Window &parent, sigc::slot<void(const std::string &)> open) : m_open(std::move(open))
    {
        set_title("History");
        set_transient_for(parent);
        set_default_size(720, 440);
        // Closing hides the window rather than destroying it, so the Close button, Escape and the
        // parent's hide can all end in the one hide that DeleteWhenHidden waits for.
        set_hide_on_close(true);
        auto *content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
        content->set_margin(12);
        auto *searchLabel = Gtk::make_managed<Gtk::Label>("_Search:", true);
        searchLabel->set_mnemonic_widget(m_search);
        auto *searchRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        m_search.set_hexpand(true);
        gtk_accessible_update_property(GTK_ACCESSIBLE(m_search.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Search history", -1);
        searchRow->append(*searchLabel);
        searchRow->append(m_search);
        content->append(*searchRow);

        m_list.set_selection_mode(Gtk::SelectionMode::MULTIPLE);
        m_list.set_activate_on_single_click(false);
        gtk_accessible_update_property(GTK_ACCESSIBLE(m_list.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Visited pages", -1);
        auto *scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
        scroller->set_vexpand(true);
        // The rows fit the window's width: the title and the address give way (shortened at
        // their ends), the time and the visits never do.
        scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
        scroller->set_child(m_list);
        // The groups must exist before the first answer arrives, since show() adds every label to
        // one of them.
        for (auto &column : m_columns)
            column = Gtk::SizeGroup::create(Gtk::SizeGroup::Mode::HORIZONTAL);
        content->append(*scroller);

        m_count.set_xalign(0);
        m_count.set_wrap(true);
        m_count.set_name("historyCount");
        content->append(m_count);
        auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        buttons->set_halign(Gtk::Align::END);
        auto *openButton = Gtk::make_managed<Gtk::Button>("_Open", true);
        auto *remove = Gtk::make_managed<Gtk::Button>("_Delete", true);
        auto *close = Gtk::make_managed<Gtk::Button>("_Close", true);
        buttons->append(*openButton);
        buttons->append(*remove);
        buttons->append(*close);
        content->append(*buttons);
        set_child(*content);

        // The search entry sends this after a short pause in typing, not at each key, which spares
        // the database a query per letter.
        m_search.signal_search_changed().connect([this] { fill(); });
        // Enter in the search box goes to the list, on its first page.
        m_search.signal_activate().connect([this] {
            if (m_search.get_text() != m_filledFor)
                fill(); // Enter typed before the search box's pause: the list is for what is typed
            if (m_asked == m_shownAnswer) {
                focusFirstPage();
                return;
            }
            // The list for this text is on its way: it gets the focus then, and a second Enter
            // typed ahead opens its first page, as it would have once the list was there.
            m_openWhenShown = m_listWhenShown;
            m_listWhenShown = true;
        });
        // The index is checked because a row that is not in a list reports -1, and m_shown must
        // not be read out of range.
        m_list.signal_row_activated().connect([this](Gtk::ListBoxRow *row) {
            if (row->get_index() >= 0 && size_t(row->get_index()) < m_shown.size())
                m_open(m_shown[size_t(row->get_index())]);
        });
        // With several rows selected, only the first one opens.
        openButton->signal_clicked().connect([this] {
            const auto chosen = selected();
            if (!chosen.empty())
                m_open(chosen.front());
        });
        remove->signal_clicked().connect([this] { removeSelected(); });
        auto keys = Gtk::EventControllerKey::create();
        // Returning false for other keys leaves them to the list, so the arrows and Enter keep
        // working there.
        keys->signal_key_pressed().connect([this](guint key, guint, Gdk::ModifierType) {
            if (key != GDK_KEY_Delete && key != GDK_KEY_KP_Delete)
                return false;
            removeSelected();
            return true;
        }, false);
        m_list.add_controller(keys);
        close->signal_clicked().connect([this] { this->close(); });
        CloseOnEscape(*this);
        parent.signal_hide().connect(sigc::mem_fun(*this, &HistoryWindow::close));
        DeleteWhenHidden(*this);
        fill();
        present();
        m_search.grab_focus();
    }

private:
    // What the list shows, read on the history's own thread: the window takes keys while
    // the database is slow or held by another program.
    struct Listing {
        bool ok = false;
        std::string error;
        std::vector<History::Page> pages;
        int64_t all = 0;
    };

    void fill()
    {
        // Noted when the search is asked for, not when it is answered, so Enter on unchanged text
        // does not send the same query twice.
        m_filledFor = m_search.get_text();
        const unsigned asked = ++m_asked;
        // Rows already there stay until the new answer replaces them; the notice is only for an
        // empty list.
        if (m_list.get_row_at_index(0) == nullptr)
            m_count.set_text("Reading the history...");
        const std::string text = m_search.get_text();
        // The first function works on the history's thread, so it uses its own copy of the text
        // and touches no member or widget. Only the guarded second one does.
        HistoryService::Stored().Ask<Listing>(
            [text](History &history) {
                Listing listing;
                listing.ok = history.ok();
                if (!listing.ok) {
                    listing.error = "The history could not be read from " + history.path() + ": " + history.error();
                    return listing;
                }
                listing.pages = history.Search(text, MaxShown + 1);
                listing.all = history.Count();
                return listing;
            },
            m_life.Guard([this, asked](Listing listing) {
                // If searches 3 and 4 are both out, answer 3 is dropped here and the Enter flags
                // are left set for answer 4.
                if (asked != m_asked)
                    return; // an answer to a newer search is on its way
                m_shownAnswer = asked;
                show(listing);
                // Each flag is cleared as it is read, even when the list came back empty or
                // failed, so an early Enter cannot act on a later search.
                if (std::exchange(m_listWhenShown, false))
                    focusFirstPage();
                if (std::exchange(m_openWhenShown, false) && !m_shown.empty())
                    m_open(m_shown.front());
            }));
    }

    void show(const Listing &listing)
    {
        // Removing row 0 moves the next one up, so the loop ends when the list is empty.
        while (Gtk::Widget *row = m_list.get_row_at_index(0))
            m_list.remove(*row);
        // Cleared before the error return too, so no address outlives its row.
        m_shown.clear();
        if (!listing.ok) {
            m_count.set_text(listing.error);
            return;
        }
        const auto &pages = listing.pages;
        for (size_t i = 0; i < pages.size() && i < MaxShown; ++i) {
            const History::Page &page = pages[i];
            auto *line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
            line->set_margin(3);
            const std::string visits = page.visits == 1 ? "1 visit" : std::to_string(page.visits) + " visits";
            // A page without a title shows its address in both columns. The visit time is divided
            // down from microseconds to the seconds that DateTime takes.
            const std::string texts[] = {page.title.empty() ? page.address : page.title, page.address,
                                         Glib::DateTime::create_now_local(page.lastVisit / 1000000).format("%x %X"), visits};
            for (int column = 0; column < 4; ++column) {
                auto *label = Gtk::make_managed<Gtk::Label>(texts[column]);
                label->set_xalign(0);
                label->set_single_line_mode(true);
                if (column < 2) {
                    label->set_ellipsize(Pango::EllipsizeMode::END);
                    label->set_width_chars(8);
                    label->set_max_width_chars(40);
                    label->set_hexpand(true);
                }
                m_columns[column]->add_widget(*label); // one column, one width, in every row
                if (column > 0)
                    label->add_css_class("dim-label");
                line->append(*label);
            }
            m_list.append(*line);
            // Pushed once per appended row and in the same order; sorting or filtering the list
            // widget alone would make rows open or delete the wrong pages.
            m_shown.push_back(page.address);
        }
        // This counts the whole history, not the matches: 3 matches among 120 pages read "3 pages
        // of 120."
        const int64_t all = listing.all;
        if (pages.empty())
            m_count.set_text(all == 0 ? "No pages are in the history." : "No page matches.");
        else if (pages.size() > MaxShown)
            m_count.set_text("The " + std::to_string(MaxShown) + " newest matching pages are shown; type more to narrow them.");
        else
            m_count.set_text(std::to_string(pages.size()) + (pages.size() == 1 ? " page" : " pages") + " of "
                             + std::to_string(all) + ".");
    }

    void focusFirstPage()
    {
        if (Gtk::ListBoxRow *first = m_list.get_row_at_index(0); first && !m_shown.empty()) {
            // In multiple selection select_row adds to what is selected, so without this Delete
            // would take the older rows as well.
            m_list.unselect_all();
            m_list.select_row(*first);
            first->grab_focus();
        }
    }

    std::vector<std::string> selected() const
    {
        std::vector<std::string> chosen;
        for (const Gtk::ListBoxRow *row : m_list.get_selected_rows())
            if (row->get_index() >= 0 && size_t(row->get_index()) < m_shown.size())
                chosen.push_back(m_shown[size_t(row->get_index())]);
        return chosen;
    }

    void removeSelected()
    {
        const auto chosen = selected();
        if (chosen.empty())
            return;
        // The addresses are copied into the request, as the rows may be rebuilt before it runs. An
        // empty answer counts as success.
        HistoryService::Stored().Ask<std::string>(
            [chosen](History &history) { return history.Remove(chosen) ? std::string() : history.error(); },
            m_life.Guard([this](std::string error) {
                if (!error.empty())
                    ShowMessage(this, "The pages could not be deleted from the history: " + error, "History");
                // Refills after a failure too, so the list shows what the history really holds.
                fill();
            }));
    }

    sigc::slot<void(const std::string &)> m_open;
    Gtk::SearchEntry m_search;
    Gtk::ListBox m_list;
    std::vector<std::string> m_shown; // the addresses of the list's rows
    Glib::ustring m_filledFor;        // the search the list shows
    Gtk::Label m_count;
    Glib::RefPtr<Gtk::SizeGroup> m_columns[4];
    // While this differs from m_shownAnswer, an answer is still awaited. They are only compared
    // for equality.
    unsigned m_asked = 0;        // the searches asked for
    unsigned m_shownAnswer = 0;  // the one the list shows
    bool m_listWhenShown = false; // Enter came before the list: the focus goes to it once shown
    bool m_openWhenShown = false; // and a second Enter: its first page opens then
    // Declared last and so destroyed first, before the widgets and fields the guarded answers use.
    LifeGuard m_life;     // for the history's answers
};
}

void ShowHistory(Gtk::Window &parent, sigc::slot<void(const std::string &)> open)
{
    // No pointer is kept here: the window's lifetime is left to DeleteWhenHidden, set up in the
    // constructor.
    new HistoryWindow(parent, std::move(open));
}
