/*
 * Asks in a modal window what to do with an address and hands one answer to a callback. OK and
 * Download Now fill in the answer and close the window; closing it otherwise leaves the default
 * "CANCEL". Every close ends in the same hide handler, which delivers the answer. Ask wraps the
 * caller's callback so that the program-wide prompt results are set before the caller runs.
 */
#include "frmPrompForQueue.h"

#include "web/HelpWindow.h"
#include "ui/AccessibleNames.h"
#include "ui/MessageBox.h"
#include "core/settings/modDefenitions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <memory>

namespace {
struct Prompt : Gtk::Window {
    Gtk::Grid grid;
    Gtk::Label Label1{"Place the following file in the Download Manager with the following priority."};
    Gtk::Label Label2{"_File:", true};
    Gtk::Entry txtURL;
    Gtk::Label Label3{"_Priority:", true};
    // The true gives the list an entry, so the priority may be any typed text, not just one of the
    // five choices.
    Gtk::ComboBoxText cmbPriority{true};
    Gtk::CheckButton chkSilence{"Do _not ask again for this page", true};
    Gtk::Box buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button OKButton{"OK"};
    Gtk::Button cmdDownloadNow{"_Download Now", true};
    Gtk::Button CancelButton{"Cancel"};
    frmPrompForQueue::Answer answer;
    std::function<void(const frmPrompForQueue::Answer &)> done;

    Prompt(Gtk::Window &parent, const std::string &url, bool urlEditable, bool offerSilence)
    {
        set_name("frmPrompForQueue");
        set_title("Queue file in Download Manager");
        set_transient_for(parent);
        set_modal(true);
        set_resizable(false);
        // Closing hides the window instead of destroying it, so the hide handler can still read
        // its widgets.
        set_hide_on_close(true);
        grid.set_margin(16);
        grid.set_row_spacing(8);
        grid.set_column_spacing(8);
        Label1.set_wrap(true);
        Label1.set_max_width_chars(50);
        Label1.set_xalign(0);
        Label2.set_xalign(0);
        Label3.set_xalign(0);
        txtURL.set_name("txtURL");
        txtURL.set_text(url);
        txtURL.set_editable(urlEditable);
        txtURL.set_width_chars(45);
        txtURL.set_hexpand(true);
        // Enter in this field presses the default button, which is OK.
        txtURL.set_activates_default(true);
        Label2.set_mnemonic_widget(txtURL);
        for (const char *p : {"1", "2", "3", "4", "5"})
            cmbPriority.append(p);
        cmbPriority.set_name("cmbPriority");
        cmbPriority.set_active(0);
        cmbPriority.set_halign(Gtk::Align::START);
        if (auto *entry = cmbPriority.get_entry())
            entry->set_activates_default(true);
        Label3.set_mnemonic_widget(cmbPriority);
        NameParts(cmbPriority, GTK_TYPE_TEXT, "Priority");
        NameParts(cmbPriority, GTK_TYPE_ENTRY, "Priority");
        NameParts(cmbPriority, GTK_TYPE_TOGGLE_BUTTON, "Priorities to choose from");
        PlainAccessibleNames({&OKButton, &cmdDownloadNow, &CancelButton});
        grid.attach(Label1, 0, 0, 2, 1);
        grid.attach(Label2, 0, 1);
        grid.attach(txtURL, 1, 1);
        grid.attach(Label3, 0, 2);
        grid.attach(cmbPriority, 1, 2);
        // When not offered, the box stays out of the grid but still exists, unticked, so reading
        // it in the hide handler gives false.
        if (offerSilence)
            grid.attach(chkSilence, 0, 3, 2, 1);
        buttons.set_halign(Gtk::Align::END);
        buttons.append(OKButton);
        buttons.append(cmdDownloadNow);
        buttons.append(CancelButton);
        grid.attach(buttons, 0, 4, 2, 1);
        set_child(grid);
        set_default_widget(OKButton);
        CloseOnEscape(*this);
        AddHelpKey(*this, [] { return std::string("prompts.html#queue"); });

        // The answer must be complete before close(), since closing leads to the handler that
        // hands it over.
        OKButton.signal_clicked().connect([this] {
            answer.result = "OK";
            answer.priority = cmbPriority.get_active_text();
            answer.url = txtURL.get_text();
            close();
        });
        // The priority is left empty here, and Ask does not pass it on for "NOW".
        cmdDownloadNow.signal_clicked().connect([this] {
            answer.result = "NOW";
            answer.url = txtURL.get_text();
            close();
        });
        CancelButton.signal_clicked().connect([this] { close(); });
        // The box is read on every way out, so a user who cancels can still ask not to be prompted
        // again.
        DeleteWhenHidden(*this, [this] {
            answer.doNotAskAgain = chkSilence.get_active();
            if (done)
                done(answer);
            // Dropped after its one call, so a second hide could not answer twice, and whatever
            // the callback captured is released.
            done = nullptr;
        });
    }
};
}

// Returns as soon as the prompt is shown. done has to hold a function, as it is called without a
// check.
void frmPrompForQueue::Ask(Gtk::Window &parent, const std::string &url, bool urlEditable, bool offerSilence,
                           std::function<void(const Answer &)> done)
{
    // Reset first, so that code reading the result while the prompt is open does not find the
    // previous answer.
    State().QueuePromptResult = "CANCEL";
    auto *prompt = new Prompt(parent, url, urlEditable, offerSilence);
    prompt->done = [done](const Answer &answer) {
        // The program-wide results, as the callers of the prompt read them.
        State().QueuePromptResult = answer.result;
        // After "NOW" the earlier QueuePromptPriority stays, while the address is updated; after
        // "CANCEL" both keep their old values.
        if (answer.result == "OK")
            State().QueuePromptPriority = answer.priority;
        if (answer.result != "CANCEL")
            State().QueuePromptURL = answer.url;
        // Called last, so the caller finds the program-wide results already in place.
        done(answer);
    };
    prompt->present();
    // An address to be typed gets the focus; a fixed one needs no typing, so OK gets it and Enter
    // accepts.
    if (urlEditable)
        prompt->txtURL.grab_focus();
    else
        prompt->OKButton.grab_focus();
}
