#include "DownloadManagerTab.h"

#include "core/desktop/AppPath.h"

#include <glibmm/markup.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace {
const char *const Captions[] = {"Priority", "Download List - URL", "Date and Time Added", "Date and Time Download Attempted"};
const struct {
    const char *tip;
    const char *picture;
} Commands[] = {
    {"Download the currently selected file", "Download.svg"},
    {"Add a URL for download", "AddUrl.svg"},
    {"Delete the selected file", "Delete.svg"},
    {"Delete all the files in the list", "DeleteAll.svg"},
};

void nameFor(Gtk::Widget &widget, const std::string &name)
{
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

Gtk::Label &cell(const std::string &text, const Glib::RefPtr<Gtk::SizeGroup> &column, bool wide)
{
    auto *label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_ellipsize(Pango::EllipsizeMode::END);
    label->set_width_chars(wide ? 16 : 6);
    label->set_max_width_chars(wide ? 80 : 24);
    label->set_hexpand(wide);
    column->add_widget(*label);
    return *label;
}
}

DownloadManagerTab::DownloadManagerTab(std::function<DownloadEntries &()> entries)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8)
    , m_entries(std::move(entries))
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
        button.signal_clicked().connect([this, index] { Command.emit(index + 1); });
        m_strip.append(button);
    }
    append(m_strip);

    for (int c = 0; c < 4; ++c) {
        m_columns[c] = Gtk::SizeGroup::create(Gtk::SizeGroup::Mode::HORIZONTAL);
        Gtk::Label &caption = cell(Captions[c], m_columns[c], c == 1);
        caption.set_markup("<b>" + Glib::Markup::escape_text(Captions[c]) + "</b>");
        m_header.append(caption);
    }
    m_header.set_margin_start(6);
    m_listSide.append(m_header);
    lstDownloadList.set_name("lstDownloadList");
    nameFor(lstDownloadList, "Download list");
    lstDownloadList.set_selection_mode(Gtk::SelectionMode::SINGLE);
    m_scroll.set_child(lstDownloadList);
    m_scroll.set_vexpand(true);
    m_scroll.set_hexpand(true);
    m_listSide.append(m_scroll);
    m_listSide.set_hexpand(true);
    append(m_listSide);
    signal_map().connect([this] { Refresh(); });
}

void DownloadManagerTab::Refresh()
{
    const int selected = Selected();
    while (Gtk::Widget *row = lstDownloadList.get_first_child())
        lstDownloadList.remove(*row);
    const DownloadEntries &list = m_entries();
    for (const DownloadEntry &entry : list) {
        auto *line = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
        const std::string texts[] = {entry.Priority, entry.URL, entry.AddedAt, entry.AttemptedAt};
        for (int c = 0; c < 4; ++c)
            line->append(cell(texts[c], m_columns[c], c == 1));
        auto *row = Gtk::make_managed<Gtk::ListBoxRow>();
        row->set_child(*line);
        nameFor(*row, "Priority " + entry.Priority + ", " + entry.URL + ", added " + entry.AddedAt
                          + (entry.AttemptedAt.empty() ? std::string() : ", attempted " + entry.AttemptedAt));
        lstDownloadList.append(*row);
    }
    Select(std::min(selected, int(list.size()) - 1));
}

int DownloadManagerTab::Selected() const
{
    const Gtk::ListBoxRow *row = lstDownloadList.get_selected_row();
    return row ? row->get_index() : -1;
}

void DownloadManagerTab::Select(int row)
{
    if (row < 0) {
        lstDownloadList.unselect_all();
        return;
    }
    if (Gtk::ListBoxRow *r = lstDownloadList.get_row_at_index(row))
        lstDownloadList.select_row(*r);
}
