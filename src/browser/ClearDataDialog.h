// One dialog to delete what browsing leaves behind: history, cookies and site data, the
// cache, remembered site permissions and login names, over the last hour, day or all time.
#pragma once

#include <gtkmm/window.h>

void ShowClearBrowsingData(Gtk::Window &parent);
