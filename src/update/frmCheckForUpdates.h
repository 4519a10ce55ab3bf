// Checks the maker's version page and hands a newer release to the upgrade downloader.
#pragma once

#include <optional>

#include "web/HtmlView.h"

#include <functional>
#include <gtkmm/button.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <string>
#include <vector>

class frmCheckForUpdates : public Gtk::Window {
public:
    // Shown over its browser window, modal; it deletes itself when closed.
    static frmCheckForUpdates *Show(Gtk::Window &parent);

    void CheckForUpdate();
    void UpdateNow();

    Gtk::Label lblVersion;
    Gtk::Button cmdCheck{"_Check for Update", true};
    Gtk::Button cmdExit{"E_xit", true};
    Gtk::Label lblProgress{"Click on 'Check for Update'"};
    Gtk::ProgressBar ProgressBar1;
    Gtk::Label lblUpdate;
    Gtk::Button cmdUpdate{"_Update Now", true};

    // The texts the last page carried, kept for the program's run.
    static std::string &FileSize();
    static std::string &LocationUrl();

    // A check has been handled, whatever it found.
    sigc::signal<void()> Checked;

private:
    explicit frmCheckForUpdates(Gtk::Window &parent);
    void pageArrived();
    void readPage(JSCValue *rows);
    std::optional<std::string> offerProblem(); // why the release found is not offered, if it is not
    void showError();
    void showResult(const std::string &text);

    Gtk::Window &m_parent;
    Gtk::Grid m_grid;
    HtmlView WebBrowser1; // reads the page; never shown
    bool m_checking = false;
    sigc::connection m_parentGoes;
};
