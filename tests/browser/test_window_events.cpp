// What a browser window does with its main view's events, against the real engine.
#include "WindowFixture.h"
#include "browser/HtmlView.h"
#include "browser/PictureBox.h"
#include "browser/WebBrowserTab.h"
#include "core/BuildSetting.h"
#include "core/SettingsStore.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include "downloads/DownloadListView.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>

// Runs browser windows on pages from a local server and checks how the window answers the signals
// of its main view. The pages are registered once, and the session is reset before each test. Most
// tests open a window whose start page is the page under test and wait for its title, which shows
// that the load got through. Some then emit a view or page signal by hand, to reach states that
// the local server cannot easily bring about.
class TestWindowEvents : public QObject {
    Q_OBJECT

    LocalHttpServer server;

    frmTabs *openAt(const QString &path)
    {
        // The window goes to this address by itself when it opens, so the setting has to be in
        // place before the window is made.
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url(path).toString());
        // Sizes are stored in twips: at 15 to the pixel, 12000 by 9000 is the 800 by 600 awaited
        // below.
        State().LaunchWidth = 12000;
        State().LaunchHeight = 9000;
        auto *window = new frmTabs;
        window->show();
        // Callers check the size themselves; a window that never settles fails there.
        (void)QTest::qWaitFor([window] { return window->frameGeometry().size() == QSize(800, 600); });
        return window;
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        // The inner frame makes a second navigation in the same view, which must not reach the
        // address bar.
        server.addPage("/page", "<html><head><title>Page One</title></head><body>"
                                "<iframe src=\"/frame\"></iframe></body></html>");
        server.addPage("/frame", "<html><body>frame</body></html>");
        server.addPage("/next", "<html><head><title>Next</title></head><body>next</body></html>");
    }

    void init() { FreshSession(); }

    void statusBarCaptionAndAddressFollowTheLoad()
    {
        // Starting blank leaves the load below as the one that brings the messages, and the
        // listeners are attached before it begins.
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        auto *window = new frmTabs;
        QStringList messages;
        connect(window->SB, &QStatusBar::messageChanged, this, [&](const QString &m) { messages << m; });
        QSignalSpy done(window->WB, &HtmlView::DocumentComplete);
        window->WB->Navigate2(server.url("/page").toString());
        // The blank start page may complete as well, so the wait looks for the path of the last
        // completion, not just for any signal.
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty() && done.last().first().toUrl().path() == "/page", 20000);

        QVERIFY(messages.contains("Downloading page..."));
        QCOMPARE(messages.last(), QString("Document complete."));
        // One dot per progress event while the view is busy.
        const QRegularExpression dotted("^Downloading page\\.\\.\\.\\.+$");
        // The plain message ends in three dots and the pattern asks for at least four, so one
        // progress event is enough to match.
        QVERIFY2(std::any_of(messages.begin(), messages.end(), [&](const QString &m) { return dotted.match(m).hasMatch(); }),
                 qPrintable(messages.join(" | ")));
        QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - Page One"));
        // The frame's navigation never took over the address bar.
        QCOMPARE(window->txtURL->text(), server.url("/page").toString());

        // Progress after the load has ended adds no dots.
        emit window->WB->ProgressChange(100);
        QCOMPARE(window->SB->currentMessage(), QString("Document complete."));
        CloseAndWait(window);
    }

    void theAddressBarPassesTypedTextUnchanged()
    {
        auto *window = openAt("/page");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Page One"), 20000);
        QSignalSpy navigations(window->WB, &HtmlView::BeforeNavigate2);
        // The address is typed without a scheme and still loads the page, with a single request.
        const QString typed = QString("127.0.0.1:%1/next").arg(server.url("/").port());
        window->txtURL->setText(typed);
        QTest::keyClick(window->txtURL, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Next"), 20000);
        QCOMPARE(server.requestCount("/next"), 1);

        // Focus only takes effect in an active window. Once it arrives, the whole address is
        // selected, ready to be typed over.
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->txtURL->setFocus();
        QTRY_COMPARE(window->txtURL->selectedText(), window->txtURL->text());
        CloseAndWait(window);
    }

    void theSecurePictureFollowsTheSecurityState()
    {
        auto *window = openAt("/next");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Next"), 20000);
        QCOMPARE(window->picSecure->toolTip(), QString("This page is not Secure"));
        QCOMPARE(window->picSecure->picture().toImage(), window->imageListPicture(8).toImage());
        // The server speaks plain HTTP, so the signal is emitted by hand. The window answers it
        // directly, and the checks need no wait.
        emit window->WB->SetSecureLockIcon(1); // any non-zero state, mixed content included
        QCOMPARE(window->picSecure->toolTip(), QString("This page is Secure"));
        QCOMPARE(window->picSecure->picture().toImage(), window->imageListPicture(7).toImage());
        CloseAndWait(window);
    }

    void pagesCannotMoveTheWindowButMayCloseIt()
    {
        auto *window = openAt("/next");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Next"), 20000);
        const QRect before = window->geometry();
        emit window->WB->page()->geometryChangeRequested(QRect(5, 5, 200, 150));
        // Lets events already queued run, so that a delayed move would show too.
        QTest::qWait(0);
        QCOMPARE(window->geometry(), before);

        // The guard turns null when the window is destroyed, so this test ends without closing the
        // window itself.
        QPointer<frmTabs> guard(window);
        // An entry is added first so that closing on the page's request can be seen to save the
        // download list.
        window->lstDownloadList->addEntry({"1", "http://127.0.0.1/kept.zip", "a", ""});
        emit window->WB->page()->windowCloseRequested();
        QTRY_VERIFY(guard.isNull());
        SettingsStore store;
        // The key is the entry's number with a space in front, and the read has to spell it the
        // same way.
        QCOMPARE(store.read(StoreApp::DownloadList, "URL", " 1", ""), QString("http://127.0.0.1/kept.zip"));
    }

    void offlineBrowsingTogglesTheViewAndThePicture()
    {
        auto *window = openAt("/next");
        QVERIFY(!window->isOffline());
        window->OfflineBrowsing();
        QVERIFY(window->WB->Offline());
        QCOMPARE(window->picOnline->toolTip(), QString("Browser is currently OffLine"));
        // The picture works as a button too: clicking it undoes the call above.
        emit window->picOnline->clicked();
        QVERIFY(!window->WB->Offline());
        QCOMPARE(window->picOnline->toolTip(), QString("Browser is currently OnLine"));
        CloseAndWait(window);
    }
};

KV_GUI_TEST_MAIN(TestWindowEvents)
#include "test_window_events.moc"
