// What the tools and dialogs ask of the browser's windows without knowing them: src/browser
// answers for them (its window is a BrowserWindow, its session the BrowserWindows).
#pragma once

#include <cstdint>
#include <gtkmm/window.h>
#include <string>

class HtmlView;

class BrowserWindow {
public:
    virtual Gtk::Window &window() = 0;
    // The page the window shows.
    virtual HtmlView &page() = 0;
    // Goes to a favorite's address in this window.
    virtual void OpenShortcut(const std::string &address) = 0;
    virtual void SetUpTheme(int16_t theme) = 0;
    virtual void GoToMakerSite() = 0;

protected:
    ~BrowserWindow() = default;
};

class BrowserWindows {
public:
    // Null outside the program's own run (a test's windows).
    static BrowserWindows *get();
    static void set(BrowserWindows *windows);

    // The first window, while it is open.
    virtual BrowserWindow *firstWindow() = 0;
    // A new window with the home page, or null when none could be made (the user was told).
    virtual BrowserWindow *openWindow() = 0;
    // The first window brought to the front, or a new one when it has gone.
    virtual void showFirstWindow() = 0;
    // Every window closed, as at the end of the program.
    virtual void closeAll() = 0;

protected:
    ~BrowserWindows() = default;
};
