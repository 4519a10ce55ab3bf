// The "Download Manager" tab: the window's download list in four columns beside the strip
// of the four commands (download, add, delete, delete all). The list view reads the
// window's list through a model and makes rows only for what shows, at any length.
#pragma once

#include "DownloadListModel.h"
#include "core/downloads/DownloadEntry.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/columnview.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/sortlistmodel.h>

class DownloadManagerTab : public Gtk::Box {
public:
    // entries: the window's list (the first window's is the stored one).
    explicit DownloadManagerTab(std::function<DownloadEntries &()> entries);

    // The list changed: removed entries at position went and added came in their place.
    void Changed(int position, int removed, int added);
    // The whole list was replaced.
    void Refresh();
    // The selected entry's place in the window's list, or -1.
    int Selected() const;

    // A button of the strip: command 1 to 4.
    sigc::signal<void(int command)> Command;

    Gtk::ColumnView lstDownloadList;
    Gtk::Button VmnuDMMenuItem[4];

private:
    void addColumns();
    // After a change, the row at the selected place in the view (the next one when the
    // selected row went), as before.
    void keepSelection(guint viewPosition);

    Glib::RefPtr<DownloadListModel> m_model;
    Glib::RefPtr<Gtk::SortListModel> m_sorted;
    Glib::RefPtr<Gtk::SingleSelection> m_selection;
    Gtk::Box m_strip{Gtk::Orientation::VERTICAL, 4};
    Gtk::ScrolledWindow m_scroll;
};
