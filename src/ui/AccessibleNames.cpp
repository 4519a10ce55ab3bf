/*
 * Sets the accessible names and roles of GTK widgets and picks access keys for buttons. Names go
 * through ReadAs, or straight to the same label property for notebook tabs. GiveAccessKeys takes a
 * position from freeLetter, marks the caption there and hands ReadAs the unmarked text. No state
 * is kept between calls: the letters in use travel in taken, so one call's result can go into the
 * next.
 */
#include "AccessibleNames.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cctype>

void ReadAs(GtkAccessible *accessible, const std::string &name)
{
    // A labelled-by relation takes precedence over the label property, so it is cleared or the new
    // name could go unread.
    gtk_accessible_reset_relation(accessible, GTK_ACCESSIBLE_RELATION_LABELLED_BY);
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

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
        // With nothing but spaces the erase above empties the text, and here npos + 1 wraps to 0,
        // so the name ends up empty.
        text.erase(text.find_last_not_of(' ') + 1);
        gtk_accessible_update_property(GTK_ACCESSIBLE(tab->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, text.c_str(), -1);
        // The page itself, which the toolkit names after its own class.
        if (auto *stack = GTK_IS_STACK(page->get_parent() ? page->get_parent()->gobj() : nullptr) ? GTK_STACK(page->get_parent()->gobj()) : nullptr)
            if (GtkStackPage *stackPage = gtk_stack_get_page(stack, page->gobj())) {
                ReadAs(GTK_ACCESSIBLE(stackPage), text);
            }
    }
}

namespace {
// Returns an index into caption, or npos when no letter or digit is free. Only the caption's
// letter is lowered, so taken has to hold lower case: for "Save As" with taken "s", S is refused
// and the A at index 5 is chosen.
size_t freeLetter(const std::string &caption, const std::string &taken)
{
    auto isFree = [&](size_t i) {
        const unsigned char c = static_cast<unsigned char>(caption[i]);
        return std::isalnum(c) && taken.find(char(std::tolower(c))) == std::string::npos;
    };
    for (size_t i = 0; i < caption.size(); ++i)
        if ((i == 0 || caption[i - 1] == ' ') && isFree(i))
            return i;
    for (size_t i = 0; i < caption.size(); ++i)
        if (isFree(i))
            return i;
    return std::string::npos;
}
}

std::string GiveAccessKeys(const std::vector<Gtk::Widget *> &controls, std::string taken)
{
    for (Gtk::Widget *control : controls) {
        auto *button = dynamic_cast<Gtk::Button *>(control);
        auto *check = dynamic_cast<Gtk::CheckButton *>(control);
        const std::string caption = button ? std::string(button->get_label()) : check ? std::string(check->get_label()) : std::string();
        // A caption that already holds an underscore is left alone, and its letter is not added to
        // taken.
        const size_t at = caption.find('_') == std::string::npos ? freeLetter(caption, taken) : std::string::npos;
        if (at == std::string::npos)
            continue;
        taken += char(std::tolower(static_cast<unsigned char>(caption[at])));
        const std::string marked = caption.substr(0, at) + "_" + caption.substr(at);
        if (button) {
            button->set_label(marked);
            button->set_use_underline(true);
        } else {
            check->set_label(marked);
            check->set_use_underline(true);
        }
        ReadAs(*control, caption);
    }
    return taken;
}

void NameDropDown(Gtk::DropDown &list, const std::string &name)
{
    if (Gtk::Widget *opener = list.get_first_child()) {
        ReadAs(*opener, name);
    }
}

void NameParts(Gtk::Widget &root, GType kind, const std::string &name)
{
    // root itself is not tested, and the search goes on below a match, so nested widgets of the
    // kind are named too.
    for (Gtk::Widget *child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (G_TYPE_CHECK_INSTANCE_TYPE(child->gobj(), kind)) {
            ReadAs(*child, name);
        }
        NameParts(*child, kind, name);
    }
}

void ReadAsOptions(std::initializer_list<Gtk::CheckButton *> options)
{
    for (Gtk::CheckButton *option : options)
        g_object_set(option->gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_RADIO, nullptr);
}
