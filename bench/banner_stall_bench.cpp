// The window's longest event-loop stall during banner cycles while the network is
// unreachable: every echo waits out its time-out (200 ms) after a slow lookup (2 s),
// as a machine without a network would. Nothing leaves this machine: the echo is
// stood in for, and the host is the loopback.
#include "browser/HtmlView.h"
#include "browser/frmTabs.h"
#include "browser/modIPUtilities.h"
#include "core/BuildSetting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    OverrideBuildSetting(BuildSetting::MakerSiteURL, QStringLiteral("about:blank"));
    OverrideBuildSetting(BuildSetting::ReachabilityHost, QStringLiteral("127.0.0.1"));
    OverrideBuildSetting(BuildSetting::BannerPageURL, QStringLiteral("about:blank"));
    EchoTransport = [](quint32, const QByteArray &, int timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2000 + timeoutMs));
        return EchoReply{0, IcmpTimedOut, timeoutMs, {}};
    };
    auto *window = new frmTabs;
    window->show();
    qint64 longest = 0;
    QElapsedTimer sinceTurn, total;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = qMax(longest, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    int cycles = 0;
    QObject::connect(window->WBBanner, &HtmlView::DocumentComplete, [&](const QUrl &url) {
        if (url.fileName().startsWith(QLatin1String("Kestrova_Banner")) && ++cycles < 3)
            window->BannerCycle();
    });
    QTimer::singleShot(1000, [&] { // past the window's own start
        sinceTurn.start();
        longest = 0;
        turns.start(0);
        total.start();
        window->BannerCycle();
    });
    while (cycles < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    std::printf("%d banner cycles with an unreachable network in %lld ms; longest event-loop stall %lld ms\n",
                cycles, static_cast<long long>(total.elapsed()), static_cast<long long>(longest));
    delete window;
    return 0;
}
