/*
 * Asks which browsing data to delete and over what time, deletes it, and tells what went and what
 * did not. After the confirming question, clear() has HistoryService read the visited hosts and,
 * if asked, forget the history; the answer goes to clearTheRest(), which does permissions and
 * login names at once and starts the engine's asynchronous calls for cookies and cache. These
 * parts share one Job, which gathers the outcomes and counts what is still under way. The last
 * part to end shows the message and closes the dialog.
 */
#include "ClearDataDialog.h"

#include "core/history/History.h"
#include "core/history/HistoryService.h"
#include "web/HtmlView.h"
#include "LoginDialog.h"
#include "ui/MessageBox.h"
#include "core/settings/SitePermissions.h"
#include "ui/Lifetime.h"

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/stringlist.h>
#include <memory>

namespace {
// One choice of the time list. The seconds are 64-bit because they are multiplied up to
// microseconds: an hour is 3,600,000,000 of them, more than 32 bits hold.
struct Range {
    const char *caption; // in the list
    const char *words;   // in a sentence
    int64_t seconds;     // 0: all time
};
// The order is that of the list shown, so the selected position is also the index here: position 1
// is the last day. All time needs no words, because both places that build a sentence test for
// zero seconds first.
const Range ranges[] = {{"Last hour", "the last hour", 3600}, {"Last day", "the last day", 86400}, {"All time", "", 0}};

// Created with new and kept by no one: closing hides it, and DeleteWhenHidden takes it from there.
// A clearing under way may outlast it, so the callbacks of that work reach the dialog through
// guards and tokens.
class ClearDataDialog : public Gtk::Window {
public:
    explicit ClearDataDialog(Gtk::Window &parent) : m_parent(parent)
    {
        set_name("clearBrowsingData");
        set_title("Clear Browsing Data");
        set_modal(true);
        set_transient_for(parent);
        set_resizable(false);
        set_hide_on_close(true);
        auto *box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
        box->set_margin(14);
        auto *rangeRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        auto *rangeLabel = Gtk::make_managed<Gtk::Label>("_Time range:", true);
        auto names = Gtk::StringList::create({});
        for (const Range &r : ranges)
            names->append(r.caption);
        m_range.set_model(names);
        m_range.set_selected(0);
        rangeLabel->set_mnemonic_widget(m_range);
        gtk_accessible_update_property(GTK_ACCESSIBLE(m_range.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Time range", -1);
        rangeRow->append(*rangeLabel);
        rangeRow->append(m_range);
        box->append(*rangeRow);
        for (Gtk::CheckButton *check : {&m_history, &m_cookies, &m_cache, &m_permissions, &m_logins}) {
            check->set_use_underline(true);
            box->append(*check);
        }
        m_history.set_active(true);
        m_cookies.set_active(true);
        m_cache.set_active(true);
        auto *note = Gtk::make_managed<Gtk::Label>("Over the last hour or day, the cookies and site data of the sites you "
                                                   "visited in that time are deleted. Site permissions and login names are "
                                                   "deleted whatever the time range. Logins you chose to remember are kept "
                                                   "in your desktop's password store and are deleted there.");
        note->set_wrap(true);
        note->set_max_width_chars(52);
        note->set_xalign(0);
        note->add_css_class("dim-label");
        box->append(*note);
        auto *buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        buttons->set_halign(Gtk::Align::END);
        auto *cancel = Gtk::make_managed<Gtk::Button>("_Cancel", true);
        buttons->append(*cancel);
        buttons->append(m_clear);
        box->append(*buttons);
        set_child(*box);
        set_default_widget(m_clear);
        m_clear.set_use_underline(true);
        m_clear.signal_clicked().connect([this] { confirm(); });
        cancel->signal_clicked().connect([this] { close(); });
        for (Gtk::CheckButton *check : {&m_history, &m_cookies, &m_cache, &m_permissions, &m_logins})
            check->signal_toggled().connect([this] { m_clear.set_sensitive(anything()); });
        CloseOnEscape(*this);
        DeleteWhenHidden(*this);
        GuardOf(parent).OnEnd(GuardOf(*this).Guard([this] { close(); })); // the dialog goes with its window
        present();
        m_clear.grab_focus(); // Enter clears (after asking); the time range is a Tab away
    }

private:
    bool anything() const
    {
        return m_history.get_active() || m_cookies.get_active() || m_cache.get_active() || m_permissions.get_active()
            || m_logins.get_active();
    }

    // With nothing selected GTK gives GTK_INVALID_LIST_POSITION, a very large number; the limit of
    // 2 keeps the lookup inside the array. The reference is to a constant array, so it stays valid
    // after the call.
    const Range &range() const { return ranges[std::min<guint>(m_range.get_selected(), G_N_ELEMENTS(ranges) - 1)]; }

    void confirm()
    {
        if (!anything())
            return;
        const std::string asked = range().seconds ? "Delete the chosen browsing data from " + std::string(range().words) + "?"
                                                  : std::string("Delete all of the chosen browsing data?");
        auto *question = new Gtk::MessageDialog(*this, asked,
                                                false, Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE, true);
        question->set_title("Clear Browsing Data");
        question->set_secondary_text("This cannot be undone.");
        question->add_button("_Cancel", Gtk::ResponseType::CANCEL);
        question->add_button("_Delete", Gtk::ResponseType::ACCEPT);
        question->set_default_response(Gtk::ResponseType::CANCEL); // Enter alone deletes nothing
        question->signal_response().connect([this, question](int response) {
            question->hide();
            Glib::signal_idle().connect_once([question] { delete question; }); // after its signal
            if (response == Gtk::ResponseType::ACCEPT)
                clear();
        });
        question->present();
    }

    // What the history says and loses, from its own thread.
    struct HistoryPart {
        std::vector<std::string> hosts; // the sites visited in the time range
        int64_t pages = 0;              // pages forgotten, -1 when it failed
        std::string error;
    };

    void clear()
    {
        const Range &chosen = range();
        // Reckoned in microseconds: for the last hour this is Now() less 3,600,000,000. Zero, for
        // all time, lies before any real visit.
        const int64_t since = chosen.seconds ? History::Now() - chosen.seconds * 1000000 : 0;
        const bool history = m_history.get_active();
        // Keeps the user from starting a second clearing or changing the choices while the history
        // answers, since clearTheRest() reads the range and the other boxes afresh. It is not
        // undone, as the dialog closes once the result is told.
        set_sensitive(false);
        // The engine keeps no time with a cookie: over a time range, the cookies and site
        // data of the sites visited in it go (read before the history goes).
        HistoryService::Stored().Ask<HistoryPart>(
            [since, history](History &h) {
                HistoryPart part;
                part.hosts = h.HostsSince(since);
                if (history) {
                    part.pages = h.ClearSince(since);
                    if (part.pages < 0)
                        part.error = h.error();
                }
                return part;
            },
            GuardOf(*this).Guard([this, history](HistoryPart part) { clearTheRest(history, part); }));
    }

    void clearTheRest(bool history, const HistoryPart &part)
    {
        const Range &chosen = range();
        auto job = std::make_shared<Job>();
        job->heading = chosen.seconds ? "Deleted from " + std::string(chosen.words) + ":" : "Deleted:";
        const std::vector<std::string> &hosts = part.hosts;
        if (history) {
            const int64_t pages = part.pages;
            if (pages < 0)
                job->failed.push_back("the history (" + part.error + ")");
            else
                job->done.push_back(pages == 1 ? "1 page of history" : std::to_string(pages) + " pages of history");
        }
        if (m_permissions.get_active()) {
            // Counted before clear(), which empties the list the number comes from.
            const size_t kept = SitePermissions::Stored().entries().size();
            if (SitePermissions::Stored().clear())
                job->done.push_back(std::to_string(kept) + (kept == 1 ? " remembered site permission" : " remembered site permissions"));
            else
                job->failed.push_back("the remembered site permissions");
        }
        if (m_logins.get_active()) {
            const size_t names = ForgetLoginNames();
            job->done.push_back(std::to_string(names) + (names == 1 ? " login name" : " login names"));
        }
        // Told over the window only while both it and this dialog are open.
        job->finished = [this, alive = GuardOf(*this).Token(), parentAlive = GuardOf(m_parent).Token(), job = job.get()] { // each call holds the job
            // The tokens are tested first, so neither window is touched once one of them has gone;
            // the deletions already started run on regardless. Otherwise the count falls by one,
            // and the report waits until it reaches 0.
            if (alive.expired() || parentAlive.expired() || --job->waiting > 0)
                return;
            std::string text = job->done.empty() ? std::string() : job->heading;
            for (const std::string &d : job->done)
                text += "\n\u2022 " + d;
            if (!job->failed.empty()) {
                text += std::string(text.empty() ? "" : "\n\n") + "Not deleted:";
                for (const std::string &f : job->failed)
                    text += "\n\u2022 " + f;
            }
            ShowMessage(&m_parent, text, "Clear Browsing Data");
            close();
        };
        WebKitWebsiteDataManager *data = webkit_network_session_get_website_data_manager(HtmlView::Session());
        if (m_cookies.get_active()) {
            ++job->waiting;
            if (chosen.seconds == 0)
                clearAll(data, SiteData, 0, job, "cookies and site data");
            else
                clearSites(data, hosts, job);
        }
        if (m_cache.get_active()) {
            ++job->waiting;
            clearAll(data, WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE, GTimeSpan(chosen.seconds) * G_TIME_SPAN_SECOND,
                     job, "cached images and files");
        }
        // One more is counted for the parts done above and taken off at once. With cookies and
        // cache both ticked the count is 3 here, falls to 2, and the two engine calls bring it to
        // 0. With neither ticked it goes from 1 to 0 and the report shows right away.
        ++job->waiting; // the parts done here
        job->finished();
    }

    // The state shared by the parts of one clearing. The lists fill as parts end, so the engine's
    // parts are reported in the order they finish.
    struct Job {
        std::string heading;
        std::vector<std::string> done, failed;
        int waiting = 0;
        std::function<void()> finished;
    };
    // The memory and disk caches are left out, as they have a box of their own. The DOM cache is
    // included: it holds what a site's scripts stored, not what the engine cached by itself.
    static constexpr int SiteData = WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_LOCAL_STORAGE | WEBKIT_WEBSITE_DATA_SESSION_STORAGE
        | WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE
        | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS | WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_ITP;
    // What an engine call carries through its C callback as a plain pointer. The callback first
    // puts it in a unique_ptr, so it is freed on every way out unless handed on, and until then it
    // keeps the job alive.
    struct Call {
        std::shared_ptr<Job> job;
        std::string what;
        std::vector<std::string> hosts;
    };

    // Takes over the error, which may be null, and frees it, so callers must not use it
    // afterwards. The outcome is recorded before finished() is called, because the last call
    // builds the message from the lists.
    static void told(Call &call, bool ok, GError *error)
    {
        if (ok)
            call.job->done.push_back(call.what);
        else
            call.job->failed.push_back(call.what + (error ? std::string(" (") + error->message + ")" : std::string()));
        g_clear_error(&error);
        call.job->finished();
    }

    static void clearAll(WebKitWebsiteDataManager *data, int types, GTimeSpan span, std::shared_ptr<Job> job, const std::string &what)
    {
        webkit_website_data_manager_clear(
            data, WebKitWebsiteDataTypes(types), span, nullptr,
            [](GObject *source, GAsyncResult *result, gpointer pointer) {
                std::unique_ptr<Call> call(static_cast<Call *>(pointer));
                GError *error = nullptr;
                const bool ok = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
                told(*call, ok, error);
            },
            new Call{std::move(job), what, {}});
    }

    // The data of the sites whose names the hosts are, or are under.
    static void clearSites(WebKitWebsiteDataManager *data, std::vector<std::string> hosts, std::shared_ptr<Job> job)
    {
        webkit_website_data_manager_fetch(
            data, WebKitWebsiteDataTypes(SiteData), nullptr,
            [](GObject *source, GAsyncResult *result, gpointer pointer) {
                std::unique_ptr<Call> call(static_cast<Call *>(pointer));
                auto *manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
                GError *error = nullptr;
                GList *all = webkit_website_data_manager_fetch_finish(manager, result, &error);
                if (error) {
                    told(*call, false, error);
                    return;
                }
                GList *chosen = nullptr;
                size_t sites = 0;
                for (GList *item = all; item; item = item->next) {
                    auto *site = static_cast<WebKitWebsiteData *>(item->data);
                    const std::string name = webkit_website_data_get_name(site) ? webkit_website_data_get_name(site) : "";
                    for (const std::string &host : call->hosts)
                        if (!name.empty() && (host == name || (host.size() > name.size() && host.compare(host.size() - name.size(), name.size(), name) == 0
                                                                && host[host.size() - name.size() - 1] == '.'))) {
                            // Leaving the loop at the first matching host counts a site once,
                            // however many of its hosts were visited, and keeps it from being
                            // listed twice.
                            chosen = g_list_prepend(chosen, site);
                            ++sites;
                            break;
                        }
                }
                call->what = "cookies and site data of " + std::to_string(sites) + (sites == 1 ? " site" : " sites");
                // No visited site holds data: this is told as a success with 0 sites, and the
                // engine is not asked to remove anything.
                if (!chosen) {
                    g_list_free_full(all, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
                    told(*call, true, nullptr);
                    return;
                }
                // The call passes by release() to the second callback, which frees it. The
                // unique_ptr here is empty from then on, so the call must not be used after this.
                webkit_website_data_manager_remove(
                    manager, WebKitWebsiteDataTypes(SiteData), chosen, nullptr,
                    [](GObject *source, GAsyncResult *result, gpointer pointer) {
                        std::unique_ptr<Call> call(static_cast<Call *>(pointer));
                        GError *error = nullptr;
                        const bool ok = webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
                        told(*call, ok, error);
                    },
                    call.release());
                // The chosen list borrows its entries from the fetched one: its links alone are
                // freed here, and the entries are released with the list that owns them.
                g_list_free(chosen);
                g_list_free_full(all, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
            },
            new Call{std::move(job), "cookies and site data", std::move(hosts)});
    }

    Gtk::Window &m_parent;
    Gtk::DropDown m_range;
    Gtk::CheckButton m_history{"Browsing _history"};
    Gtk::CheckButton m_cookies{"C_ookies and site data"};
    Gtk::CheckButton m_cache{"Cached _images and files"};
    Gtk::CheckButton m_permissions{"Remembered site _permissions"};
    Gtk::CheckButton m_logins{"_Login names typed this session"};
    Gtk::Button m_clear{"Clear _Now", true};
};
}

void ShowClearBrowsingData(Gtk::Window &parent)
{
    new ClearDataDialog(parent);
}
