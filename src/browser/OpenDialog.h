// The Open dialog: an address or a file to open. `accepted` is called with the text as
// typed when the user confirms it; Cancel (or the text "Canceled") calls nothing.
#pragma once

#include <functional>
#include <gtkmm/window.h>
#include <string>

void ShowOpenDialog(Gtk::Window *parent, std::function<void(const std::string &address)> accepted);
