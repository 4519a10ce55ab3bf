// The browser window's menu bar as a model: each menu's captions, access keys, key names
// and the window actions they run.
#pragma once

#include <giomm/menu.h>

struct RefreshPeriod {
    const char *target;
    const char *caption;
    int tickMs;
    int ticks;
};
// The Action menu's timed refreshes.
extern const RefreshPeriod RefreshPeriods[5];

Glib::RefPtr<Gio::Menu> MenuBarModel();
