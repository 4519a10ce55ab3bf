// Internet Options and the page's source in the desktop's text editor, for one
// browser window's view.
#pragma once

#include <gtkmm/window.h>
#include <webkit/webkit.h>

class PageCommandHelper {
public:
    PageCommandHelper(Gtk::Window &window, WebKitWebView *view) : m_window(window), m_view(view) {}

    // The home page (kept in Internet Options.ini, shared by every installation) and the
    // browsing data: cache and cookies can be deleted here.
    void ShowInternetOptions();
    // The markup as the server sent it, in a text file opened by the desktop's text editor.
    void ShowPageSource();

private:
    Gtk::Window &m_window;
    WebKitWebView *m_view;
};
