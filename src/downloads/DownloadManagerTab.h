// The "Download Manager" tab: the window's download list in four columns beside the strip
// of the four commands (download, add, delete, delete all).
#pragma once

#include "core/downloads/DownloadEntry.h"

#include <functional>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/sizegroup.h>

class DownloadManagerTab : public Gtk::Box {
public:
    // entries: the window's list (the first window's is the stored one).
    explicit DownloadManagerTab(std::function<DownloadEntries &()> entries);

    // Shows the list as it stands, keeping the selected row where it can.
    void Refresh();
    // The selected row, or -1.
    int Selected() const;
    void Select(int row);

    // A button of the strip: command 1 to 4.
    sigc::signal<void(int command)> Command;

    Gtk::ListBox lstDownloadList;
    Gtk::Button VmnuDMMenuItem[4];

private:
    std::function<DownloadEntries &()> m_entries;
    Gtk::Box m_strip{Gtk::Orientation::VERTICAL, 4};
    Gtk::Box m_listSide{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box m_header{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::ScrolledWindow m_scroll;
    Glib::RefPtr<Gtk::SizeGroup> m_columns[4];
};
