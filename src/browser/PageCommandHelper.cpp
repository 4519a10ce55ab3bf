/*
 * Shows the Internet Options window for a browser window and opens a page's source as a text file.
 * The options window is filled from State() and writes back on OK, first to the ini file and then
 * to State(). Deleting cookies and reading the page's source are asynchronous: the first has to
 * cope with its dialog having gone before the answer, the second needs nothing of the helper once
 * started.
 */
#include "PageCommandHelper.h"

#include "web/HelpWindow.h"
#include "core/desktop/AppPath.h"
#include "ClearDataDialog.h"
#include "core/settings/IniFile.h"
#include "ui/MessageBox.h"
#include "core/text/TypedAddress.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// The settings take effect on OK alone, whereas the delete button acts at once and Cancel does not
// undo it.
class InternetOptions : public Gtk::Window {
public:
    InternetOptions(Gtk::Window &parent, WebKitWebView *view)
    {
        set_name("internetOptions");
        set_title("Internet Options");
        set_modal(true);
        set_transient_for(parent);
        set_hide_on_close(true);
        m_box.set_margin(12);
        m_homeLabel.set_xalign(0);
        m_homeLabel.set_mnemonic_widget(m_home);
        m_home.set_text(::State().HomePage);
        m_home.set_placeholder_text("The program's start page");
        m_home.set_width_chars(40);
        m_box.append(m_homeLabel);
        m_box.append(m_home);
        m_searchLabel.set_xalign(0);
        m_searchLabel.set_mnemonic_widget(m_search);
        m_search.set_text(::State().SearchAddress);
        m_search.set_placeholder_text("Empty: words are never searched for");
        m_search.set_activates_default(true);
        m_searchNote.set_xalign(0);
        m_box.append(m_searchLabel);
        m_box.append(m_search);
        m_box.append(m_searchNote);
        m_restore.set_active(::State().RestoreWindows);
        m_box.append(m_restore);
        m_saveAll.set_active(::State().SaveWithoutAsking);
        m_box.append(m_saveAll);
        m_box.append(m_clear);
        m_box.append(m_clearMore);
        m_done.set_xalign(0);
        m_box.append(m_done);
        m_buttons.set_halign(Gtk::Align::END);
        m_buttons.append(m_ok);
        m_buttons.append(m_cancel);
        m_box.append(m_buttons);
        set_child(m_box);
        set_default_widget(m_ok);
        m_home.set_activates_default(true);
        // The data deleted is that of the session this view belongs to, not necessarily that of
        // other windows.
        WebKitNetworkSession *session = webkit_web_view_get_network_session(view);
        m_clear.signal_clicked().connect([this, session] {
            // The time span of 0 passed below means data of whatever age. The button stays off
            // until the answer comes, so a second deletion cannot be started over the first.
            WebKitWebsiteDataManager *data = webkit_network_session_get_website_data_manager(session);
            m_clear.set_sensitive(false);
            // The answer may come after the dialog has gone.
            webkit_website_data_manager_clear(
                data, WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_ALL), 0, nullptr,
                [](GObject *source, GAsyncResult *result, gpointer token) {
                    // The token is a heap copy of the shared pointer, freed here whether or not
                    // the dialog still exists.
                    std::unique_ptr<std::shared_ptr<InternetOptions *>> self(static_cast<std::shared_ptr<InternetOptions *> *>(token));
                    const bool ok = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
                    // The slot holds null once the dialog has been destroyed; then the result is
                    // dropped.
                    if (InternetOptions *dialog = **self) {
                        dialog->m_done.set_text(ok ? "Cookies and cached pages were deleted." : "The browsing data could not be deleted.");
                        dialog->m_clear.set_sensitive(true);
                    }
                },
                new std::shared_ptr<InternetOptions *>(m_self));
        });
        // The next dialog is opened over the browser window, not over this one, which is on its
        // way out.
        m_clearMore.signal_clicked().connect([this, &parent] {
            close();
            ShowClearBrowsingData(parent);
        });
        m_ok.signal_clicked().connect([this] {
            const std::string home = text::Trimmed(m_home.get_text().raw());
            // The file is loaded before values are set, so the save starts from what it already
            // holds.
            IniFile file(InternetOptionsPath());
            file.load();
            const std::string search = text::Trimmed(m_search.get_text().raw());
            // Tries the template out with the word "x": if no address comes of it, the template is
            // refused. An empty template is allowed and turns searching off. This check has to
            // stay ahead of the setValue calls, so that a refusal leaves the file and State()
            // untouched and the dialog open.
            if (!search.empty() && !SearchAddressFor("x", search)) {
                m_searchNote.set_text("The search address must be an http or https address with %s where the words go.");
                m_search.grab_focus();
                return;
            }
            file.setValue("General", "HomePage", home);
            file.setValue("General", "SearchAddress", search);
            file.setValue("General", "RestoreWindows", m_restore.get_active() ? "1" : "0");
            file.setValue("General", "SaveWithoutAsking", m_saveAll.get_active() ? "1" : "0");
            // State() follows only after the file was written, so this run and the next start go
            // by the same settings.
            if (file.save()) {
                ::State().HomePage = home;
                ::State().SearchAddress = search;
                ::State().RestoreWindows = m_restore.get_active();
                ::State().SaveWithoutAsking = m_saveAll.get_active();
            }
            close();
        });
        m_cancel.signal_clicked().connect([this] { close(); });
        CloseOnEscape(*this);
        AddHelpKey(*this, [] { return std::string("internet-options.html"); });
        DeleteWhenHidden(*this);
    }
    // Tells a deletion still under way that there is no dialog left to report to.
    ~InternetOptions() override { *m_self = nullptr; }

private:
    // A slot holding the dialog's address, shared with a running deletion. It outlives the dialog
    // for as long as the answer is awaited.
    std::shared_ptr<InternetOptions *> m_self = std::make_shared<InternetOptions *>(this);
    Gtk::Box m_box{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label m_homeLabel{"_Home page:", true};
    Gtk::Entry m_home;
    Gtk::Label m_searchLabel{"_Search address for words typed in the address bar (%s stands for the words):", true};
    Gtk::Entry m_search;
    // Empty until a search address is refused.
    Gtk::Label m_searchNote;
    Gtk::CheckButton m_restore{"_Open the windows from last time when the program starts", true};
    Gtk::CheckButton m_saveAll{"Save every download in the download _folder without asking", true};
    Gtk::Button m_clear{"Delete _Cookies and Cached Pages", true};
    Gtk::Button m_clearMore{"Clear _Browsing Data...", true};
    Gtk::Label m_done;
    Gtk::Box m_buttons{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Button m_ok{"OK"};
    Gtk::Button m_cancel{"Cancel"};
};
}

// The dialog is not kept here: it deletes itself when hidden.
void PageCommandHelper::ShowInternetOptions()
{
    (new InternetOptions(m_window, m_view))->present();
}

// Returns before the source is there. The callback gets no pointer to this helper or its window,
// so either may be gone by the time it runs.
void PageCommandHelper::ShowPageSource()
{
    // There is no main resource until something has been loaded.
    WebKitWebResource *resource = webkit_web_view_get_main_resource(m_view);
    if (!resource)
        return;
    webkit_web_resource_get_data(
        resource, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer) {
            gsize length = 0;
            guchar *bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, nullptr);
            if (!bytes)
                return;
            // A text file, so the desktop hands it to its text editor rather than a browser.
            const std::string folder = CacheHome() + "/kestrova-vantorell/source";
            // The folder and the file are for the user alone (0700 and 0600), since a page's
            // source can hold private content.
            MakePath(folder, 0700);
            // The six X are replaced in place, so path holds the real name afterwards, such as
            // page-K3J9QA.txt. The ending is kept, and it is what leads the desktop to a text
            // editor.
            std::string path = folder + "/page-XXXXXX.txt";
            const int fd = g_mkstemp_full(path.data(), O_WRONLY | O_CLOEXEC, 0600);
            // The descriptor served to claim an unused name; the content is written by path.
            // WriteWholeFile returns a failure, so an empty result means success, and the editor
            // is started only then.
            if (fd >= 0) {
                ::close(fd);
                if (!WriteWholeFile(path, std::string(reinterpret_cast<const char *>(bytes), length), 0600)) {
                    gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
                    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
                    g_free(uri);
                }
            }
            // The bytes belong to this callback, and are freed whether or not the file could be
            // written.
            g_free(bytes);
        },
        nullptr);
}
