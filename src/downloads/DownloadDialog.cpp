/*
 * Takes one download from the question to a file in its place, with m_stage deciding which buttons
 * show and which late callbacks still count. Each answer ends in begin(), which starts a
 * half-second ticker and passes the address to a Transfer, once the page's cookies are in, or to
 * the WebKit download held in the offer. Both routes report to showDone() or showFailure(), and
 * received() and total() spare the progress display from knowing which one runs. Closing,
 * destruction and program end meet in cancelAll(), which therefore has to bear repeated calls.
 */
#include "DownloadDialog.h"

#include "web/HelpWindow.h"
#include "core/downloads/DownloadName.h"
#include "ui/MessageBox.h"
#include "core/downloads/PartialFiles.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "core/text/Text.h"
#include "ui/Lifetime.h"
#include "ui/SoundCues.h"

#include <cstdio>
#include <filesystem>
#include <giomm/file.h>
#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <glibmm/spawn.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <set>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {
// Holds plain pointers and owns none of them: the constructor enters a dialog and the destructor
// takes it out, so a pointer found here is to a dialog that still exists.
std::set<DownloadDialog *> &openDialogs()
{
    static std::set<DownloadDialog *> all;
    return all;
}

std::string sizeText(int64_t bytes)
{
    // A negative count stands for a length nobody announced; cast to unsigned it would show as an
    // enormous size.
    if (bytes < 0)
        return "unknown size";
    char *text = g_format_size(static_cast<guint64>(bytes));
    std::string out = text;
    g_free(text);
    return out;
}

// Seconds are dropped from an hour up, and a zero remainder below that: 120 gives "2 min", 150
// gives "2 min 30 s" and 3725 gives "1 h 2 min".
std::string durationText(int64_t seconds)
{
    if (seconds < 60)
        return std::to_string(seconds) + " s";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min" + (seconds % 60 ? " " + std::to_string(seconds % 60) + " s" : std::string());
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

std::string hostOf(const std::string &uri)
{
    // Text that does not parse as an address yields what stands before its first colon, or the
    // whole text when it has none.
    GUri *parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return uri.substr(0, uri.find(':'));
    // Addresses such as data: have no host, so their scheme is shown. The copy is made before the
    // unref, because both strings belong to the parsed address.
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : g_uri_get_scheme(parsed);
    g_uri_unref(parsed);
    return host;
}

// Where the Save dialog starts: the chosen folder; the user's download folder is made when
// a fresh account has none yet, and it stands in for a folder that has gone.
std::string saveFolder()
{
    // GLib returns null when no download folder is configured; "Downloads" in the home folder is
    // used then.
    const char *special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::string downloads = special ? special : std::string(g_get_home_dir()) + "/Downloads";
    std::string folder = ::State().DefaultSaveDirectory;
    std::error_code error;
    // The error_code forms do not throw, so a folder that cannot be examined counts as missing and
    // the next choice is tried.
    if (!folder.empty() && fs::is_directory(folder, error))
        return folder;
    fs::create_directories(downloads, error);
    return fs::is_directory(downloads, error) ? downloads : std::string(g_get_home_dir());
}

// A name in the folder that nothing has yet (nor a partial file): "name (2).zip" when
// "name.zip" is taken.
std::string freeName(const std::string &folder, const std::string &name)
{
    const std::string ending = FileEnding(name);
    const std::string stem = ending.empty() ? name : name.substr(0, name.size() - ending.size());
    std::string path = folder + "/" + name;
    std::error_code error;
    // Checking the partial name too keeps a second download of the same name away from one still
    // arriving. The ending is put back after the number, so a name without an ending, "data",
    // becomes "data (2)".
    for (int n = 2; fs::exists(path, error) || fs::exists(path + PartialEnding, error); ++n)
        path = folder + "/" + stem + " (" + std::to_string(n) + ")" + name.substr(stem.size());
    return path;
}

// The page's cookies for an address, as one Cookie header, from the view's own session.
void cookiesFor(WebKitNetworkSession *session, const std::string &uri, std::function<void(const std::string &)> done)
{
    // The answer comes after this function has returned, so the callback lives on the heap until
    // the lambda below takes it into a unique_ptr.
    auto *pending = new std::function<void(const std::string &)>(std::move(done));
    webkit_cookie_manager_get_cookies(
        webkit_network_session_get_cookie_manager(session), uri.c_str(), nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<std::function<void(const std::string &)>> done(static_cast<std::function<void(const std::string &)> *>(data));
            // A failed query gives a null list: the loop is skipped and done still runs, with an
            // empty header, so the download goes on without cookies.
            GList *cookies = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            std::string header;
            for (GList *c = cookies; c; c = c->next) {
                auto *cookie = static_cast<SoupCookie *>(c->data);
                if (!header.empty())
                    header += "; ";
                // Two cookies come out as "a=1; b=2", the form a Cookie header needs.
                header += std::string(soup_cookie_get_name(cookie)) + "=" + soup_cookie_get_value(cookie);
            }
            g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            (*done)(header);
        },
        pending);
}
}

// The caller must not delete the returned dialog: a shown one goes once it is hidden, a quiet one
// after it has finished.
DownloadDialog *DownloadDialog::Show(Gtk::Window *parent, DownloadOffer offer)
{
    auto *dialog = new DownloadDialog(parent, std::move(offer));
    // Only the user's own downloads: a page never drops a file into the folder by itself.
    if (!dialog->m_offer.pageStarted && SavesWithoutAsking(dialog->m_name)) {
        dialog->saveQuietly();
        return dialog;
    }
    dialog->present();
    dialog->cmdSave.grab_focus();
    return dialog;
}

DownloadDialog::DownloadDialog(Gtk::Window *parent, DownloadOffer offer)
    : m_offer(std::move(offer))
{
    openDialogs().insert(this);
    // Everything later built from the name, paths included, uses this result and not the offered
    // text. The address supplies a name only when none was offered.
    const DownloadName safe = SafeFileName(m_offer.offeredName.empty() ? NameFromAddress(m_offer.uri) : m_offer.offeredName);
    m_name = safe.name;
    set_name("downloadDialog");
    set_title("File Download");
    if (parent)
        set_transient_for(*parent);
    set_resizable(false);
    // Closing merely hides the window, so the object outlives the close request and
    // DeleteWhenHidden() below can deal with it.
    set_hide_on_close(true);

    lblFile.set_text("File: " + m_name + "\nFrom: " + hostOf(m_offer.uri)
                     + (m_offer.size >= 0 ? "\nSize: " + sizeText(m_offer.size) : std::string()));
    lblFile.set_xalign(0);
    lblFile.set_selectable(false);
    lblNote.set_text(safe.message);
    lblNote.set_visible(!safe.message.empty());
    lblQuestion.set_text("What would you like to do with this file?");
    for (Gtk::Label *label : {&lblNote, &lblQuestion, &lblSize, &lblSpeed, &lblStatus}) {
        label->set_xalign(0);
        label->set_wrap(true);
        label->set_max_width_chars(60);
    }
    lblStatus.set_name("lblStatus");
    // Shown while it says something: an empty line is nothing a screen reader should reach.
    lblStatus.set_visible(false);
    // Following the label's own change signal means that code elsewhere only sets the text and
    // never has to touch the visibility.
    lblStatus.property_label().signal_changed().connect([this] { lblStatus.set_visible(!lblStatus.get_text().empty()); });
    PlainAccessibleNames({&cmdOpen, &cmdSave, &cmdPause, &cmdRetry, &cmdOpenFolder, &cmdCancel});
    progress.set_visible(false);
    lblSize.set_visible(false);
    lblSpeed.set_visible(false);
    // The two boxes exclude each other: one silences a page that started the download itself, the
    // other belongs to the user's own downloads and needs an ending, since the ending is what gets
    // remembered.
    chkSilence.set_visible(m_offer.pageStarted && m_offer.doNotAskAgain);
    chkAlways.set_visible(!m_offer.pageStarted && !FileEnding(m_name).empty());
    m_content.set_margin(16);
    for (Gtk::Widget *w : std::initializer_list<Gtk::Widget *>{&lblFile, &lblNote, &lblQuestion, &chkSilence, &chkAlways, &progress, &lblSize, &lblSpeed, &lblStatus})
        m_content.append(*w);
    m_buttons.set_halign(Gtk::Align::END);
    for (Gtk::Button *b : {&cmdOpen, &cmdSave, &cmdPause, &cmdRetry, &cmdOpenFolder, &cmdCancel})
        m_buttons.append(*b);
    m_content.append(m_buttons);
    set_child(m_content);
    set_default_widget(cmdSave);
    // The stage is already Asking; the call is made for its side effect of showing just the
    // buttons that belong to the question.
    setStage(Stage::Asking);

    // The button has two jobs: during the question it is the answer Open, and after a save it
    // launches the saved file.
    cmdOpen.signal_clicked().connect([this] {
        if (m_stage == Stage::Asking)
            answerOpen();
        else if (m_stage == Stage::Done && !m_target.empty())
            g_app_info_launch_default_for_uri(Glib::filename_to_uri(m_target).c_str(), nullptr, nullptr);
    });
    cmdSave.signal_clicked().connect([this] { answerSave(); });
    cmdPause.signal_clicked().connect([this] {
        // There is no transfer yet while the cookies are being collected, so a click in that time
        // does nothing.
        if (!m_transfer)
            return;
        if (m_transfer->state() == Transfer::State::Running) {
            m_transfer->Pause();
            lblStatus.set_text("Paused.");
        } else {
            lblStatus.set_text("");
            m_transfer->Start();
        }
        // Refreshes the button's Pause or Resume label at once instead of at the next tick.
        showProgress();
    });
    cmdRetry.signal_clicked().connect([this] {
        if (!m_transfer)
            return;
        // Retry is also offered during a stall, when the old attempt is still running; it is
        // halted before a new one starts.
        m_transfer->Pause();
        lblStatus.set_text(m_transfer->canContinue() ? "Trying again from where it stopped..." : "Trying again...");
        setStage(Stage::Fetching);
        m_transfer->Start();
    });
    cmdOpenFolder.signal_clicked().connect([this] { ShowInFolder(m_target); });
    cmdCancel.signal_clicked().connect([this] { close(); });
    CloseOnEscape(*this);
    AddHelpKey(*this, [] { return std::string("download-manager.html"); });
    // The last argument places this handler ahead of the default one, and returning false lets the
    // close carry on after the cancelling.
    signal_close_request().connect(
        [this] {
            cancelAll(); // the close box, Esc and Cancel all stop what is under way
            return false;
        },
        false);
    DeleteWhenHidden(*this);
}

void DownloadDialog::CancelAllOpen()
{
    // Iterates over a copy, so a dialog leaving the shared set during the loop cannot invalidate
    // the iterator.
    const std::set<DownloadDialog *> open = openDialogs();
    for (DownloadDialog *dialog : open)
        dialog->cancelAll();
}

DownloadDialog::~DownloadDialog()
{
    openDialogs().erase(this);
    // The ticker's lambda holds a bare this and must not fire once the object is gone.
    m_ticker.disconnect();
    // Covers a dialog destroyed without a close request; after a finished or already cancelled
    // download it returns at once.
    cancelAll();
    if (m_offer.engineDownload) // done: it tells nothing more, but nothing may reach us
        g_signal_handlers_disconnect_by_data(m_offer.engineDownload.get(), this);
}

void DownloadDialog::releaseQuestion()
{
    // The box counts only together with an answer: closing the window drops the gate token in
    // cancelAll() without calling doNotAskAgain.
    if (chkSilence.get_active() && m_offer.doNotAskAgain)
        m_offer.doNotAskAgain();
    m_offer.gateToken.reset();
}

void DownloadDialog::answerOpen()
{
    releaseQuestion();
    // Files handed to a program live in one folder, each in its own subfolder so that it
    // keeps its name; the folder is cleaned of entries older than a day at start.
    const std::string folder = OpenedFilesFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    std::string pattern = folder + "/XXXXXX";
    // mkdtemp creates the folder and writes its unique name over the six X in pattern's own
    // buffer, so pattern is the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        showFailure("The file could not be kept for opening: " + folder + " cannot be written.");
        return;
    }
    // From here on showDone() launches the file, and cancelAll() tries to remove the subfolder
    // just made.
    m_open = true;
    begin(pattern + "/" + m_name);
}

void DownloadDialog::saveQuietly()
{
    // Set before begin(), since the result handlers read it to choose between the status bar and
    // the window.
    m_quiet = true;
    releaseQuestion();
    begin(freeName(saveFolder(), m_name));
    if (m_offer.tell)
        m_offer.tell("Downloading " + m_name + " into " + saveFolder() + "...");
}

void DownloadDialog::answerSave()
{
    // A second activation while the chooser is open, or after the fetch has begun, must not start
    // another save.
    if (m_stage != Stage::Asking)
        return;
    releaseQuestion();
    if (chkAlways.get_visible() && chkAlways.get_active()) {
        // From now on files of this type go into the download folder with no question.
        ProgramState &state = ::State();
        // The types form one space-separated text. Trimming removes the leading space that appears
        // when the list was empty before.
        state.SaveWithoutAskingTypes = text::Trimmed(state.SaveWithoutAskingTypes + " " + FileEnding(m_name));
        SaveInternetOptions({{"SaveWithoutAskingTypes", state.SaveWithoutAskingTypes}});
        // No chooser opens on this path, but the window stays and shows progress, because m_quiet
        // is not set.
        begin(freeName(saveFolder(), m_name));
        return;
    }
    // Hides Open and Save while the chooser is up; Cancel remains.
    setStage(Stage::Choosing);
    auto chooser = Gtk::FileChooserNative::create("Save As", *this, Gtk::FileChooser::Action::SAVE, "_Save", "_Cancel");
    auto all = Gtk::FileFilter::create();
    all->set_name("All Files (*)");
    all->add_pattern("*");
    chooser->add_filter(all);
    chooser->set_current_folder(Gio::File::create_for_path(saveFolder()));
    chooser->set_current_name(m_name);
    chooser->set_modal(true);
    AskForFile(*this, chooser, [this](const Glib::RefPtr<Gio::File> &file) {
        // The path is also empty for a place that has no local path, and the file is written by
        // path. The close request then cancels whatever the offer still holds.
        if (!file || file->get_path().empty()) {
            close(); // no place chosen: nothing is fetched
            return;
        }
        begin(file->get_path());
    });
}

void DownloadDialog::begin(const std::string &target)
{
    m_target = target;
    // The stage has to change before anything starts, because the cookie answer and the engine's
    // finished handler ignore any stage but Fetching.
    setStage(Stage::Fetching);
    lblStatus.set_text("Starting...");
    // The timeout ends by itself when tick() returns false, which it does as soon as the stage is
    // no longer Fetching.
    m_ticker = Glib::signal_timeout().connect([this] { return tick(); }, 500);
    if (m_offer.engineDownload) {
        beginEngine(target);
        return;
    }
    if (!m_offer.session) {
        beginOwn(target, "");
        return;
    }
    // The cookies may arrive after the dialog is deleted. The token is tested first, as reading
    // m_stage would already touch the object; the stage test then covers a cancel made while
    // waiting.
    std::weak_ptr<char> alive = m_life.Token();
    cookiesFor(m_offer.session.get(), m_offer.uri, [this, alive, target](const std::string &cookies) {
        if (!alive.expired() && m_stage == Stage::Fetching)
            beginOwn(target, cookies);
    });
}

void DownloadDialog::beginOwn(const std::string &target, const std::string &cookies)
{
    m_transfer = std::make_unique<Transfer>(Transfer::Request{m_offer.uri, cookies, m_offer.userAgent, m_offer.referer}, target);
    // The handlers are connected before Start(), so that even an immediate result finds them.
    m_transfer->Finished.connect([this] { showDone(); });
    m_transfer->Failed.connect([this](const std::string &reason) { showFailure(reason); });
    // A stall is a notice, not a failure: the stage stays Fetching and the transfer may still
    // recover by itself, so Retry is added beside the other buttons.
    m_transfer->Stalled.connect([this] {
        lblStatus.set_text("No data has arrived for " + durationText(Transfer::StallNoticeMs / 1000)
                           + ". Wait, or Retry to fetch the file again from where it stopped.");
        cmdRetry.set_visible(true);
    });
    m_transfer->Start();
}

void DownloadDialog::beginEngine(const std::string &target)
{
    WebKitDownload *download = m_offer.engineDownload.get();
    // The data gathers under the partial name, and the target name appears only with the rename
    // after the last byte.
    m_enginePartial = target + PartialEnding;
    // A length of 0 is taken as unknown and becomes -1, which makes the bar pulse instead of
    // showing a fraction.
    if (WebKitURIResponse *response = webkit_download_get_response(download))
        m_engineTotal = webkit_uri_response_get_content_length(response) > 0 ? int64_t(webkit_uri_response_get_content_length(response)) : -1;
    // The signal gives the size of each piece, not a running sum, so the pieces are added up here.
    g_signal_connect(download, "received-data", G_CALLBACK(+[](WebKitDownload *, guint64 length, gpointer self) {
                         static_cast<DownloadDialog *>(self)->m_engineReceived += int64_t(length);
                     }), this);
    g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload *, GError *error, gpointer self) {
                         auto *dialog = static_cast<DownloadDialog *>(self);
                         // Our own cancel also arrives as a failure. cancelAll() sets the stage
                         // before cancelling, and that is how it is told apart here.
                         if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)
                             && dialog->m_stage == Stage::Cancelled)
                             return;
                         dialog->showFailure(std::string("The download stopped: ") + (error ? error->message : "unknown error") + ".");
                     }), this);
    g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload *download, gpointer self) {
                         auto *dialog = static_cast<DownloadDialog *>(self);
                         // WebKit emits "finished" after "failed" as well, so the signal alone
                         // does not prove that the file is complete.
                         if (dialog->m_stage != Stage::Fetching)
                             return; // failed or cancelled: told already
                         const char *written = webkit_download_get_destination(download);
                         const std::string from = written ? written : dialog->m_enginePartial;
                         // Both names lie in the same folder, so this is a plain rename that
                         // copies nothing and replaces a file already at the target.
                         if (::rename(from.c_str(), dialog->m_target.c_str()) != 0) {
                             dialog->showFailure("The file could not be put in its place: " + dialog->m_target);
                             return;
                         }
                         // Makes the closing line read the same size twice, even where the
                         // announced length was missing or different.
                         dialog->m_engineTotal = dialog->m_engineReceived;
                         dialog->showDone();
                     }), this);
    // Without this, a partial file left from an earlier attempt would make WebKit refuse the
    // destination.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, m_enginePartial.c_str());
    cmdPause.set_visible(false); // the engine cannot pause
}

int64_t DownloadDialog::received() const
{
    // Until a Transfer exists the engine's counters answer, so the wait for cookies shows 0 bytes
    // of an unknown size.
    return m_transfer ? m_transfer->received() : m_engineReceived;
}

int64_t DownloadDialog::total() const
{
    return m_transfer ? m_transfer->total() : m_engineTotal;
}

bool DownloadDialog::tick()
{
    showProgress();
    return m_stage == Stage::Fetching;
}

void DownloadDialog::showProgress()
{
    const int64_t got = received();
    const int64_t all = total();
    progress.set_visible(true);
    lblSize.set_visible(true);
    lblSpeed.set_visible(true);
    // More bytes than announced can arrive, hence the cap at 1.0; with no known total there is
    // nothing to divide by and the bar pulses.
    if (all > 0)
        progress.set_fraction(std::min(1.0, double(got) / double(all)));
    else
        progress.pulse();
    lblSize.set_text(sizeText(got) + " of " + sizeText(all));
    const bool paused = m_transfer && m_transfer->state() == Transfer::State::Paused;
    cmdPause.set_label(paused ? "_Resume" : "_Pause");
    // Dropping the samples keeps the length of a pause out of the speed: after resuming, the
    // measurement begins anew.
    if (paused || m_stage != Stage::Fetching) {
        lblSpeed.set_text("");
        m_samples.clear();
        return;
    }
    // Compares with the exact text set in begin(), so the two must be changed together. Other
    // messages, such as the stall notice, are left standing.
    if (lblStatus.get_text() == "Starting..." && got > 0)
        lblStatus.set_text("");
    // Speed over the last three seconds, and the time left at that speed.
    const int64_t now = g_get_monotonic_time() / 1000;
    m_samples.emplace_back(now, got);
    while (m_samples.size() > 1 && now - m_samples.front().first > 3000)
        m_samples.erase(m_samples.begin());
    // A speed needs two samples with time between them; this also rules out a division by zero
    // below.
    if (m_samples.size() < 2 || now == m_samples.front().first)
        return;
    // If 6,000,000 bytes came in over 3000 ms, this gives 2,000,000 a second, and 90,000,000 bytes
    // still to come read as "45 s left".
    const double perSecond = double(got - m_samples.front().second) * 1000.0 / double(now - m_samples.front().first);
    std::string text = sizeText(int64_t(perSecond)) + "/s";
    if (all > 0 && perSecond > 0)
        text += ", " + durationText(int64_t(double(all - got) / perSecond)) + " left";
    lblSpeed.set_text(text);
}

void DownloadDialog::showDone()
{
    if (m_quiet) {
        if (m_offer.tell)
            m_offer.tell("Saved as " + m_target);
        PlayCue(CueCategory::Downloads, "/requestDownload.wav");
        DeleteSoon(*this); // never shown: nothing hides it
        return;
    }
    m_ticker.disconnect();
    // The stage comes first so that showProgress() clears the speed, and the full bar comes last
    // because that call only pulses it when the total is unknown.
    setStage(Stage::Done);
    showProgress();
    progress.set_fraction(1.0);
    if (m_open) {
        GError *error = nullptr;
        if (g_app_info_launch_default_for_uri(Glib::filename_to_uri(m_target).c_str(), nullptr, &error)) {
            lblStatus.set_text("Opened " + m_name + ".");
        } else {
            // The message names the path because Open is not offered again for such a file; Open
            // Folder still leads to it.
            lblStatus.set_text("No program could open " + m_name + (error ? std::string(": ") + error->message : std::string()) + ". It is kept in " + m_target + ".");
            g_clear_error(&error);
        }
    } else {
        lblStatus.set_text("Saved as " + m_target);
    }
}

void DownloadDialog::showFailure(const std::string &text)
{
    m_ticker.disconnect();
    setStage(Stage::Failed);
    lblStatus.set_text(text);
    // Clearing the flag also means that a retry which succeeds is reported in the window now on
    // screen.
    if (std::exchange(m_quiet, false))
        present(); // what failed shows, with Retry
}

void DownloadDialog::cancelAll()
{
    // Makes repeated calls harmless, and keeps a finished file from being touched when its window
    // closes.
    if (m_stage == Stage::Done || m_stage == Stage::Cancelled)
        return;
    const Stage was = m_stage;
    // Set before the cancelling below, because handlers that run during it look at the stage.
    m_stage = Stage::Cancelled;
    m_offer.gateToken.reset();
    if (m_transfer)
        m_transfer->Cancel();
    if (m_offer.engineDownload) {
        // The local reference keeps the download alive until its handlers are disconnected. A
        // download that has failed is over already, so it is not cancelled again.
        const GObjectRef<WebKitDownload> held = std::move(m_offer.engineDownload);
        if (was != Stage::Failed)
            webkit_download_cancel(held.get());
        g_signal_handlers_disconnect_by_data(held.get(), this);
        // The name is empty when the question was never answered; no destination was given then,
        // and there is nothing to remove.
        if (!m_enginePartial.empty())
            ::unlink(m_enginePartial.c_str());
    }
    // A file kept for opening that never arrived leaves no empty folder behind.
    if (m_open && !m_target.empty())
        ::rmdir(fs::path(m_target).parent_path().c_str());
}

void DownloadDialog::setStage(Stage stage)
{
    // The question's width is kept once it is answered: the progress needs less, and a
    // narrower window would cut its title.
    if (m_stage == Stage::Asking && stage != Stage::Asking && get_width() > 0)
        set_size_request(get_width(), -1);
    m_stage = stage;
    const bool asking = stage == Stage::Asking;
    const bool fetching = stage == Stage::Fetching;
    lblQuestion.set_visible(asking);
    chkSilence.set_sensitive(asking);
    cmdOpen.set_visible(asking || (stage == Stage::Done && !m_open));
    cmdSave.set_visible(asking);
    cmdSave.set_sensitive(asking);
    cmdPause.set_visible(fetching && !m_offer.engineDownload);
    // Only our own transfer can be started again; an engine download that failed leaves just
    // Close.
    cmdRetry.set_visible(stage == Stage::Failed && !m_offer.engineDownload);
    cmdOpenFolder.set_visible(stage == Stage::Done);
    cmdCancel.set_label(stage == Stage::Done || stage == Stage::Failed ? "Close" : "Cancel");
    // Save was the default and is hidden by now, so Enter needs a visible button.
    if (stage == Stage::Done)
        set_default_widget(cmdOpenFolder);
}

namespace {
// Without a file manager on the bus: the folder opened with what the desktop has for it.
void openFolderOf(const std::string &path)
{
    const std::string folder = fs::path(path).parent_path().string();
    // The callback runs later and needs the address for its fallback, so it gets a heap copy that
    // it frees itself.
    auto *folderUri = new std::string(Glib::filename_to_uri(folder));
    g_app_info_launch_default_for_uri_async(
        folderUri->c_str(), nullptr, nullptr,
        [](GObject *, GAsyncResult *result, gpointer data) {
            std::unique_ptr<std::string> uri(static_cast<std::string *>(data));
            if (g_app_info_launch_default_for_uri_finish(result, nullptr))
                return;
            // The folder is an argument of its own: no shell sees it.
            gchar *folder = g_filename_from_uri(uri->c_str(), nullptr, nullptr);
            std::vector<std::string> argv{"xdg-open", folder ? folder : ""};
            g_free(folder);
            // This is the last way to show the folder, so a missing xdg-open ends the attempt
            // without a message.
            try {
                Glib::spawn_async("", argv, Glib::SpawnFlags::SEARCH_PATH);
            } catch (const Glib::Error &) {
            }
        },
        folderUri);
}
}

void DownloadDialog::ShowInFolder(const std::string &path)
{
    if (path.empty())
        return;
    // Asked without waiting: a file manager that is slow to answer, or never does, holds up
    // no window.
    auto *asked = new std::string(path);
    // The path travels as a heap string through both callbacks. Each takes it into a unique_ptr
    // first, so every early return frees it.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, [](GObject *, GAsyncResult *result, gpointer data) {
        std::unique_ptr<std::string> path(static_cast<std::string *>(data));
        g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, nullptr);
        if (!bus) {
            openFolderOf(*path);
            return;
        }
        const std::string uri = Glib::filename_to_uri(*path);
        const char *items[] = {uri.c_str(), nullptr};
        // ShowItems takes a list of addresses and a startup id, left empty here. After 3000 ms
        // without an answer the call fails, the reply is null and the folder is opened instead.
        g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                               "ShowItems", g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr,
                               [](GObject *source, GAsyncResult *result, gpointer data) {
                                   std::unique_ptr<std::string> path(static_cast<std::string *>(data));
                                   GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                                   if (reply)
                                       g_variant_unref(reply);
                                   else
                                       openFolderOf(*path);
                               },
                               path.release());
    }, asked);
}
