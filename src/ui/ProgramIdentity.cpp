#include "ProgramIdentity.h"

#include "core/desktop/AppPath.h"
#include "BuildSettings.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

void NameProgram(const std::string &name)
{
    g_set_prgname(KV_APPLICATION_ID);
    g_set_application_name(name.c_str());
}

void ShowProgramIdentity()
{
    GdkDisplay *display = gdk_display_get_default();
    if (!display)
        return;
    // The X11 class is both halves of WM_CLASS the same, as the desktop entry names it.
    if (GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_set_program_class(display, KV_APPLICATION_ID);
    // An installation in the system's folders has the icon in the desktop's theme; one
    // anywhere else (a build folder, a DESTDIR) finds it in its data folder's own theme.
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), (DataPath() + "/icons").c_str());
    gtk_window_set_default_icon_name(KV_APPLICATION_ID);
}
