// The running program: its windows, start-up, hand-over from later starts, and shutdown.
#pragma once

#include "core/downloads/DownloadEntry.h"
#include "core/history/SessionFile.h"
#include "web/BrowserWindows.h"

#include <gio/gio.h>
#include <gtkmm/application.h>
#include <optional>
#include <sigc++/connection.h>
#include <string>
#include <vector>

class frmTabs;

class BrowserSession : public BrowserWindows {
public:
    static BrowserSession &instance();

    BrowserWindow *firstWindow() override;
    BrowserWindow *openWindow() override;
    void showFirstWindow() override;
    void closeAll() override { UnloadApplication(); }

    // Runs the program: one copy per installation and user; a later start hands its command
    // line to the running copy and ends with 0. Returns the exit status.
    int run(int argc, char **argv);

    // Start-up: the command line, the desktop registration, the settings, the first window.
    void Main(const std::vector<std::string> &arguments, const std::string &workingFolder);

    // A new browser window, shown; nothing when it could not be made (the user was told).
    // With an opener: the window a page asked for, in the opener's session, left hidden.
    frmTabs *OpenWindow(Gtk::Window *parent = nullptr, bool privateWindow = false, class HtmlView *opener = nullptr,
                        bool show = true);
    // A new first window, shown, in place of one that has closed.
    frmTabs *OpenFirstWindow();
    // Where the window's download list goes when it closes (only the first window's counts).
    std::optional<DownloadEntries> DownloadListToSave() const;
    void WindowClosed(frmTabs *window);
    bool IsFirstWindow(const frmTabs *window) const { return window == m_first; }
    // The window start-up opened, while it is open.
    frmTabs *FirstWindow() const { return m_first; }

    // A window opened, closed, moved on to another page: the session file follows soon.
    void SessionChanged();
    // The settings or the first window's download list changed: written within a second, so
    // that even a killed program loses no more than that.
    void SettingsChanged();
    // Writes the settings and the first window's download list now, over what the store
    // holds (read afresh: another copy may have saved since).
    void SaveSettingsAndList() const;

    static bool FormLoadedByName(const std::string &name);
    void UnloadApplication();

    Glib::RefPtr<Gtk::Application> application() const { return m_app; }
    // For programs that run the session in an application of their own (tests, benches).
    void setApplication(const Glib::RefPtr<Gtk::Application> &app) { m_app = app; }
    const std::string &workingFolder() const { return m_workingFolder; }
    // The address a window opens with when the command line names none.
    static std::string HomeAddress();
    // The program's own start page, which HomeAddress is until the user sets one.
    static std::string StartPageAddress();

    // The program's id, which every window carries and its desktop entry is named by.
    static std::string ApplicationId();
    // The session-bus name of this installation's running copy: one per installation and
    // user, so two installations never hand their command lines to each other.
    static std::string InstallationBusName();

private:
    BrowserSession() { BrowserWindows::set(this); }
    // The windows of the last run: opened again (the setting), or offered after a crash.
    void offerLastSession(const SavedSession &last);
    void restoreWindows(const std::vector<SavedWindow> &windows);
    void startSessionFile();
    void saveSession();
    void endSession();
    // The session ends from outside: a signal (SIGTERM, SIGHUP, SIGINT) closes every window as
    // Ctrl+Q does; the desktop's logout saves what Ctrl+Q saves; a lost display saves the
    // settings, the list and the session's end as they stand, and ends the program.
    void watchSessionEnd();
    void watchDisplay();
    void saveSettingsNow();
    void displayLost();
    sigc::connection m_settingsSoon;
    bool m_ending = false;
    SavedSession m_lastSaved;
    bool m_sessionStarted = false; // until then, the last run's file is left as it is
    sigc::connection m_sessionSoon;
    void openHandedOver(const std::vector<std::string> &arguments, const std::string &workingFolder);
    bool handOver(GDBusConnection *bus, const std::vector<std::string> &arguments);
    // How this start goes on: its command line handed to the running copy, or a copy of its
    // own that takes the installation's name (on the bus, or a socket without one).
    enum class Start { HandedOver, TakeTheName, BesideAStuckCopy, ListenOnSocket };
    Start findRunningCopy();
    void makeApplication();
    // Whether this copy now owns the installation's name on the bus.
    bool takeInstallationName(GDBusConnection *bus);

    Glib::RefPtr<Gtk::Application> m_app;
    frmTabs *m_first = nullptr;
    bool m_firstClosed = false;
    std::optional<DownloadEntries> m_storedList;
    std::string m_workingFolder;
    std::vector<std::string> m_arguments;
};
