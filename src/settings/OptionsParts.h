// The pieces the settings dialog's tabs are made of.
#pragma once

#include "ui/AccessibleNames.h"

#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/listboxrow.h>
#include <string>

namespace OptionsParts {
// Like the other builders here, it returns a managed widget: the container it is put into deletes
// it, so the caller has to add it to one.
inline Gtk::Box &column(int spacing = 6)
{
    auto *box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, spacing);
    box->set_margin(12);
    return *box;
}

// Sets the child's margin to 8, replacing the one it had, so a column() framed here loses its 12.
inline Gtk::Frame &framed(const std::string &caption, Gtk::Widget &child)
{
    auto *frame = Gtk::make_managed<Gtk::Frame>(caption);
    child.set_margin(8);
    frame->set_child(child);
    return *frame;
}

inline Gtk::Label &plainLabel(const std::string &text)
{
    auto *label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_wrap(true);
    return *label;
}

// The row gets the text as its accessible name, so that it reads as its text when the row itself
// has the focus.
inline Gtk::ListBoxRow &textRow(const std::string &text)
{
    auto *row = Gtk::make_managed<Gtk::ListBoxRow>();
    auto *label = Gtk::make_managed<Gtk::Label>(text);
    label->set_xalign(0);
    label->set_margin(2);
    row->set_child(*label);
    gtk_accessible_update_property(GTK_ACCESSIBLE(row->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
    return *row;
}

inline void name(Gtk::Widget &widget, const char *label)
{
    ReadAs(widget, label);
}
} // namespace OptionsParts
