// Window places on X11, which GTK 4 no longer reads or sets: the outer rectangle (frame
// included) as the window manager has it, and moves of it. On other window systems the
// compositor places windows and these do nothing.
#pragma once

#include <gtkmm/window.h>
#include <optional>

struct OuterRect {
    int x = 0, y = 0, width = 0, height = 0;
};
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool known = false;
};

bool IsX11(const Gtk::Window &window);
// Whether the window system takes a window's maximised state before the window shows (X11).
bool MaximisedBeforeShown(const Gtk::Window &window);
std::optional<OuterRect> WindowOuterRect(const Gtk::Window &window);
FrameExtents WindowFrameExtents(const Gtk::Window &window);
// Moves the window so that its frame's top left corner lies at (x, y).
void MoveWindow(const Gtk::Window &window, int x, int y);
// The work area of the screen (the part that panels leave free), or the monitor's geometry.
OuterRect ScreenWorkArea(const Gtk::Window &window);
// Resizes the window's own area (without the frame).
void ResizeWindow(const Gtk::Window &window, int width, int height);

// A dialog of fixed size: it can be moved and closed, never minimised on its own or
// maximised.
void MakeFixedDialog(Gtk::Window &dialog);
