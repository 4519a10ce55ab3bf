// One page of a browser window: its view (with the policy that decides what the page may
// open) and what belongs to that page alone: the bars over it and its dialogs. The window shows one page; nothing here knows the window beyond what it is
// given, so that a window can come to hold several.
#pragma once

#include "FindBar.h"
#include "PermissionBar.h"
#include "web/HtmlView.h"
#include "web/PageDialogs.h"

#include <functional>
#include <gtkmm/window.h>
#include <memory>
#include <string>

class BrowserPage {
public:
    // A page a page asked for (opener) shares its opener's session; tell puts a text into
    // the window's status bar.
    BrowserPage(Gtk::Window &window, HtmlView *opener, bool privateSession, std::function<void(const std::string &)> tell);
    BrowserPage(const BrowserPage &) = delete;
    BrowserPage &operator=(const BrowserPage &) = delete;

    HtmlView view;
    PermissionBar permissionBar;
    FindBar findBar{view.view()};
    PageDialogs dialogs;
};
