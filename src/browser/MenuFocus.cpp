/*
 * Keeps track of the last widget focused in the window outside its menu bar and gives the focus
 * back to it when a closing menu leaves it on the bar. Changed records that widget or schedules
 * the return; LastWasIn asks about it. The reference is weak, so a widget that has gone reads as
 * null.
 */
#include "MenuFocus.h"

#include <glibmm/main.h>
#include <gtk/gtk.h>

void MenuFocus::Changed(Gtk::Widget *focus, Gtk::Widget *before, Gtk::Widget *menuBar)
{
    if (!focus || focus->get_native() != &m_window)
        return; // in a menu or a popover
    const bool inMenuBar = menuBar && (focus == menuBar || focus->is_ancestor(*menuBar));
    if (!inMenuBar) {
        g_weak_ref_set(&m_last, focus->gobj());
        return;
    }
    if (!before || before->get_native() == &m_window)
        return; // moved there by the user (F10, a click)
    // Waits for idle so the focus can settle, as it may be passing to the next menu. Tracking
    // drops the call if this object goes first.
    Glib::signal_idle().connect_once(sigc::track_obj([this, menuBar] {
        Gtk::Widget *now = m_window.get_focus();
        if (!now || !(now == menuBar || now->is_ancestor(*menuBar)))
            return; // gone on into another menu, or elsewhere
        g_autoptr(GtkWidget) last = static_cast<GtkWidget *>(g_weak_ref_get(&m_last));
        // A plain grab would select the whole text and lose the cursor's place.
        if (GTK_IS_TEXT(last))
            gtk_text_grab_focus_without_selecting(GTK_TEXT(last));
        else if (last)
            gtk_widget_grab_focus(last);
    }, *this));
}

bool MenuFocus::LastWasIn(Gtk::Widget &widget)
{
    g_autoptr(GtkWidget) last = static_cast<GtkWidget *>(g_weak_ref_get(&m_last));
    return last && (last == widget.gobj() || gtk_widget_is_ancestor(last, widget.gobj()));
}
