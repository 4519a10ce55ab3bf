// "New Window Request": a page asks for a window of its own. It does not block the main
// loop: the answer comes to a callback.
#pragma once

#include <functional>
#include <string>
#include <gtkmm/window.h>

namespace frmNewWindow {
struct Answer {
    bool openNew = false;       // "Open New Window"; Cancel, Esc and the close box leave it false
    bool doNotAskAgain = false; // this page's later requests are refused without asking
};

// Shows the prompt modal to the parent and sets NewWindowChoice as the answer comes. It
// names the page that asks and the address it asks for (empty: a blank window).
void Ask(Gtk::Window &parent, const std::string &page, const std::string &requested, std::function<void(const Answer &)> done);
}
