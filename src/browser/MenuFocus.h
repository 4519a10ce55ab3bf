// Where the keys were in a window before one of its menus took them. The Edit menu's commands
// act there, and once a menu opened from the menu bar closes (GTK leaves the keys on the menu
// bar's title), the keys go back there.
#pragma once

#include <glib-object.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <sigc++/trackable.h>

class MenuFocus : public sigc::trackable {
public:
    explicit MenuFocus(Gtk::Window &window) : m_window(window) {}
    ~MenuFocus() { g_weak_ref_clear(&m_last); }
    MenuFocus(const MenuFocus &) = delete;
    MenuFocus &operator=(const MenuFocus &) = delete;

    // Called with every change of the window's focus, and the focus before it.
    void Changed(Gtk::Widget *focus, Gtk::Widget *before, Gtk::Widget *menuBar);
    // Whether the last focus outside the menus was the widget or inside it.
    bool LastWasIn(Gtk::Widget &widget);

private:
    Gtk::Window &m_window;
    GWeakRef m_last{}; // the widget, for as long as it lives
};
