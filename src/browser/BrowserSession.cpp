#include "BrowserSession.h"

#include "core/MessageBox.h"
#include "core/WholeFile.h"

#include "HtmlView.h"
#include "SingleInstance.h"
#include "frmTabs.h"
#include "accessories/frmSplash.h"
#include "core/BuildSetting.h"
#include "core/CommandLine.h"
#include "core/ProgramStyle.h"
#include "core/SettingsStore.h"
#include "core/modCreateFileAssociation.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"
#include "downloads/DownloadListView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
QPointer<frmTabs> firstWindow;
bool firstWindowAssigned = false;
}

frmTabs *FirstBrowserWindow()
{
    return firstWindow;
}

void RegisterBrowserWindow(frmTabs *window)
{
    if (firstWindowAssigned)
        return;
    firstWindowAssigned = true;
    firstWindow = window;
}

frmTabs *EnsureFirstBrowserWindow()
{
    if (!firstWindowAssigned)
        new frmTabs; // registers itself
    return firstWindow;
}

frmTabs *ShowFirstBrowserWindow()
{
    frmTabs *window = EnsureFirstBrowserWindow();
    if (!window) {
        window = new frmTabs;
        firstWindow = window;
        SettingsStore store;
        window->lstDownloadList->addEntries(LoadDownloadList(store));
    }
    window->show();
    window->raise();
    return window;
}

void ResetBrowserSession()
{
    firstWindow = nullptr;
    firstWindowAssigned = false;
}

void LoadAllSettings()
{
    SettingsStore store;
    LoadSettings(store, [](const DownloadEntries &entries) {
        if (frmTabs *window = EnsureFirstBrowserWindow())
            window->lstDownloadList->addEntries(entries);
    });
}

void SaveDownloadListAndSettings()
{
    SettingsStore store;
    // Once the first window has closed its list is already stored; later closes keep it.
    std::optional<DownloadEntries> rows;
    if (frmTabs *window = FirstBrowserWindow())
        rows = window->lstDownloadList->entries();
    SaveDownloadList(store, rows);
    SaveSettings(store);
}

namespace {
int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // Only what is safe in a signal handler: one byte to the event loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}
}

void InstallTerminationHandler()
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char drained[64];
        while (::read(terminationPipe[0], drained, sizeof drained) > 0) {
        }
        frmTabs::UnloadApplication();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

void OpenHandedOverStart(const QStringList &arguments)
{
    // The address the later start would have opened, in a new window of this program.
    const QString commandLine = JoinCommandLineWords(SplitCommandLine(QuotedArgumentText(arguments), 20));
    const QString address = StartAddress(commandLine, BuildSettingValue(BuildSetting::MakerSiteURL));
    auto *window = new frmTabs;
    window->txtURL->setText(address);
    window->WB->Navigate2(address);
    window->show();
    window->raise();
    window->activateWindow();
}

int Main(QApplication &app)
{
    InstallTerminationHandler();
    InstallProgramStyle();
    // A store, a shortcut or a registration that cannot be written is told once; the old
    // file stays as it was.
    SetWriteFailureReporter([](const QString &path, const QString &reason) {
        ShowMessage(nullptr, QStringLiteral("%1 could not be saved: %2\nThe previous copy was kept.").arg(path, reason),
                    QString(), QMessageBox::Ok, QMessageBox::Warning);
    });
    // One running program per installation: a later start hands its command line over.
    if (HandOverToRunningProgram(app.arguments().mid(1)))
        return 0;
    ListenForLaterStarts(&OpenHandedOverStart);
    ProgramState &state = State();
    state.SplashAutoClose = true;
    const QStringList words = SplitCommandLine(QuotedArgumentText(app.arguments().mid(1)), 20);
    state.CommandLineURL = JoinCommandLineWords(words);
    RegisterHtmlAssociations();
    RegisterOpenNewCommand();
    LoadAllSettings();
    frmTabs::DrawPicturesAhead();
    if (state.LaunchSplashScreen) {
        frmSplash::Present(); // it shows the first window when it closes
        // Meanwhile the first window is built out of sight and loads its page, so the page
        // is there when the splash goes. The splash paints first.
        QTimer::singleShot(0, qApp, [] { EnsureFirstBrowserWindow(); });
    } else
        ShowFirstBrowserWindow();
    return app.exec();
}
