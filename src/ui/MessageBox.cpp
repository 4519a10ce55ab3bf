/*
 * Shows messages and questions in small modal windows without blocking: each function builds a
 * Box, presents it and returns, and an answer arrives later through done. Buttons, Esc and the
 * window's own close all hide the box; hiding reports an answer not given yet and starts the
 * deletion. The shared answered or answer value outlives the call and carries the choice from the
 * click handler to the hide handler.
 */
#include "MessageBox.h"
#include "ui/AccessibleNames.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>

namespace {
// A small modal window of our own: label, optional entry, buttons; closed by Esc too.
struct Box : Gtk::Window {
    Gtk::Box content{Gtk::Orientation::VERTICAL, 12};
    Gtk::Label label;
    Gtk::Box buttons{Gtk::Orientation::HORIZONTAL, 8};

    Box(Gtk::Window *parent, const std::string &title, const std::string &text)
    {
        // A screen reader reads it as a message that asks for attention, not as a frame.
        g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_ALERT_DIALOG, nullptr);
        set_title(title);
        set_modal(true);
        set_resizable(false);
        // close() must hide and not destroy: the answers and the deletion both hang on the hide
        // signal.
        set_hide_on_close(true);
        if (parent)
            set_transient_for(*parent);
        label.set_text(text);
        label.set_wrap(true);
        label.set_max_width_chars(60);
        label.set_xalign(0);
        label.set_selectable(false);
        content.set_margin(16);
        content.append(label);
        buttons.set_halign(Gtk::Align::END);
        content.append(buttons);
        set_child(content);
        CloseOnEscape(*this);
        // Connected before the callers' own hide handlers, so it runs first; the deletion waits
        // for an idle callback, which keeps the box alive while they run.
        DeleteWhenHidden(*this);
    }
    // Buttons stand in the order added, the affirmative one last (GTK's order).
    Gtk::Button &addButton(const std::string &caption)
    {
        // The second argument turns underscores into access keys: "_Yes" shows as Yes and answers
        // to Alt+Y.
        auto *button = Gtk::make_managed<Gtk::Button>(caption, true);
        buttons.append(*button);
        PlainAccessibleNames({button}); // read once, without its underline
        return *button;
    }
};
}

// Gives each button its caption without the access key marks as its spoken name. A doubled
// underscore stands for a real one, so "Save__As _Now" is read "Save_As Now"; with use_underline
// off, underscores are kept.
void PlainAccessibleNames(std::initializer_list<Gtk::Button *> buttons)
{
    for (Gtk::Button *button : buttons) {
        std::string plain;
        const std::string caption = button->get_label();
        for (size_t i = 0; i < caption.size(); ++i) {
            if (caption[i] == '_' && button->get_use_underline()) {
                if (i + 1 < caption.size() && caption[i + 1] == '_')
                    plain += caption[++i];
                continue;
            }
            plain += caption[i];
        }
        ReadAs(*button, plain);
    }
}

void CloseOnEscape(Gtk::Window &window)
{
    auto keys = Gtk::EventControllerKey::create();
    // The controller belongs to the window, so the captured reference does not outlive it.
    // Connecting ahead of the default handler lets the returned true stop the key there.
    keys->signal_key_pressed().connect(
        [&window](guint keyval, guint, Gdk::ModifierType) {
            if (keyval != GDK_KEY_Escape)
                return false;
            window.close();
            return true;
        },
        false);
    window.add_controller(keys);
}

std::string ProgramTitle()
{
    return "Ostrelind";
}

void ShowMessage(Gtk::Window *parent, const std::string &text, const std::string &title)
{
    auto *box = new Box(parent, title.empty() ? ProgramTitle() : title, text);
    Gtk::Button &ok = box->addButton("OK");
    ok.signal_clicked().connect([box] { box->close(); });
    box->set_default_widget(ok);
    box->present();
    ok.grab_focus();
}

void AskText(Gtk::Window *parent, const std::string &title, const std::string &prompt, const std::string &initial,
             std::function<void(std::optional<std::string>)> done)
{
    auto *box = new Box(parent, title, prompt);
    auto *entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_text(initial);
    // Enter in the entry presses the default widget, which is set to OK below.
    entry->set_activates_default(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, prompt.c_str(), -1);
    box->content.insert_child_after(*entry, box->label);
    auto answered = std::make_shared<bool>(false);
    Gtk::Button &cancel = box->addButton("Cancel");
    Gtk::Button &ok = box->addButton("OK");
    // The flag must be set before close(), which runs the hide handler straight away; otherwise
    // done would be called twice. An empty entry gives an empty string, distinct from the nothing
    // of a cancel.
    ok.signal_clicked().connect([box, entry, done, answered] {
        *answered = true;
        const std::string text = entry->get_text();
        box->close();
        done(text);
    });
    cancel.signal_clicked().connect([box] { box->close(); });
    box->signal_hide().connect([done, answered] {
        if (!*answered)
            done(std::nullopt);
    });
    box->set_default_widget(ok);
    box->present();
    entry->grab_focus();
}

void AskYesNo(Gtk::Window *parent, const std::string &text, const std::string &title, std::function<void(bool yes)> done,
              YesDeletes deletes)
{
    auto *box = new Box(parent, title.empty() ? ProgramTitle() : title, text);
    auto answered = std::make_shared<bool>(false);
    Gtk::Button &no = box->addButton("_No");
    Gtk::Button &yes = box->addButton("_Yes");
    yes.signal_clicked().connect([box, done, answered] {
        *answered = true;
        box->close();
        done(true);
    });
    // No sets no flag: like Esc, it reaches done(false) through the hide handler.
    no.signal_clicked().connect([box] { box->close(); });
    box->signal_hide().connect([done, answered] {
        if (!*answered)
            done(false);
    });
    // With YesDeletes::Yes the default and the focus go to No, so a stray Enter does not confirm.
    Gtk::Button &first = deletes == YesDeletes::Yes ? no : yes;
    box->set_default_widget(first);
    box->present();
    first.grab_focus();
}

void AskYesNoCancel(Gtk::Window *parent, const std::string &text, const std::string &title, std::function<void(Answer)> done,
                    Answer focused)
{
    auto *box = new Box(parent, title.empty() ? ProgramTitle() : title, text);
    auto *icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("dialog-warning");
    icon->set_pixel_size(32);
    icon->set_valign(Gtk::Align::START);
    // A widget has one parent, so the label has to leave content before it can join the row; as a
    // member of Box it survives the removal.
    box->content.remove(box->label);
    auto *row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 12);
    row->append(*icon);
    row->append(box->label);
    box->content.prepend(*row);
    // Starts as Cancel, so Esc or closing the window counts as Cancel.
    auto answer = std::make_shared<Answer>(Answer::Cancel);
    const std::pair<const char *, Answer> buttons[] = {{"_Cancel", Answer::Cancel}, {"_No", Answer::No}, {"_Yes", Answer::Yes}};
    Gtk::Button *first = nullptr;
    for (const auto &[caption, given] : buttons) {
        Gtk::Button &button = box->addButton(caption);
        button.signal_clicked().connect([box, answer, given = given] {
            *answer = given;
            box->close();
        });
        if (given == focused)
            first = &button;
    }
    box->signal_hide().connect([done, answer] { done(*answer); });
    // focused has to be one of the answers in the table above, since first is null otherwise.
    box->set_default_widget(*first);
    box->present();
    first->grab_focus();
}
