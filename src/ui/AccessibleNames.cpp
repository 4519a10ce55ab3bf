#include "AccessibleNames.h"

#include <gtkmm/label.h>

void NameNotebookTabs(Gtk::Notebook &notebook)
{
    for (int i = 0; i < notebook.get_n_pages(); ++i) {
        Gtk::Widget *page = notebook.get_nth_page(i);
        Gtk::Widget *caption = page ? notebook.get_tab_label(*page) : nullptr;
        auto *label = dynamic_cast<Gtk::Label *>(caption);
        Gtk::Widget *tab = caption ? caption->get_parent() : nullptr;
        if (!label || !tab)
            continue;
        std::string text = label->get_text();
        text.erase(0, text.find_first_not_of(' ')); // a caption's room before it is not read
        text.erase(text.find_last_not_of(' ') + 1);
        gtk_accessible_update_property(GTK_ACCESSIBLE(tab->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
        // The page itself, which the toolkit names after its own class.
        if (auto *stack = GTK_IS_STACK(page->get_parent() ? page->get_parent()->gobj() : nullptr) ? GTK_STACK(page->get_parent()->gobj()) : nullptr)
            if (GtkStackPage *stackPage = gtk_stack_get_page(stack, page->gobj())) {
                gtk_accessible_reset_relation(GTK_ACCESSIBLE(stackPage), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
                gtk_accessible_update_property(GTK_ACCESSIBLE(stackPage), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
            }
    }
}

void NameDropDown(Gtk::DropDown &list, const std::string &name)
{
    if (Gtk::Widget *opener = list.get_first_child()) {
        gtk_accessible_reset_relation(GTK_ACCESSIBLE(opener->gobj()), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
        gtk_accessible_update_property(GTK_ACCESSIBLE(opener->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
    }
}

void ReadAsOptions(std::initializer_list<Gtk::CheckButton *> options)
{
    for (Gtk::CheckButton *option : options)
        g_object_set(option->gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_RADIO, nullptr);
}
