// The user's favorites: the Favorites window (one for all browser windows, opening
// shortcuts in the window that showed it last) and the Add Favorite dialog.
#pragma once

#include "ui/Lifetime.h"
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>
#include <memory>
#include <string>
#include <vector>

class BrowserWindow;

class frmFavorites : public Gtk::Window {
public:
    // Shows the one Favorites window for this browser window: later opens go there.
    static frmFavorites *ShowFor(BrowserWindow &window);
    static frmFavorites *Instance();
    // Closes it when it is open (a browser window closes).
    static void CloseIfOpen();

    void Refresh();
    void OpenSelected();
    void DeleteSelected();
    // Shows a folder's files; anything outside the Favorites tree shows the Favorites folder.
    void SetFolder(const std::string &path);
    const std::string &folderPath() const { return m_folder; }

    BrowserWindow *WBFavorites = nullptr;
    Gtk::ListBox Dir1;
    Gtk::Button cmdOpen{"Open Selected"};
    Gtk::Button cmdDelete{"Delete Selected"};
    Gtk::Button cmdClose{"Close Favorites"};
    Gtk::ListBox File1;

private:
    frmFavorites();
    ~frmFavorites() override;
    void listFolders();
    void listFiles();
    std::string selectedName() const;
    void open(const std::string &name);

    Gtk::Box m_content{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::ScrolledWindow m_folderScroller, m_fileScroller;
    std::string m_folder;               // the folder File1 lists
    std::vector<std::string> m_folders; // the path of each row of Dir1
    std::vector<std::string> m_files;   // the name of each row of File1
    bool m_listing = false;
    LifeGuard m_life; // for the answers of its questions
};

// The Add Favorite dialog for a browser window's page: name, folder, New Folder; writes the
// shortcut, and an open Favorites window shows it at once.
void ShowAddFavorite(BrowserWindow &window);
