/*
 * Puts a script's dialogs and print requests to the user as small windows and hands the answers
 * back. A request either opens a Prompt or is refused on the spot, because m_open allows one
 * Prompt at a time and m_stopped allows none. Whichever way the Prompt goes, hiding it runs its
 * answer callback, which settles the engine's dialog and then calls finished() to clear m_open and
 * note the time. repeated() measures from that time to decide whether the next request comes with
 * the offer to stop. Callbacks that may outlive the PageDialogs object hold a token of m_life and
 * check it before they touch members.
 */
#include "PageDialogs.h"

#include "ui/MessageBox.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

namespace {
// A page's text as a label shows it: plain, and not more than a screen holds.
std::string shortened(const std::string &text)
{
    constexpr size_t MaxBytes = 2000;
    if (text.size() <= MaxBytes)
        return text;
    size_t cut = MaxBytes;
    // UTF-8 continuation bytes have the form 10xxxxxx. If a three-byte character starts at byte
    // 1999, text[2000] is a continuation byte, so cut steps back to 1999 and the whole character
    // is dropped. Reading text[cut] is in range because the text is longer than MaxBytes here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // not inside a character
    return text.substr(0, cut) + "\u2026";
}

std::string speaker(const std::string &origin)
{
    return origin.empty() ? std::string("A page") : origin;
}
}

// One dialog: the page's text, a field for a prompt, the offer to stop, and its buttons.
class PageDialogs::Prompt : public Gtk::Window {
public:
    // answer(accepted, text, stop) comes once, however the window goes.
    Prompt(Gtk::Window &parent, const std::string &title, const std::string &message, bool offerStop,
           const char *accept, const char *refuse, const std::string *field,
           std::function<void(bool accepted, const std::string &text, bool stop)> answer)
        : m_answer(std::move(answer))
    {
        set_name("pageDialog");
        set_title(title);
        set_transient_for(parent);
        set_destroy_with_parent(true);
        set_resizable(false);
        // close() then only hides the window, so its field and check box can still be read when
        // the answer is given.
        set_hide_on_close(true);
        m_box.set_margin(16);
        m_text.set_text(shortened(message));
        m_text.set_wrap(true);
        m_text.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        m_text.set_max_width_chars(60);
        m_text.set_xalign(0);
        m_text.set_selectable(true);
        m_box.append(m_text);
        if (field) {
            m_field.set_text(*field);
            // Enter in the field presses the default widget, which is the accept button set below.
            m_field.set_activates_default(true);
            m_field.set_name("txtAnswer");
            gtk_accessible_update_property(GTK_ACCESSIBLE(m_field.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Answer", -1);
            m_box.append(m_field);
        }
        m_stop.set_name("chkStop");
        gtk_accessible_update_property(GTK_ACCESSIBLE(m_stop.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Stop this page's dialogs", -1);
        m_stop.set_visible(offerStop);
        m_box.append(m_stop);
        m_buttons.set_halign(Gtk::Align::END);
        m_refuse.set_label(refuse ? refuse : "");
        m_refuse.set_use_underline(true);
        // Without a refuse label, as for an alert, only the accept button shows.
        m_refuse.set_visible(refuse != nullptr);
        m_accept.set_label(accept);
        m_accept.set_use_underline(true);
        m_buttons.append(m_refuse); // GTK's order: the affirmative on the right
        m_buttons.append(m_accept);
        PlainAccessibleNames({&m_refuse, &m_accept});
        m_box.append(m_buttons);
        set_child(m_box);
        set_default_widget(m_accept);
        CloseOnEscape(*this);
        m_accept.signal_clicked().connect([this] {
            m_accepted = true;
            close();
        });
        m_refuse.signal_clicked().connect([this] { close(); });
        DeleteWhenHidden(*this, [this] {
            // Taking the callback out before calling it keeps the answer to one call, even if the
            // window is hidden again meanwhile. A moved-from std::function has no defined content,
            // hence the explicit nullptr.
            if (auto answer = std::move(m_answer)) {
                m_answer = nullptr;
                answer(m_accepted, m_field.get_text(), m_stop.get_active());
            }
        });
    }
    void Open(bool focusField)
    {
        present();
        if (focusField)
            m_field.grab_focus();
        else
            m_accept.grab_focus();
    }
    // Answered as refused (the page goes, the window goes).
    void Refuse() { close(); }

private:
    std::function<void(bool, const std::string &, bool)> m_answer;
    // Only the accept button sets this, so any other way of closing the window counts as a
    // refusal.
    bool m_accepted = false;
    Gtk::Box m_box{Gtk::Orientation::VERTICAL, 10};
    Gtk::Label m_text;
    Gtk::Entry m_field;
    Gtk::CheckButton m_stop{"_Stop this page's dialogs", true};
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button m_refuse, m_accept;
};

PageDialogs::PageDialogs(Gtk::Window &window, std::function<void(const std::string &)> notice,
                         std::function<void(std::function<void()>)> print)
    : m_window(window), m_notice(std::move(notice)), m_print(std::move(print))
{
}

PageDialogs::~PageDialogs()
{
    // The tokens must expire before the open prompt is closed. Its callback then still closes and
    // releases the engine's dialog, but skips finished(), which would use members of an object
    // being destroyed.
    m_life.End();
    if (m_open)
        m_open->Refuse(); // answered while the window is still there to take no answer
}

bool PageDialogs::repeated() const
{
    // Zero means that nothing has ended yet. With an end at 10,000,000 us, a request at 14,000,000
    // is a repeat and one at 15,000,000 is not.
    return m_lastEndUs > 0 && g_get_monotonic_time() - m_lastEndUs < RepeatUs;
}

void PageDialogs::finished(bool stop)
{
    // The prompt is on its way out once it has answered, so the pointer is dropped here and the
    // next request can open a new one.
    m_open = nullptr;
    m_lastEndUs = g_get_monotonic_time();
    if (stop) {
        m_stopped = true;
        m_notice("This page's dialogs are stopped until you go to another page.");
    }
}

void PageDialogs::refused(const char *one, const char *many)
{
    ++m_refused;
    // The count runs on until UserNavigates() clears it: the first refused dialog gives "1 dialog
    // of this page was refused.", the second "2 dialogs of this page were refused."
    m_notice(m_refused == 1 ? std::string("1 ") + one + " of this page was refused."
                            : std::to_string(m_refused) + " " + many + " of this page were refused.");
}

void PageDialogs::Show(WebKitScriptDialog *dialog, const std::string &origin)
{
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    if (m_stopped || m_open) {
        // No more of this page's dialogs, or one already asks: no, and leaving is let go. The
        // answer waits a moment, so that a page asking in a loop cannot keep the window from
        // drawing and from its own work.
        if (leaving)
            webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        else if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
            webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        // The reference keeps the dialog alive until the timer has closed it. The timer captures
        // the dialog alone, so it works even if this object is gone by then.
        webkit_script_dialog_ref(dialog);
        Glib::signal_timeout().connect_once([dialog] {
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        }, RefusedAnswerMs);
        refused("dialog", "dialogs");
        return;
    }
    // Held while the user decides; the answer callback below releases it.
    webkit_script_dialog_ref(dialog);
    const std::string message = leaving ? "This page asks whether you want to leave it. What you entered on it may be lost."
                                        : webkit_script_dialog_get_message(dialog);
    // The default text may be asked only of a prompt dialog, so the type is checked first.
    const std::string field = type == WEBKIT_SCRIPT_DIALOG_PROMPT ? webkit_script_dialog_prompt_get_default_text(dialog) : "";
    const char *accept = leaving ? "_Leave Page" : "_OK";
    const char *refuse = leaving ? "_Stay on Page" : type == WEBKIT_SCRIPT_DIALOG_ALERT ? nullptr : "_Cancel";
    std::weak_ptr<char> alive = m_life.Token();
    // The question before leaving never carries the offer to stop, however soon it follows another
    // dialog.
    m_open = new Prompt(m_window, speaker(origin) + " says", message, repeated() && !leaving, accept, refuse,
                        type == WEBKIT_SCRIPT_DIALOG_PROMPT ? &field : nullptr,
                        [this, alive, dialog, type](bool accepted, const std::string &text, bool stop) {
                            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
                                webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
                            else if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && accepted)
                                webkit_script_dialog_prompt_set_text(dialog, text.c_str());
                            // Closing lets the script go on with the answer, so the result has to
                            // be set before it. Both calls come ahead of the check on alive, since
                            // the engine's dialog must be settled even when this object has gone.
                            webkit_script_dialog_close(dialog);
                            webkit_script_dialog_unref(dialog);
                            if (!alive.expired())
                                finished(stop);
                        });
    m_open->Open(type == WEBKIT_SCRIPT_DIALOG_PROMPT);
}

void PageDialogs::Print(const std::string &origin)
{
    if (m_stopped || m_printing || m_open) {
        refused("request to print", "requests to print");
        return;
    }
    std::weak_ptr<char> alive = m_life.Token();
    const auto printNow = [this, alive] {
        // Set before m_print is called: if the print dialog closed within that call, setting it
        // afterwards would leave it true and refuse every later request.
        m_printing = true;
        m_print([this, alive] {
            if (alive.expired())
                return;
            m_printing = false;
            // The end of printing counts like the end of a dialog, so another request within
            // RepeatUs asks the user first.
            m_lastEndUs = g_get_monotonic_time();
        });
    };
    if (!repeated()) {
        printNow();
        return;
    }
    // Asked again so soon: the user says whether the page may go on.
    m_open = new Prompt(m_window, speaker(origin) + " says", speaker(origin) + " wants to print this page again.", true,
                        "_Print...", "_Cancel", nullptr, [this, alive, printNow](bool accepted, const std::string &, bool stop) {
                            if (alive.expired())
                                return;
                            finished(stop);
                            // A ticked stop box outweighs the print button: nothing is printed
                            // then.
                            if (accepted && !stop)
                                printNow();
                        });
    m_open->Open(false);
}

void PageDialogs::UserNavigates()
{
    m_stopped = false;
    m_refused = 0;
    if (m_open)
        m_open->Refuse();
}
