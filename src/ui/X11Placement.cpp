#include "X11Placement.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
GdkSurface *surfaceOf(const Gtk::Window &window)
{
    GtkNative *native = GTK_NATIVE(const_cast<GtkWindow *>(window.gobj()));
    return native ? gtk_native_get_surface(native) : nullptr;
}

Display *displayOf(GdkSurface *surface)
{
    return GDK_IS_X11_DISPLAY(gdk_surface_get_display(surface))
        ? gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface))
        : nullptr;
}

bool longsProperty(Display *dpy, Window w, const char *name, long *out, int count)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom atom = XInternAtom(dpy, name, True);
    if (atom == None
        || XGetWindowProperty(dpy, w, atom, 0, count, False, XA_CARDINAL, &type, &format, &items, &after, &data) != Success)
        return false;
    const bool ok = data && format == 32 && int(items) >= count;
    if (ok)
        for (int i = 0; i < count; ++i)
            out[i] = reinterpret_cast<long *>(data)[i];
    if (data)
        XFree(data);
    return ok;
}
}

bool IsX11(const Gtk::Window &window)
{
    GdkSurface *surface = surfaceOf(window);
    return surface && GDK_IS_X11_SURFACE(surface);
}

bool MaximisedBeforeShown(const Gtk::Window &window)
{
    return GDK_IS_X11_DISPLAY(gtk_widget_get_display(GTK_WIDGET(const_cast<GtkWindow *>(window.gobj()))));
}

FrameExtents WindowFrameExtents(const Gtk::Window &window)
{
    FrameExtents extents;
    GdkSurface *surface = surfaceOf(window);
    if (!surface || !GDK_IS_X11_SURFACE(surface))
        return extents;
    long v[4] = {};
    if (longsProperty(displayOf(surface), gdk_x11_surface_get_xid(surface), "_NET_FRAME_EXTENTS", v, 4)) {
        extents = {int(v[0]), int(v[1]), int(v[2]), int(v[3]), true};
    }
    return extents;
}

std::optional<OuterRect> WindowOuterRect(const Gtk::Window &window)
{
    GdkSurface *surface = surfaceOf(window);
    if (!surface || !GDK_IS_X11_SURFACE(surface))
        return std::nullopt;
    Display *dpy = displayOf(surface);
    const Window xid = gdk_x11_surface_get_xid(surface);
    Window root = None, child = None;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, xid, &root, &x, &y, &width, &height, &border, &depth)
        || !XTranslateCoordinates(dpy, xid, root, 0, 0, &rootX, &rootY, &child))
        return std::nullopt;
    const FrameExtents f = WindowFrameExtents(window);
    return OuterRect{rootX - f.left, rootY - f.top, int(width) + f.left + f.right, int(height) + f.top + f.bottom};
}

void MoveWindow(const Gtk::Window &window, int x, int y)
{
    GdkSurface *surface = surfaceOf(window);
    if (!surface || !GDK_IS_X11_SURFACE(surface))
        return;
    Display *dpy = displayOf(surface);
    // North-west gravity: the window manager puts the frame's corner at (x, y).
    XMoveWindow(dpy, gdk_x11_surface_get_xid(surface), x, y);
    XFlush(dpy);
}

OuterRect ScreenWorkArea(const Gtk::Window &window)
{
    GdkDisplay *display = gtk_widget_get_display(GTK_WIDGET(const_cast<GtkWindow *>(window.gobj())));
    OuterRect area{0, 0, 1024, 768};
    GListModel *monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) > 0) {
        g_autoptr(GdkMonitor) monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
        GdkRectangle r;
        gdk_monitor_get_geometry(monitor, &r);
        area = {r.x, r.y, r.width, r.height};
    }
    if (GDK_IS_X11_DISPLAY(display)) {
        Display *dpy = gdk_x11_display_get_xdisplay(display);
        long v[4] = {};
        if (longsProperty(dpy, DefaultRootWindow(dpy), "_NET_WORKAREA", v, 4) && v[2] > 0 && v[3] > 0)
            area = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    }
    return area;
}

void ResizeWindow(const Gtk::Window &window, int width, int height)
{
    GdkSurface *surface = surfaceOf(window);
    if (!surface || !GDK_IS_X11_SURFACE(surface))
        return;
    Display *dpy = displayOf(surface);
    XResizeWindow(dpy, gdk_x11_surface_get_xid(surface), unsigned(width), unsigned(height));
    XFlush(dpy);
}

void MakeFixedDialog(Gtk::Window &dialog)
{
    // Move and close only: a dialog minimised on its own would take its window with it
    // (the window manager minimises a transient's whole family), and a fixed one is never
    // maximised. Told through the Motif hints, which the window managers of X read.
    auto apply = [&dialog] {
        GdkSurface *surface = surfaceOf(dialog);
        if (!surface || !GDK_IS_X11_SURFACE(surface))
            return;
        Display *dpy = displayOf(surface);
        const Atom hints = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
        enum : long { Functions = 1, Decorations = 2 };
        enum : long { FuncMove = 4, FuncClose = 32 };
        enum : long { DecorBorder = 2, DecorTitle = 8, DecorMenu = 16 };
        long value[5] = {Functions | Decorations, FuncMove | FuncClose, DecorBorder | DecorTitle | DecorMenu, 0, 0};
        XChangeProperty(dpy, gdk_x11_surface_get_xid(surface), hints, hints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(value), 5);
    };
    dialog.set_resizable(false);
    dialog.signal_map().connect(apply, true);
    dialog.signal_realize().connect(
        [&dialog, apply] {
            apply();
            // Window managers that keep offering "minimise" from a menu or a key: the
            // dialog and its window come straight back.
            GdkSurface *surface = surfaceOf(dialog);
            if (!surface || !GDK_IS_TOPLEVEL(surface))
                return;
            g_signal_connect(surface, "notify::state", G_CALLBACK(+[](GdkSurface *surface, GParamSpec *, gpointer window) {
                                 if (!(gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED))
                                     return;
                                 auto *dialog = static_cast<GtkWindow *>(window);
                                 if (GtkWindow *parent = gtk_window_get_transient_for(dialog))
                                     gtk_window_unminimize(parent);
                                 gtk_window_unminimize(dialog);
                             }),
                             dialog.gobj());
        },
        true);
}
