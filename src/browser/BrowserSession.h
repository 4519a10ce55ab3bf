// What ties the browser windows of one run together: the first window, start-up and
// the saving every window close does.
#pragma once

#include <QStringList>

class QApplication;
class frmTabs;

// The window start-up showed, while it is open; null once it has closed.
frmTabs *FirstBrowserWindow();

// The first window, created (not shown) when start-up has not made it yet.
frmTabs *EnsureFirstBrowserWindow();

// Called by every new window; the first one of the run becomes the first window.
void RegisterBrowserWindow(frmTabs *window);

// Shows the first window: created when start-up has not made it yet, and replaced by a
// new one holding the stored download list when it has been closed.
frmTabs *ShowFirstBrowserWindow();

// Reads the store into the program-wide state and the first window's download list.
void LoadAllSettings();

// The download list of the first window, then all settings.
void SaveDownloadListAndSettings();

// A request to end from outside (SIGTERM at logout or from `kill`, SIGHUP, SIGINT) closes
// every window the normal way, so settings and the download list are saved.
void InstallTerminationHandler();

// A later start's arguments, handed over: its address opens in a new browser window.
void OpenHandedOverStart(const QStringList &arguments);

// Start-up: command line, associations, settings, the first window. Returns the exit code.
int Main(QApplication &app);

// Forget the first window (tests start each case afresh).
void ResetBrowserSession();
