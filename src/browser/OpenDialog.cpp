/*
 * Asks for an address or a file name in a modal window and hands the text to a callback. The
 * outcome passes through the program-wide State().OpenDialogResult: it starts as "Canceled", OK
 * overwrites it with the text, and the handler given to DeleteWhenHidden reads it once the window
 * is done. Browsing just fills in the text box.
 */
#include "OpenDialog.h"

#include "web/HelpWindow.h"
#include "ui/MessageBox.h"
#include "core/settings/modDefenitions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/label.h>
#include <gtkmm/dialog.h>

namespace {
class Dialog : public Gtk::Window {
public:
    Dialog(Gtk::Window *parent, std::function<void(const std::string &)> accepted)
        : m_accepted(std::move(accepted))
    {
        set_name("Dialog");
        set_title("Dialog Caption");
        set_modal(true);
        set_resizable(false);
        // Closing hides the window instead of destroying it, which is what DeleteWhenHidden waits
        // for.
        set_hide_on_close(true);
        if (parent)
            set_transient_for(*parent);
        ::State().OpenDialogResult = "Canceled";
        m_content.set_margin(12);
        Label1.set_xalign(0);
        Label1.set_mnemonic_widget(txtURL);
        m_content.append(Label1);
        // Enter in the box presses the default button, set to OK below.
        txtURL.set_activates_default(true);
        txtURL.set_width_chars(40);
        m_content.append(txtURL);
        m_buttons.set_halign(Gtk::Align::END);
        // GTK's order: the other command first, the affirmative last, on the right.
        m_buttons.append(cmdBrowse);
        m_buttons.append(CancelButton);
        m_buttons.append(OKButton);
        PlainAccessibleNames({&cmdBrowse, &CancelButton, &OKButton});
        m_content.append(m_buttons);
        set_child(m_content);
        set_default_widget(OKButton);
        // The text must be stored before close(), or the handler below would still find
        // "Canceled". An empty box is stored too, and reaches the callback as an empty string.
        OKButton.signal_clicked().connect([this] {
            ::State().OpenDialogResult = txtURL.get_text();
            close();
        });
        CancelButton.signal_clicked().connect([this] { close(); });
        cmdBrowse.signal_clicked().connect([this] { browse(); });
        CloseOnEscape(*this);
        AddHelpKey(*this, [] { return std::string("open-dialog.html"); });
        DeleteWhenHidden(*this, [this] {
            const std::string result = ::State().OpenDialogResult;
            if (result != "Canceled")
                m_accepted(result);
        });
    }

private:
    void browse()
    {
        auto chooser = Gtk::FileChooserNative::create("Open a file.", *this, Gtk::FileChooser::Action::OPEN, "_Open", "_Cancel");
        auto all = Gtk::FileFilter::create();
        all->set_name("All Files");
        all->add_pattern("*");
        chooser->add_filter(all);
        // Choosing a file does not accept it: the path lands in the box, where it can be edited,
        // and OK is still needed.
        AskForFile(*this, chooser, [this](const Glib::RefPtr<Gio::File> &file) {
            // A cancelled file dialog empties the box, as it always has.
            txtURL.set_text(file ? file->get_path() : std::string());
        });
    }

    std::function<void(const std::string &)> m_accepted;
    Gtk::Box m_content{Gtk::Orientation::VERTICAL, 8};
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label Label1{"Open a _URL or file:", true};
    Gtk::Entry txtURL;
    Gtk::Button OKButton{"OK"};
    Gtk::Button cmdBrowse{"_Browse...", true};
    Gtk::Button CancelButton{"Cancel"};
};
}

// The dialog has no owner here; it frees itself through DeleteWhenHidden. This returns at once,
// before the user has answered.
void ShowOpenDialog(Gtk::Window *parent, std::function<void(const std::string &)> accepted)
{
    auto *dialog = new Dialog(parent, std::move(accepted));
    dialog->present();
}
