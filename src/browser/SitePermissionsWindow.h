// The answers remembered for sites' permission requests, to look at and take back.
#pragma once

#include <gtkmm/window.h>

void ShowSitePermissions(Gtk::Window &parent);
