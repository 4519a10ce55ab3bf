/*
 * Shows a window's download list in a sortable four-column view beside a strip of command buttons.
 * Rows pass from the model through a sort model into a single selection, so a position in the view
 * is not a position in the window's list; Selected goes back through the row's own position.
 * Cells, sorting and selection look up the entry behind a row each time they need it, and allow
 * for there being none. Whoever alters the list reports it through Changed or Refresh, which
 * update the model and then repair the selection. The buttons only emit Command.
 */
#include "DownloadManagerTab.h"

#include "core/desktop/AppPath.h"
#include "core/text/LeadingNumber.h"

#include <gtkmm/columnviewcolumn.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/signallistitemfactory.h>

namespace {
const char *const Captions[] = {"Priority", "Download List - URL", "Date and Time Added", "Date and Time Download Attempted"};
// The place in this table is the button's index, and the command number emitted is that index plus
// one, so reordering the table changes what each number means to the listeners.
const struct {
    const char *tip;
    const char *picture;
} Commands[] = {
    {"Download the currently selected file", "Download.svg"},
    {"Add a URL for download", "AddUrl.svg"},
    {"Delete the selected file", "Delete.svg"},
    {"Delete all the files in the list", "DeleteAll.svg"},
};

// The GTK call takes pairs of property and value; the -1 ends the list and must stay last.
void nameFor(Gtk::Widget &widget, const std::string &name)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// Returns a reference into the entry, so the entry has to outlive its use. Any column outside 0 to
// 2 gives the time attempted.
const std::string &field(const DownloadEntry &entry, int column)
{
    switch (column) {
    case 0: return entry.Priority;
    case 1: return entry.URL;
    case 2: return entry.AddedAt;
    default: return entry.AttemptedAt;
    }
}

std::string rowName(const DownloadEntry &entry)
{
    return "Priority " + entry.Priority + ", " + entry.URL + ", added " + entry.AddedAt
        + (entry.AttemptedAt.empty() ? std::string() : ", attempted " + entry.AttemptedAt);
}

// How a column sorts: priorities by their number, then as text; addresses as text; the
// times added in the order the rows were added (their text is no order). The time attempted
// does not sort.
struct ColumnSort {
    // Holding a reference keeps the model alive for as long as a sorter may still compare its
    // rows.
    Glib::RefPtr<DownloadListModel> model;
    int column;
};

// GTK calls this with bare object pointers and the ColumnSort given to the sorter; the result is
// -1, 0 or 1.
int compareRows(gconstpointer a, gconstpointer b, gpointer data)
{
    const auto *sort = static_cast<const ColumnSort *>(data);
    // The false makes wrap_auto borrow the object without taking a reference, since GTK owns it
    // during the call. An object of another type gives null.
    auto *first = dynamic_cast<DownloadRow *>(Glib::wrap_auto(G_OBJECT(const_cast<void *>(a)), false));
    auto *second = dynamic_cast<DownloadRow *>(Glib::wrap_auto(G_OBJECT(const_cast<void *>(b)), false));
    const DownloadEntry *x = first ? sort->model->EntryOf(*first) : nullptr;
    const DownloadEntry *y = second ? sort->model->EntryOf(*second) : nullptr;
    // A row without an entry sorts after one that has it, and two such rows count as equal, which
    // keeps the order consistent.
    if (!x || !y)
        return x ? -1 : y ? 1 : 0;
    if (sort->column == 2)
        return first->position < second->position ? -1 : first->position > second->position ? 1 : 0;
    // By number 9 comes before 10, where plain text would put "10" first. Equal numbers fall
    // through to the text comparison below.
    if (sort->column == 0) {
        const double p = LeadingNumber(x->Priority), q = LeadingNumber(y->Priority);
        if (p != q)
            return p < q ? -1 : 1;
    }
    // Only ASCII letters are compared without regard to case; other bytes count as they are.
    const int byText = g_ascii_strcasecmp(field(*x, sort->column).c_str(), field(*y, sort->column).c_str());
    return byText < 0 ? -1 : byText > 0 ? 1 : 0;
}
}

DownloadManagerTab::DownloadManagerTab(std::function<DownloadEntries &()> entries)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
    , m_model(DownloadListModel::create(std::move(entries)))
{
    set_name("tabDownloadManager");
    set_margin(6);
    auto *heading = Gtk::make_managed<Gtk::Label>("Tools");
    heading->set_name("lblDownloadManager");
    m_strip.set_name("VmnuDM");
    m_strip.append(*heading);
    // From the top the buttons stand in the order 0, 2, 3, 1.
    for (int index : {0, 2, 3, 1}) {
        Gtk::Button &button = VmnuDMMenuItem[index];
        button.set_name("VmnuDMMenuItem" + std::to_string(index));
        button.set_tooltip_text(Commands[index].tip);
        nameFor(button, Commands[index].tip);
        auto *picture = Gtk::make_managed<Gtk::Image>(DataPath() + "/Images/Tools/" + Commands[index].picture);
        picture->set_pixel_size(32);
        button.set_child(*picture);
        // The index is captured by value because the loop variable is gone when the click comes.
        // The third button from the top has index 3 and so emits 4.
        button.signal_clicked().connect([this, index] { Command.emit(index + 1); });
        m_strip.append(button);
    }
    append(m_strip);

    addColumns();
    // Sorted a piece at a time, so a long list never holds the window while it sorts; in
    // the order added until the user picks a column.
    m_sorted = Gtk::SortListModel::create(m_model, lstDownloadList.get_sorter());
    m_sorted->set_incremental(true);
    // The selection lies over the sorted list, so its positions are places in the view.
    m_selection = Gtk::SingleSelection::create(m_sorted);
    // With autoselect off the list may have no selection at all. keepSelection depends on this: an
    // invalid position tells it that the selected row went.
    m_selection->set_autoselect(false);
    m_selection->set_can_unselect(true);
    lstDownloadList.set_model(m_selection);
    lstDownloadList.set_name("lstDownloadList");
    nameFor(lstDownloadList, "Download list");
    // Its parts: the row of captions, then the rows.
    if (Gtk::Widget *captions = lstDownloadList.get_first_child()) {
        nameFor(*captions, "Column captions");
        int c = 0;
        // The bound of 4 keeps the walk inside Captions even if the header row has more children.
        for (Gtk::Widget *title = captions->get_first_child(); title && c < 4; title = title->get_next_sibling())
            nameFor(*title, Captions[c++]);
        if (Gtk::Widget *rows = captions->get_next_sibling())
            nameFor(*rows, "Downloads");
    }
    lstDownloadList.set_show_column_separators(true);
    m_scroll.set_child(lstDownloadList);
    m_scroll.set_vexpand(true);
    m_scroll.set_hexpand(true);
    append(m_scroll);
}

void DownloadManagerTab::addColumns()
{
    for (int c = 0; c < 4; ++c) {
        auto factory = Gtk::SignalListItemFactory::create();
        // Setup makes an empty label for a reusable cell; bind fills it each time a row is put
        // there.
        factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem> &item) {
            auto *label = Gtk::make_managed<Gtk::Label>();
            label->set_xalign(0);
            label->set_single_line_mode(true);
            label->set_ellipsize(Pango::EllipsizeMode::END);
            item->set_child(*label);
        });
        // The column number is captured by value, so each of the four factories reads its own
        // field.
        factory->signal_bind().connect([this, c](const Glib::RefPtr<Gtk::ListItem> &item) {
            auto *label = dynamic_cast<Gtk::Label *>(item->get_child());
            auto row = std::dynamic_pointer_cast<DownloadRow>(item->get_item());
            const DownloadEntry *entry = row ? m_model->EntryOf(*row) : nullptr;
            if (!label)
                return;
            // The text is set even when there is no entry, or a reused cell would go on showing
            // its former row.
            const std::string text = entry ? field(*entry, c) : std::string();
            label->set_text(text);
            // A screen reader reads the row as its whole entry, and each cell as its text.
            Gtk::Widget *cell = label->get_parent();
            if (!cell || !entry)
                return;
            // An empty cell still gets a spoken name: "not attempted" in column 3, "none"
            // elsewhere.
            nameFor(*cell, !text.empty() ? text : c == 3 ? "not attempted" : "none");
            // Bind runs for each cell, but the line is shared by all four, so only the first
            // column names it.
            if (c == 0)
                if (Gtk::Widget *line = cell->get_parent())
                    nameFor(*line, rowName(*entry));
        });
        auto column = Gtk::ColumnViewColumn::create(Captions[c], factory);
        column->set_resizable(true);
        column->set_expand(c == 1); // the address takes the room the times leave
        if (c != 3) {
            // The sorter owns this object and deletes it through the destroy function passed with
            // it.
            auto *sort = new ColumnSort{m_model, c};
            column->set_sorter(Glib::wrap(GTK_SORTER(gtk_custom_sorter_new(compareRows, sort, [](gpointer data) {
                delete static_cast<ColumnSort *>(data);
            }))));
        }
        lstDownloadList.append_column(column);
    }
}

// Negative arguments become 0 before the conversion to unsigned, where -1 would turn into
// 4294967295.
void DownloadManagerTab::Changed(int position, int removed, int added)
{
    // Read before the model changes, because removing the selected row loses its position.
    const guint selected = m_selection->get_selected();
    m_model->Changed(guint(std::max(0, position)), guint(std::max(0, removed)), guint(std::max(0, added)));
    keepSelection(selected);
}

// When the replacement drops the selection, the same place in the view is selected again, whatever
// entry now stands there.
void DownloadManagerTab::Refresh()
{
    const guint selected = m_selection->get_selected();
    m_model->Reset();
    keepSelection(selected);
}

// Acts only when a row was selected before, none is now and rows remain. With the last of five
// rows selected (position 4) and deleted, four remain and min(4, 3) selects position 3.
void DownloadManagerTab::keepSelection(guint viewPosition)
{
    const guint rows = m_selection->get_n_items();
    if (viewPosition == GTK_INVALID_LIST_POSITION || m_selection->get_selected() != GTK_INVALID_LIST_POSITION || rows == 0)
        return;
    m_selection->set_selected(std::min(viewPosition, rows - 1));
}

// Gives -1 when nothing is selected or the selected row no longer has an entry.
int DownloadManagerTab::Selected() const
{
    auto row = std::dynamic_pointer_cast<DownloadRow>(m_selection->get_selected_item());
    return row && m_model->EntryOf(*row) ? int(row->position) : -1;
}
