// Our start-up, exactly as the program runs it, quitting at the first window's
// document-complete for the file given on the command line.
#include "browser/BrowserSession.h"
#include "browser/HtmlView.h"
#include "browser/frmTabs.h"
#include "core/BuildSetting.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-vantorell"));
    if (argc < 2)
        return 2;
    const QUrl target = QUrl::fromLocalFile(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    QTimer::singleShot(0, &app, [target] {
        frmTabs *window = FirstBrowserWindow();
        if (!window)
            QCoreApplication::exit(3);
        QObject::connect(window->WB, &HtmlView::DocumentComplete, window, [target](const QUrl &url) {
            if (url == target)
                QCoreApplication::exit(0);
        });
    });
    // Timed as a user who turned the splash screen off starts it.
    {
        SettingsStore store;
        store.write(StoreApp::InitializeVariables, QStringLiteral("System Options"), QStringLiteral("Launch Splash Screen"),
                    QStringLiteral("False"));
    }
    // Nothing leaves this machine: the banner asks the loopback.
    OverrideBuildSetting(BuildSetting::ReachabilityHost, QStringLiteral("127.0.0.1"));
    OverrideBuildSetting(BuildSetting::BannerPageURL, QStringLiteral("about:blank"));
    return Main(app);
}
