// The banner strip of a window: which page it shows, its timer, and its clicks.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "browser/modIPUtilities.h"
#include "core/BuildSetting.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include <QElapsedTimer>
#include <QTimer>

// Drives the banner through two replaceable parts: EchoTransport, a function each test swaps to
// decide how the reachability check ends, and the local server that stands for the banner page.
// The outcome of the echo decides between the server's banner and a local file.
class TestBanner : public QObject {
    Q_OBJECT

    LocalHttpServer server;

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/BannerForVantorell.php", "<html><head><title>Server banner</title></head><body>"
                                                  "<a id=ad href=\"/advertised\" target=\"_blank\">ad</a></body></html>");
        server.addPage("/advertised", "<html><head><title>Advertised</title></head><body></body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        OverrideBuildSetting(BuildSetting::BannerPageURL, server.url("/BannerForVantorell.php").toString());
    }

    void init() { FreshSession(); }
    void cleanup()
    {
        EchoTransport = SystemEcho;
        for (frmTabs *w : browserWindows())
            CloseAndWait(w);
    }

    void anIntactEchoShowsTheServersBannerAndItsClicksOpenHere()
    {
        // Returning the very bytes that were sent makes the echo count as intact.
        EchoTransport = [](quint32, const QByteArray &data, int) { return EchoReply{1, 0, 1, data}; };
        auto *window = new frmTabs;
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->WBBanner->LocationName(), QString("Server banner"), 20000);
        State().PopUpPrompt = true; // not consulted for the banner
        // The link has target="_blank", yet its page must open in this window: the title changes
        // and the number of windows stays at one.
        window->WBBanner->runScript("document.getElementById('ad').click()", {});
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Advertised"), 20000);
        QCOMPARE(browserWindows().size(), 1);
    }

    void theBannerWaitsForThePageAskedFor()
    {
        // A page that answers slowly: the banner stays out of the way until it has loaded.
        server.addSilence("/slow");
        // Counts the echoes sent. None may go out while the slow page is still awaited.
        int checks = 0;
        EchoTransport = [&checks](quint32, const QByteArray &data, int) {
            ++checks;
            return EchoReply{1, 0, 1, data};
        };
        // The slow address is needed only while the window opens, so it is put back right after
        // show().
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/slow").toString());
        QElapsedTimer opened;
        opened.start();
        auto *window = new frmTabs;
        window->show();
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        QVERIFY(window->WBBanner->isHidden());
        QCOMPARE(checks, 0);
        // ... and comes anyway when the page takes too long.
        QTRY_VERIFY_WITH_TIMEOUT(checks == 1, 20000);
        QVERIFY(opened.elapsed() >= frmTabs::FirstBannerDelayMs * 9 / 10); // coarse timers may run 5% early
        QVERIFY(window->WBBanner->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->WBBanner->LocationName(), QString("Server banner"), 20000);
    }

    void anyFailureShowsALocalBanner_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("different data") << 0;
        QTest::newRow("no data") << 1;
        QTest::newRow("time-out") << 2;
    }

    void anyFailureShowsALocalBanner()
    {
        QFETCH(int, kind);
        EchoTransport = [kind](quint32, const QByteArray &data, int) {
            if (kind == 0)
                return EchoReply{1, 0, 1, QByteArray(data.size(), 'z')};
            if (kind == 1)
                return EchoReply{1, 0, 1, QByteArray()};
            return EchoReply{0, IcmpTimedOut, 200, QByteArray()};
        };
        // Taken before the window opens: an unchanged count at the end shows that the banner page
        // was not even requested after a failed echo.
        const int before = server.requestCount("/BannerForVantorell.php");
        auto *window = new frmTabs;
        QTRY_VERIFY_WITH_TIMEOUT(window->WBBanner->url().fileName().startsWith("Kestrova_Banner"), 20000);
        const QString file = window->WBBanner->url().fileName();
        // Either of the two local files may come up, so the test accepts both.
        QVERIFY(file == "Kestrova_Banner1.html" || file == "Kestrova_Banner2.html");
        QCOMPARE(server.requestCount("/BannerForVantorell.php"), before);
    }

    void everyWindowRunsItsOwnMinuteTimer()
    {
        OverrideBuildSetting(BuildSetting::ReachabilityHost, "1.2.x.4"); // malformed: local banner
        auto *first = new frmTabs;
        auto *second = new frmTabs;
        for (frmTabs *window : {first, second}) {
            // Both windows have their own running timer of 60000 ms, and each one loads a banner
            // without waiting for the other's.
            QVERIFY(window->tmrBanner->isActive());
            QCOMPARE(window->tmrBanner->interval(), 60000);
            QTRY_VERIFY_WITH_TIMEOUT(window->WBBanner->url().fileName().startsWith("Kestrova_Banner"), 20000);
        }
        QVERIFY(first->tmrBanner != second->tmrBanner);
        // A tick loads a banner again, even the one already shown.
        QSignalSpy loads(first->WBBanner, &HtmlView::DocumentComplete);
        // The spy is already connected, so even a quick load is caught. Emitting the signal by
        // hand spares the wait of a minute.
        emit first->tmrBanner->timeout({});
        QVERIFY(loads.wait(20000));
        // Later tests need a well-formed host again, or their echo would never be tried.
        OverrideBuildSetting(BuildSetting::ReachabilityHost, "127.0.0.1");
    }
};

KV_GUI_TEST_MAIN(TestBanner)
#include "test_banner.moc"
