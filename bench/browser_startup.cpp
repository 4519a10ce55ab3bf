// Our start-up, exactly as the program runs it, quitting at the first window's
// document-complete for the file given on the command line.
#include "core/AppPath.h"
#include "core/MemoryTuning.h"
#include "browser/BrowserSession.h"
#include "browser/HtmlView.h"
#include "browser/frmTabs.h"
#include "core/BuildSetting.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    // Usage: bench_browser_startup --splash on|off   sets the splash screen for the runs after
    //        bench_browser_startup PAGE               one timed start-up
    KeepLargeBlocksApart(); // as the program does
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-vantorell"));
    // The program's folder, as installed: the theme's pictures are drawn and its sounds
    // played as the program does. (Its settings are kept by that folder.)
    SetAppPathOverride(QStringLiteral(KV_BENCH_STAGE_DIR));
    if (argc == 3 && qstrcmp(argv[1], "--splash") == 0) {
        // Set up ahead, in a run of its own: writing it is no part of a start-up.
        SettingsStore store;
        store.write(StoreApp::InitializeVariables, QStringLiteral("System Options"), QStringLiteral("Launch Splash Screen"),
                    qstrcmp(argv[2], "on") == 0 ? QStringLiteral("True") : QStringLiteral("False"));
        return 0;
    }
    if (argc != 2)
        return 2;
    const QUrl target = QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    // The first window may be built a turn or two after start-up: look for it at every turn.
    auto *watch = new QTimer(&app);
    watch->setInterval(0);
    QObject::connect(watch, &QTimer::timeout, &app, [watch, target] {
        frmTabs *window = FirstBrowserWindow();
        if (!window)
            return;
        watch->stop();
        QObject::connect(window->WB, &HtmlView::DocumentComplete, window, [target](const QUrl &url) {
            if (url != target)
                return;
            // The wall clock at document-complete (as the baseline prints it).
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("complete: %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    watch->start();
    // Nothing leaves this machine: the banner asks the loopback.
    OverrideBuildSetting(BuildSetting::ReachabilityHost, QStringLiteral("127.0.0.1"));
    OverrideBuildSetting(BuildSetting::BannerPageURL, QStringLiteral("about:blank"));
    return Main(app);
}
