/*
 * Asks the user whether a page may open a window and reports the answer through a callback. Ask
 * makes a Prompt on the heap and returns without waiting; the buttons and the parent's hiding lead
 * to close(), which hides the prompt, and the hide callback reads the tick and passes the answer
 * on. Until then NewWindowChoice reads NoOpen.
 */
#include "frmNewWindow.h"

#include "web/HelpWindow.h"
#include "ui/MessageBox.h"
#include "core/settings/modDefenitions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

namespace {
struct Prompt : Gtk::Window {
    Gtk::Grid grid;
    Gtk::Image Picture1;
    Gtk::Label Label1{"The web page you are visiting has requested to open a new web browser window.  "
                      "Would you like to open a new window or cancel the request?"};
    // Who asks and for what, as plain text; a long address keeps its start (the site) and end.
    Gtk::Label lblPage, lblRequested;
    Gtk::CheckButton chkSilence{"Do _not ask again for this page", true};
    Gtk::Box buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button OKButton{"_Open New Window", true};
    Gtk::Button CancelButton{"_Cancel", true};
    frmNewWindow::Answer answer;
    std::function<void(const frmNewWindow::Answer &)> done;
    sigc::connection parentGoes;

    Prompt(Gtk::Window &parent, const std::string &page, const std::string &requested)
    {
        // The tooltip holds the whole address, which the label may shorten in the middle.
        const auto addressLine = [](Gtk::Label &label, const std::string &caption, const std::string &address) {
            label.set_text(caption + address);
            label.set_xalign(0);
            label.set_selectable(true);
            label.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
            label.set_max_width_chars(56);
            label.set_tooltip_text(address);
        };
        addressLine(lblPage, "Page: ", page.empty() ? std::string("(no address)") : page);
        addressLine(lblRequested, "Asks for: ", requested.empty() ? std::string("a blank window") : requested);
        lblPage.set_name("lblPage");
        lblRequested.set_name("lblRequested");
        set_name("frmNewWindow");
        set_title("New Window Request");
        set_transient_for(parent);
        set_modal(true);
        set_resizable(false);
        // close() must only hide the window, because the callback given to DeleteWhenHidden still
        // reads chkSilence and answer.
        set_hide_on_close(true);
        grid.set_margin(16);
        grid.set_row_spacing(10);
        grid.set_column_spacing(12);
        Picture1.set_from_icon_name("dialog-question");
        Picture1.set_pixel_size(32);
        Picture1.set_valign(Gtk::Align::START);
        Label1.set_wrap(true);
        Label1.set_max_width_chars(48);
        Label1.set_xalign(0);
        OKButton.set_name("OKButton");
        CancelButton.set_name("CancelButton");
        chkSilence.set_name("chkSilence");
        buttons.set_halign(Gtk::Align::END);
        buttons.append(OKButton);
        buttons.append(CancelButton);
        grid.attach(Picture1, 0, 0);
        grid.attach(Label1, 1, 0);
        grid.attach(lblPage, 1, 1);
        grid.attach(lblRequested, 1, 2);
        grid.attach(chkSilence, 1, 3);
        grid.attach(buttons, 0, 4, 2, 1);
        set_child(grid);
        // Neither answer is the default: a stray Enter meant for the page opens nothing.
        CloseOnEscape(*this);
        AddHelpKey(*this, [] { return std::string("prompts.html#new-window"); });

        // The answer is set before close(), since hiding the prompt is what delivers it.
        OKButton.signal_clicked().connect([this] {
            answer.openNew = true;
            close();
        });
        CancelButton.signal_clicked().connect([this] { close(); });
        // A window that goes while its prompt is open takes the prompt with it, answered Cancel.
        parentGoes = parent.signal_hide().connect([this] { close(); });
        // The parent's signal is disconnected first, or a later hide of the parent would call a
        // prompt that is gone. The tick counts with Cancel too: openNew false with doNotAskAgain
        // true is a possible answer.
        DeleteWhenHidden(*this, [this] {
            parentGoes.disconnect();
            answer.doNotAskAgain = chkSilence.get_active();
            if (done)
                done(answer);
            // Dropped after use, so the callback cannot be called twice.
            done = nullptr;
        });
    }
};
}

void frmNewWindow::Ask(Gtk::Window &parent, const std::string &page, const std::string &requested,
                       std::function<void(const Answer &)> done)
{
    State().NewWindowChoice = "NoOpen";
    auto *prompt = new Prompt(parent, page, requested);
    // State is updated before the caller's callback runs, so the callback finds the new choice
    // there.
    prompt->done = [done](const Answer &answer) {
        State().NewWindowChoice = answer.openNew ? "OpenNew" : "NoOpen";
        done(answer);
    };
    prompt->present();
    // Cancel holds the focus, so an Enter or Space pressed right away refuses the window.
    prompt->CancelButton.grab_focus();
}
