// The desktop's dark or light style: GNOME's switch is the settings portal's color-scheme
// (org.freedesktop.appearance), which GTK 4.8 does not follow by itself.
#pragma once

#include <gio/gio.h>

// Applies the portal's choice now and each change of it while the program runs; a desktop
// without the portal leaves GTK's own choice.
void FollowDesktopColorScheme(GDBusConnection *bus);
