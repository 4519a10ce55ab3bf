// The pages visited before, newest first: searched, opened and deleted.
#pragma once

#include <gtkmm/window.h>
#include <sigc++/slot.h>
#include <string>

// Shows the History window for a browser window; `open` takes the address the user opens
// (a double-click, Enter or Open). The window closes with its browser window.
void ShowHistory(Gtk::Window &parent, sigc::slot<void(const std::string &)> open);
