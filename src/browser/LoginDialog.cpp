/*
 * Asks for the user name and password that a site or proxy wants and answers the engine's
 * authentication request with them. AskLogin creates a dialog that manages its own life and goes
 * once its window is hidden. Logging in, closing the window and a cancellation by the engine all
 * meet at m_answered, which keeps the request from being answered twice. Names typed in earlier
 * dialogs are remembered for the run and fill in later ones. The box for remembering a login
 * depends on WatchSecretStore having been called and having seen a running store.
 */
#include "LoginDialog.h"

#include "ui/MessageBox.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <map>

namespace {
// The user name last typed for each site and realm, this run: a second try keeps it.
std::map<std::string, std::string> &lastUserNames()
{
    static std::map<std::string, std::string> names;
    return names;
}

// Host, port and realm together make the key, so two realms on one host keep separate names. Host
// intranet, port 8080 and realm Staff give "intranet:8080", a newline, then "Staff"; a null host
// or realm counts as empty.
std::string siteKey(WebKitAuthenticationRequest *request)
{
    const char *host = webkit_authentication_request_get_host(request);
    const char *realm = webkit_authentication_request_get_realm(request);
    return std::string(host ? host : "") + ":" + std::to_string(webkit_authentication_request_get_port(request)) + "\n"
        + (realm ? realm : "");
}

class LoginDialog : public Gtk::Window {
public:
    LoginDialog(Gtk::Window &parent, WebKitAuthenticationRequest *request, bool privateWindow)
        : m_held(GObjectRef<WebKitAuthenticationRequest>::share(request)), m_request(request), m_private(privateWindow)
    {
        set_title("Log In");
        set_modal(true);
        set_resizable(false);
        set_transient_for(parent);
        // With this, close() hides the window instead of destroying it, and the hook given to
        // DeleteWhenHidden below takes over from there.
        set_hide_on_close(true);

        const char *host = webkit_authentication_request_get_host(request);
        const char *realm = webkit_authentication_request_get_realm(request);
        const bool proxy = webkit_authentication_request_is_for_proxy(request);
        // The site's words are shown as plain text, never as markup.
        std::string text = std::string(proxy ? "The proxy " : "The site ") + (host ? host : "") + ":"
            + std::to_string(webkit_authentication_request_get_port(request)) + " asks for a user name and password.";
        if (realm && *realm)
            text += "\nThe site says: \u201c" + std::string(realm) + "\u201d";
        if (WebKitSecurityOrigin *origin = webkit_authentication_request_get_security_origin(request)) {
            const char *scheme = webkit_security_origin_get_protocol(origin);
            // The warning is left out for a proxy, and also when the engine gives no origin or
            // scheme to judge by.
            if (!proxy && scheme && g_strcmp0(scheme, "https") != 0)
                text += "\nThe connection is not encrypted: others may see what you type.";
            webkit_security_origin_unref(origin);
        }
        m_message.set_text(text);
        m_message.set_wrap(true);
        m_message.set_max_width_chars(60);
        m_message.set_xalign(0);
        // m_retry stays empty on a first attempt, and the layout below adds the label only when it
        // has text.
        if (webkit_authentication_request_is_retry(request)) {
            m_retry.set_text("The user name or password was not accepted. Please try again.");
            m_retry.set_xalign(0);
            m_retry.set_name("loginRetry");
        }
        m_user.set_activates_default(true);
        m_password.set_visibility(false);
        m_password.set_activates_default(true);
        m_password.set_input_purpose(Gtk::InputPurpose::PASSWORD);
        // The proposed credential is a copy this code must free. The entries take their own copies
        // of the strings, so freeing it afterwards is fine.
        if (WebKitCredential *known = webkit_authentication_request_get_proposed_credential(request)) {
            if (const char *user = webkit_credential_get_username(known))
                m_user.set_text(user);
            // After a refusal the stored password is not filled in again, since it may be the one
            // just rejected; the user name is still offered.
            if (!webkit_authentication_request_is_retry(request) && webkit_credential_has_password(known))
                m_password.set_text(webkit_credential_get_password(known));
            webkit_credential_free(known);
        }
        const auto typed = lastUserNames().find(siteKey(request));
        // A name proposed by the engine wins; the one typed earlier in this run only fills an
        // empty field.
        if (m_user.get_text().empty() && typed != lastUserNames().end())
            m_user.set_text(typed->second);
        auto *userLabel = Gtk::make_managed<Gtk::Label>("_User name:", true);
        userLabel->set_mnemonic_widget(m_user);
        userLabel->set_xalign(0);
        auto *passwordLabel = Gtk::make_managed<Gtk::Label>("_Password:", true);
        passwordLabel->set_mnemonic_widget(m_password);
        passwordLabel->set_xalign(0);
        m_user.set_hexpand(true);

        auto *content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
        content->set_margin(16);
        content->append(m_message);
        if (!m_retry.get_text().empty())
            content->append(m_retry);
        auto *grid = Gtk::make_managed<Gtk::Grid>();
        grid->set_row_spacing(6);
        grid->set_column_spacing(8);
        grid->attach(*userLabel, 0, 0);
        grid->attach(m_user, 1, 0);
        grid->attach(*passwordLabel, 0, 1);
        grid->attach(m_password, 1, 1);
        content->append(*grid);
        // Kept in the desktop's secret store only where the engine can store it there.
        m_remember.set_label("_Remember this login");
        m_remember.set_use_underline(true);
        // Decided once, when the dialog is built: a secret store that appears later does not bring
        // the box into an open dialog.
        m_remember.set_visible(!privateWindow && webkit_authentication_request_can_save_credentials(request) && SecretStoreAnswers());
        content->append(m_remember);
        auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        buttons->set_halign(Gtk::Align::END);
        auto *cancel = Gtk::make_managed<Gtk::Button>("_Cancel", true);
        auto *logIn = Gtk::make_managed<Gtk::Button>("_Log In", true);
        buttons->append(*cancel);
        buttons->append(*logIn);
        content->append(*buttons);
        set_child(*content);
        // Both entries activate the default widget, so Enter in either one acts as a click on Log
        // In.
        set_default_widget(*logIn);

        logIn->signal_clicked().connect([this] { answer(true); });
        // Cancel only closes the window; the refusal itself is sent by the hook below, as for any
        // other way of closing.
        cancel->signal_clicked().connect([this] { close(); });
        CloseOnEscape(*this);
        // Closed in any other way, the request goes on without a login.
        DeleteWhenHidden(*this, [this] {
            answer(false);
        });
        // The load it belongs to was stopped or replaced: nothing is left to answer.
        m_cancelled = g_signal_connect(m_request, "cancelled", G_CALLBACK(+[](WebKitAuthenticationRequest *, gpointer self) {
                                           auto *dialog = static_cast<LoginDialog *>(self);
                                           // Set before close(), so that the answer(false) that
                                           // follows the hiding returns early and leaves the
                                           // cancelled request alone.
                                           dialog->m_answered = true;
                                           dialog->close();
                                       }), this);
        present();
        (m_user.get_text().empty() ? m_user : m_password).grab_focus();
    }
    ~LoginDialog() override
    {
        // The request can outlive the dialog, and its signal would then reach a deleted object.
        // m_held still keeps the request alive here, because members are destroyed after this
        // body.
        g_signal_handler_disconnect(m_request, m_cancelled);
    }

private:
    // Sends the one answer the request gets; later calls do nothing. A null credential means going
    // on without a login. That branch does not call close(), because it is reached from the hook
    // that runs when the window is already hidden.
    void answer(bool logIn)
    {
        if (m_answered)
            return;
        // Set before the engine is called and before close() below, which leads back here with
        // false and must find the request already answered.
        m_answered = true;
        if (!logIn) {
            webkit_authentication_request_authenticate(m_request, nullptr);
            return;
        }
        // A hidden box never counts as ticked, so without a usable store the credential lasts for
        // the session only.
        const bool remember = m_remember.get_visible() && m_remember.get_active();
        // A name typed in a private window is not added to the map.
        if (!m_private)
            lastUserNames()[siteKey(m_request)] = m_user.get_text();
        WebKitCredential *credential = webkit_credential_new(m_user.get_text().c_str(), m_password.get_text().c_str(),
            remember ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(m_request, credential);
        webkit_credential_free(credential);
        m_password.set_text(""); // not kept in the window longer than needed
        close();
    }

    GObjectRef<WebKitAuthenticationRequest> m_held; // until the dialog goes
    // The same object as m_held, as a plain pointer for the C calls.
    WebKitAuthenticationRequest *m_request;
    bool m_private;
    gulong m_cancelled = 0;
    bool m_answered = false;
    Gtk::Label m_message, m_retry;
    Gtk::Entry m_user, m_password;
    Gtk::CheckButton m_remember;
};
}

namespace {
// False until the bus reports an owner for the store's name, and false again when that owner goes.
// The function-local static is shared by the watcher's callbacks and SecretStoreAnswers.
bool &secretStoreAnswers()
{
    static bool answers = false;
    return answers;
}
}

// Call this early: the callbacks arrive through the main loop, so the first answer is not known
// when this returns. Further calls do nothing, and the watch is never removed.
void WatchSecretStore()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    // Only a store that runs counts: one the bus could start might never open.
    g_bus_watch_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.secrets", G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection *, const gchar *, const gchar *, gpointer) { secretStoreAnswers() = true; },
        [](GDBusConnection *, const gchar *, gpointer) { secretStoreAnswers() = false; }, nullptr, nullptr);
}

bool SecretStoreAnswers()
{
    return secretStoreAnswers();
}

// Returns how many entries were dropped, counted before the clearing. Entries are per site and
// realm, so two names typed in turn for the same realm count as one.
size_t ForgetLoginNames()
{
    const size_t had = lastUserNames().size();
    lastUserNames().clear();
    return had;
}

// Returns at once, without waiting for the user. The request must not be null, as the constructor
// reads from it right away; the dialog takes its own reference, so the caller need not keep one.
void AskLogin(Gtk::Window &parent, WebKitAuthenticationRequest *request, bool privateWindow)
{
    new LoginDialog(parent, request, privateWindow);
}
