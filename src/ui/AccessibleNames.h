// What a screen reader reads where GTK gives nothing better: notebook tabs named after their
// captions, grouped check buttons read as the options they are.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/notebook.h>
#include <initializer_list>
#include <string>
#include <vector>

// The name a screen reader reads for it, once: not also the label the toolkit relates it to.
void ReadAs(GtkAccessible *accessible, const std::string &name);
inline void ReadAs(Gtk::Widget &widget, const std::string &name) { ReadAs(GTK_ACCESSIBLE(widget.gobj()), name); }

// Names each tab of the notebook after its caption (GTK names them all "Tab"); call once
// its pages are in.
void NameNotebookTabs(Gtk::Notebook &notebook);
// Gives each button or check button an access key (Alt and a letter of its caption, shown
// underlined): a word's first letter where one is free, else any free letter; letters in
// taken are left alone. Returns taken with the letters given. A screen reader still reads the
// caption as it stands.
std::string GiveAccessKeys(const std::vector<Gtk::Widget *> &controls, std::string taken = std::string());
// A drop-down list read by the name given, through the button that opens it (GTK names
// that button after its class).
void NameDropDown(Gtk::DropDown &list, const std::string &name);
// Every part of that kind inside root (the entry and the button of a combo box) read by the
// name given.
void NameParts(Gtk::Widget &root, GType kind, const std::string &name);
// Buttons of one group, one of which is chosen: read as option (radio) buttons. Call
// before they are shown.
void ReadAsOptions(std::initializer_list<Gtk::CheckButton *> options);
