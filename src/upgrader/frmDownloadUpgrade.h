// The upgrade downloader's window: fetches the new program file, checks its signature,
// puts it in place of the browser's program file and offers to start it.
#pragma once

#include "UpgradeDownload.h"
#include "core/upgrade/UpgradeLogic.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

// The downloader draws one small window: without the GPU renderer it holds about 100 MB
// less while a release is in memory. Called before the toolkit starts; the program it
// launches gets the environment back as it was.
void UseLightRendering();

class frmDownloadUpgrade : public Gtk::Window {
public:
    frmDownloadUpgrade(const UpgradeArguments &arguments, const std::string &targetProgramPath);
    ~frmDownloadUpgrade() override;

    UpgradeDownload &Download() { return m_download; }

    void StartDownload();
    void Launch();
    void displayTick();

    Gtk::Label Label1;
    Gtk::ProgressBar ProgressBar1;
    Gtk::Label Label2;
    Gtk::Button btnStartDL{"_Download!", true};
    Gtk::Button cmdLaunch{"_Launch Kestrova Vantorell", true};

    // A download has ended, the program file replaced or not.
    sigc::signal<void(bool replaced)> Finished;

private:
    void finished(bool replaced, const std::string &text);

    Gtk::Box m_column{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
    UpgradeDownload m_download;
    RateMeter m_rate;
    sigc::connection Timer1;
};
