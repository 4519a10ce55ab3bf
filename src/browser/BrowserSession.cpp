#include "BrowserSession.h"
#include "DesktopStyle.h"
#include "LoginDialog.h"
#include "downloads/DownloadDialog.h"
#include "accessories/frmSplash.h"

#include "core/desktop/AppPath.h"
#include "core/settings/BuildSetting.h"
#include "BuildSettings.h"
#include "core/desktop/CommandLine.h"
#include "LocalHandOver.h"
#include "ui/MessageBox.h"
#include "ui/ProgramIdentity.h"
#include "ui/Renderer.h"
#include "core/settings/SettingsSaver.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"
#include "core/downloads/PartialFiles.h"
#include "core/settings/Twips.h"
#include "core/desktop/modCreateFileAssociation.h"
#include "core/settings/modDefenitions.h"
#include "core/settings/modSaveSettings.h"
#include "frmTabs.h"

#include <cstdio>
#include <cstring>
#include <glib.h>
#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/messagedialog.h>

namespace {
// A later start waits this long for the running copy to take its command line; the running
// copy drops a hand-over older than HandOverMaxAgeUs, so an address is never opened twice
// (once there, once by a start that gave up waiting).
constexpr int HandOverTimeoutMs = 2000;
constexpr gint64 HandOverMaxAgeUs = 1500 * 1000;
const char *const HandOverAction = "hand-over";

// The command-line text of a start's words, a relative file path made absolute against the
// folder that start was made in (the running copy has a folder of its own).
std::string commandLineText(const std::vector<std::string> &arguments, const std::string &workingFolder)
{
    std::vector<std::string> absolute;
    for (const std::string &argument : arguments)
        absolute.push_back(!argument.empty() && argument[0] != '/' && IsFile(workingFolder + "/" + argument)
                               ? workingFolder + "/" + argument
                               : argument);
    return JoinCommandLineWords(SplitCommandLine(QuotedArgumentText(absolute), 20));
}

std::string objectPathOf(const std::string &id)
{
    std::string path = "/" + id;
    for (char &c : path)
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    return path;
}
}

BrowserSession &BrowserSession::instance()
{
    static BrowserSession session;
    return session;
}

std::string BrowserSession::ApplicationId()
{
    return KV_APPLICATION_ID;
}

std::string BrowserSession::InstallationBusName()
{
    // Named after the installation folder, as the settings are; a hash keeps it short.
    gchar *digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, AppPath().c_str(), -1);
    const std::string name = ApplicationId() + ".i" + std::string(digest).substr(0, 16);
    g_free(digest);
    return name;
}

std::string BrowserSession::HomeAddress()
{
    if (!State().HomePage.empty())
        return State().HomePage; // the user's own, set in Internet Options
    return StartPageAddress();
}

std::string BrowserSession::StartPageAddress()
{
    g_autofree gchar *uri = g_filename_to_uri((DataPath() + "/StartPage/start.html").c_str(), nullptr, nullptr);
    return uri ? uri : "about:blank";
}

bool BrowserSession::takeInstallationName(GDBusConnection *bus)
{
    // Not queued: a copy that finds the name taken hands its command line over instead.
    constexpr guint32 DoNotQueue = 4, PrimaryOwner = 1;
    GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "RequestName", g_variant_new("(su)", InstallationBusName().c_str(), DoNotQueue),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, HandOverTimeoutMs, nullptr, nullptr);
    guint32 result = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
    }
    return result == PrimaryOwner;
}

bool BrowserSession::handOver(GDBusConnection *bus, const std::vector<std::string> &arguments)
{
    if (!bus)
        return false;
    GVariantBuilder words;
    g_variant_builder_init(&words, G_VARIANT_TYPE("as"));
    for (const std::string &word : arguments)
        g_variant_builder_add(&words, "s", word.c_str());
    GVariant *parameter = g_variant_new("(asxs)", &words, g_get_monotonic_time(), m_workingFolder.c_str());
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
    g_variant_builder_add(&parameters, "v", parameter);
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, InstallationBusName().c_str(), objectPathOf(ApplicationId()).c_str(), "org.gtk.Actions", "Activate",
        g_variant_new("(sava{sv})", HandOverAction, &parameters, nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE,
        HandOverTimeoutMs, nullptr, &error);
    if (!reply) {
        std::fprintf(stderr, "kestrova-vantorell: the running copy did not take the command line: %s\n",
                     error ? error->message : "no answer");
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

void BrowserSession::makeApplication()
{
    m_app = Gtk::Application::create(ApplicationId(), Gio::Application::Flags::NON_UNIQUE);
    auto handOverAction = Gio::SimpleAction::create(HandOverAction, Glib::VariantType("(asxs)"));
    handOverAction->signal_activate().connect([this](const Glib::VariantBase &value) {
        GVariant *v = const_cast<GVariant *>(value.gobj());
        GVariant *wordsVariant = nullptr;
        gint64 sent = 0;
        const gchar *folder = nullptr;
        g_variant_get(v, "(@asx&s)", &wordsVariant, &sent, &folder);
        std::vector<std::string> words;
        gsize count = 0;
        const gchar **strv = g_variant_get_strv(wordsVariant, &count);
        for (gsize i = 0; i < count; ++i)
            words.emplace_back(strv[i]);
        g_free(strv);
        g_variant_unref(wordsVariant);
        if (g_get_monotonic_time() - sent > HandOverMaxAgeUs)
            return; // its sender gave up waiting and opened it itself
        openHandedOver(words, folder ? folder : "");
    });
    m_app->add_action(handOverAction);
    m_app->signal_activate().connect([this] { Main(m_arguments, m_workingFolder); });
    m_app->property_register_session() = true; // read at start-up: the logout's question comes to us
    m_app->signal_startup().connect([this] {
        ShowProgramIdentity();
        watchDisplay();
        FollowDesktopColorScheme(g_application_get_dbus_connection(G_APPLICATION(m_app->gobj())));
    });
}

BrowserSession::Start BrowserSession::findRunningCopy()
{
    // A copy already runs when this installation's name is taken on the session bus. Only the
    // bus itself is asked that, so a copy that hangs cannot hang this start too; the copy is
    // then given the command line, and has two seconds to take it. The application itself is
    // never unique by its id: every installation's windows carry the same one.
    if (g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_autoptr(GVariant) owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "NameHasOwner", g_variant_new("(s)", InstallationBusName().c_str()),
                                                      G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, HandOverTimeoutMs, nullptr, nullptr);
        gboolean running = FALSE;
        if (owned)
            g_variant_get(owned, "(b)", &running);
        const bool handedOver = running && handOver(bus, m_arguments);
        if (handedOver)
            return Start::HandedOver;
        // A running copy that is stuck keeps its name: a window of our own rather than none.
        return running ? Start::BesideAStuckCopy : Start::TakeTheName;
    } else {
        // No session bus: a socket of this user's stands in for it.
        if (HandOverThroughSocket(m_arguments, m_workingFolder, HandOverTimeoutMs))
            return Start::HandedOver;
        return Start::ListenOnSocket;
    }
}

int BrowserSession::run(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        m_arguments.emplace_back(argv[i]);
    gchar *cwd = g_get_current_dir();
    m_workingFolder = cwd;
    g_free(cwd);

    NameProgram("Kestrova Vantorell");
    const Start start = findRunningCopy();
    if (start == Start::HandedOver)
        return 0;
    makeApplication();
    if (start == Start::ListenOnSocket)
        m_app->signal_startup().connect([this] {
            ListenForLaterStarts([this](const std::vector<std::string> &words, const std::string &folder) {
                openHandedOver(words, folder);
            });
        });
    if (start == Start::TakeTheName) {
        // Registered first, so that the hand-over action is there when the name is.
        GError *error = nullptr;
        if (!g_application_register(G_APPLICATION(m_app->gobj()), nullptr, &error)) {
            std::fprintf(stderr, "kestrova-vantorell: %s\n", error ? error->message : "cannot start");
            g_clear_error(&error);
            return 1;
        }
        GDBusConnection *bus = g_application_get_dbus_connection(G_APPLICATION(m_app->gobj()));
        if (bus && !takeInstallationName(bus) && handOver(bus, m_arguments))
            return 0; // another copy started at the same moment and took the name first
    }
    char *programOnly[] = {argv[0], nullptr};
    watchSessionEnd();
    const int status = m_app->run(1, programOnly); // our words are ours: none of them is an option of the toolkit's
    // The last window has gone: a download it left running leaves no partial file.
    DownloadDialog::CancelAllOpen();
    SettingsSaver::Finish(); // nothing handed to the saver is cut off
    return status;
}

void BrowserSession::Main(const std::vector<std::string> &arguments, const std::string &workingFolder)
{
    ChooseRenderer();
    ProgramState &state = State();
    state.SplashAutoClose = true;
    state.CommandLineURL = commandLineText(arguments, workingFolder);
    if (GtkSettings *settings = gtk_settings_get_default()) {
        int xftDpi = 0;
        g_object_get(settings, "gtk-xft-dpi", &xftDpi, nullptr);
        if (xftDpi > 0)
            SetDotsPerInch(xftDpi / 1024.0);
    }
    SetWriteFailureReporter([](const std::string &path, const std::string &reason) {
        ShowMessage(nullptr, path + " could not be saved: " + reason + ".\nYour changes are kept until the program ends.",
                    "Kestrova Vantorell");
    });
    // The user's settings, data and cache are the user's alone, folders made by older
    // releases too (the engine's own files inside them keep the modes it gives them).
    for (const std::string &root : {ConfigHome(), DataHome(), CacheHome()})
        MakePrivateFolder(root + "/kestrova-vantorell");
    WatchSecretStore();
    SettingsStore store;
    LoadSettings(store, [this](const DownloadEntries &entries) { m_storedList = entries; });
    if (!m_storedList)
        m_storedList = DownloadEntries{};
    const SavedSession last = SessionFile(SessionFile::DefaultPath()).Read();
    // With the splash screen, the first window's page loads behind it; the window shows when
    // the splash closes.
    const bool splash = state.LaunchSplashScreen;
    m_first = OpenWindow(nullptr, false, nullptr, !splash);
    if (m_first)
        m_first->SetDownloadList(m_storedList);
    if (splash && m_first)
        frmSplash::Present();
    // What a killed run left half-written goes, and files kept for opening after a day.
    Glib::signal_idle().connect_once([] {
        RemoveLeftoverPartials();
        CleanOpenedFiles(OpenedFilesFolder());
    }, Glib::PRIORITY_LOW);
    m_app->signal_shutdown().connect([this] { endSession(); });
    offerLastSession(last);
    // The desktop learns of the program while the first page loads: the window does not wait
    // for files it never reads.
    RegisterHtmlAssociations();
    RegisterOpenNewCommand([this](const std::string &message) { ShowMessage(m_first, message, ProgramTitle()); });
}

void BrowserSession::openHandedOver(const std::vector<std::string> &arguments, const std::string &workingFolder)
{
    const std::string address = StartAddress(commandLineText(arguments, workingFolder), HomeAddress());
    if (frmTabs *window = OpenWindow()) {
        window->txtURL.set_text(address);
        window->GoToAddress();
    }
}

BrowserWindow *BrowserSession::firstWindow()
{
    return m_first;
}

BrowserWindow *BrowserSession::openWindow()
{
    return OpenWindow();
}

void BrowserSession::showFirstWindow()
{
    if (!m_app)
        return; // not the program's own run (a test's windows)
    if (m_first)
        m_first->present();
    else
        OpenFirstWindow();
}

frmTabs *BrowserSession::OpenFirstWindow()
{
    m_first = OpenWindow();
    return m_first;
}

frmTabs *BrowserSession::OpenWindow(Gtk::Window *parent, bool privateWindow, HtmlView *opener, bool show)
{
    try {
        auto *window = new frmTabs(privateWindow, opener);
        m_app->add_window(*window);
        if (!opener && show) // a page's window waits for the user's answer
            window->present();
        return window;
    } catch (const std::exception &error) {
        ShowMessage(parent,
                    "An Error Occured: \nThere is not enough memory available to open a new window.\n"
                    "Please close an existing window first.",
                    std::string("Error: ( 7 ) ") + error.what());
    }
    return nullptr;
}

void BrowserSession::offerLastSession(const SavedSession &last)
{
    if (last.windows.empty() || !m_first) {
        startSessionFile();
        return;
    }
    if (State().RestoreWindows) {
        restoreWindows(last.windows);
        startSessionFile();
        return;
    }
    if (!last.running) { // ended normally, and the windows were not asked for
        startSessionFile();
        return;
    }
    // The last run ended without closing its windows (a crash, a power cut).
    const size_t count = last.windows.size();
    auto *question = new Gtk::MessageDialog(*m_first,
                                            "Restore the " + std::to_string(count) + (count == 1 ? " window" : " windows")
                                                + " from the last session?",
                                            false, Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE, true);
    question->set_title(ProgramTitle());
    question->set_secondary_text("The program ended without closing them.");
    question->add_button("_Don't Restore", Gtk::ResponseType::REJECT);
    question->add_button("_Restore", Gtk::ResponseType::ACCEPT);
    question->set_default_response(Gtk::ResponseType::ACCEPT);
    question->signal_response().connect([this, question, windows = last.windows](int response) {
        question->hide();
        Glib::signal_idle().connect_once([question] { delete question; });
        if (response == Gtk::ResponseType::ACCEPT)
            restoreWindows(windows);
        startSessionFile();
    });
    // Asked in front of the window, with the focus, once that is on screen (after the splash
    // screen, if one shows first): keys typed for the window never answer it unseen.
    auto ask = [question] { Glib::signal_idle().connect_once([question] { question->present(); }); };
    if (m_first->get_mapped()) {
        ask();
    } else {
        auto once = std::make_shared<sigc::connection>();
        *once = m_first->signal_map().connect([once, ask] {
            once->disconnect();
            ask();
        });
    }
}

void BrowserSession::restoreWindows(const std::vector<SavedWindow> &windows)
{
    // The first window takes the first of them, unless it was started for an address.
    bool first = State().CommandLineURL.empty() && m_first;
    for (const SavedWindow &saved : windows) {
        frmTabs *window = first ? m_first : OpenWindow(m_first);
        first = false;
        if (!window)
            return;
        window->PlaceAt(saved.x, saved.y, saved.width, saved.height, saved.maximised);
        window->txtURL.set_text(saved.address);
        window->GoToAddress();
    }
}

void BrowserSession::startSessionFile()
{
    if (m_sessionStarted)
        return;
    m_sessionStarted = true;
    // The first save comes with the first page, not before it; moves and resizes are
    // caught by the timer, pages and windows say when they change.
    SessionChanged();
    Glib::signal_timeout().connect_seconds([this] {
        saveSession();
        return true;
    }, 1);
}

void BrowserSession::SessionChanged()
{
    if (!m_sessionStarted || m_sessionSoon.connected())
        return;
    m_sessionSoon = Glib::signal_timeout().connect([this] {
        saveSession();
        return false;
    }, 300);
}

void BrowserSession::saveSession()
{
    if (!m_sessionStarted || !m_app)
        return;
    SavedSession now;
    now.running = true;
    for (Gtk::Window *window : m_app->get_windows()) {
        auto *browser = dynamic_cast<frmTabs *>(window);
        if (!browser || browser->isPrivate() || browser->isUnloading() || !browser->get_visible())
            continue;
        SavedWindow saved = browser->SessionPlace();
        if (!saved.address.empty())
            now.windows.push_back(saved);
    }
    // The last window closing keeps what it showed: "the windows from last time".
    if (now.windows.empty() || now.windows == m_lastSaved.windows)
        return;
    m_lastSaved = now;
    SessionFile(SessionFile::DefaultPath()).Write(now);
    if (State().RememberWindowPosition)
        SettingsChanged(); // a window moved: its place goes into the settings soon too
}

void BrowserSession::endSession()
{
    if (!m_sessionStarted)
        return; // the last run's windows were never answered for: offered again next time
    m_sessionSoon.disconnect();
    const SessionFile file(SessionFile::DefaultPath());
    if (State().RestoreWindows && !m_lastSaved.windows.empty()) {
        m_lastSaved.running = false;
        file.Write(m_lastSaved);
    } else {
        file.Remove();
    }
}

std::optional<DownloadEntries> BrowserSession::DownloadListToSave() const
{
    if (m_first && !m_firstClosed)
        return m_first->downloadList;
    return std::nullopt; // the first window is gone: the stored list stays as it is
}

void BrowserSession::WindowClosed(frmTabs *window)
{
    SessionChanged();
    if (window == m_first) {
        m_firstClosed = true;
        m_first = nullptr;
    }
}

bool BrowserSession::FormLoadedByName(const std::string &name)
{
    const std::string wanted = text::AsciiLower(name);
    for (Gtk::Window *window : instance().m_app->get_windows())
        if (text::AsciiLower(std::string(window->get_name())) == wanted)
            return true;
    return false;
}

void BrowserSession::UnloadApplication()
{
    std::vector<Gtk::Window *> windows = m_app->get_windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto *browser = dynamic_cast<frmTabs *>(*it))
            browser->CloseBrowserWindow();
        else
            (*it)->close();
    }
    m_app->quit();
}
