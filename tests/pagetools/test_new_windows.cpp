// What each view does when a page asks for a new window.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "downloads/DownloadListView.h"
#include "downloads/FileTypeTable.h"
#include "popups/frmNewWindow.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <utility>
#include <QRegularExpression>
#include <QStatusBar>

// Each test starts in a new browser window on the start page and sets State().PopUpPrompt itself
// where it matters. Requests reach the views asynchronously, so the tests wait for a title, a
// count or a window to change.
class TestNewWindows : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    frmTabs *window = nullptr;

    // Asks as a page would, from script and without a click, in whichever view is given.
    // jsonLiteral() turns the address into a quoted JavaScript string. The script runs later, so
    // callers have to wait for what it brings about.
    void openPopUp(HtmlView *view, const QString &path)
    {
        view->runScript(QString("window.open(%1)").arg(HtmlView::jsonLiteral(server.url(path).toString())), {});
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/start", "<html><head><title>Start</title></head><body>"
                                 "<form id=f method=post action=\"/posted\" target=\"_blank\">"
                                 "<input name=q value=1></form></body></html>");
        // Pages that ask again and again, with no one clicking.
        server.addPage("/popup-storm", "<html><head><title>Storm</title></head><body><script>"
                                       "setInterval(function(){window.open('/p1')},50);</script></body></html>");
        // The rising number gives /f0.zip, /f1.zip and so on, so no two requests share an address.
        server.addPage("/download-storm", "<html><head><title>Storm</title></head><body><script>"
                                          "var i=0;setInterval(function(){location.href='/f'+(i++)+'.zip'},50);</script></body></html>");
        // The link covers 200 by 60 pixels from the top left corner, there being no margin, so a
        // click at (40, 30) hits it.
        server.addPage("/link", "<html><head><title>Link</title></head><body style='margin:0'>"
                                "<a href=\"/p2\" style='display:block;width:200px;height:60px;font-size:40px'>p2</a>"
                                "</body></html>");
        // Slow to answer: the page being left goes on asking meanwhile.
        LocalHttpServer::FileBehaviour slowly;
        slowly.contentType = "text/html";
        // With a request every 50 ms, 800 ms leave time for about 16 more from the old page.
        slowly.answerAfterMs = 800;
        server.addFile("/calm", "<html><head><title>Calm</title></head><body></body></html>", slowly);
        // p + 1 skips the slash: the page at /p2 is titled p2, and the window title then tells
        // which page was loaded.
        for (const char *p : {"/p1", "/p2", "/p3", "/posted"})
            server.addPage(p, QByteArray("<html><head><title>") + (p + 1) + "</title></head><body></body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/start").toString());
    }

    void init()
    {
        FreshSession();
        window = new frmTabs;
        QSignalSpy complete(window->WB, &HtmlView::DocumentComplete);
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Start"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), 20000); // nothing is loading any more
    }

    void cleanup()
    {
        for (frmTabs *w : browserWindows())
            CloseAndWait(w);
    }

    void withoutThePromptPopUpsReplaceEachOther()
    {
        // With the prompt off, a request loads in the window it came from. Three in a row leave p3
        // in that window and open no other.
        State().PopUpPrompt = false;
        for (const char *p : {"/p1", "/p2", "/p3"})
            openPopUp(window->WB, p);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - p3"), 20000);
        QCOMPARE(browserWindows().size(), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // A form posted to a new window loads its address here, without its data.
        window->WB->Navigate2(server.url("/start").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Start"), 20000);
        window->WB->runScript("document.getElementById('f').submit()", {});
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - posted"), 20000);
        QCOMPARE(server.lastMethod("/posted"), QString("GET"));
        QCOMPARE(browserWindows().size(), 1);
    }

    // The engine's own menu on a link: the user's choice opens a window without asking.
    void theContextMenusChoiceOpensAWindowWithoutThePrompt_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("new window") << "Open link in new window";
        QTest::newRow("new tab") << "Open link in new tab";
    }
    void theContextMenusChoiceOpensAWindowWithoutThePrompt()
    {
        QFETCH(QString, entry);
        State().PopUpPrompt = true;
        QSignalSpy complete(window->WB, &HtmlView::DocumentComplete);
        window->WB->Navigate2(server.url("/link").toString());
        // Other documents may complete as well, so the signals are searched for the one that
        // carries the link page's address.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(complete.cbegin(), complete.cend(),
                                             [&](const QList<QVariant> &args) { return args.at(0).toUrl() == server.url("/link"); }),
                                 20000);
        QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - Link"));
        bool prompted = false;
        // One watch serves both halves: it has to stay silent while the menu's choice opens a
        // window and to fire when the page asks on its own.
        const QPointer<QTimer> watch = OnNextModal([&](QWidget *modal) {
            prompted = true;
            modal->close();
        }, 60000);
        // The handler refers to locals of this test, so its timer mustn't outlive them, even when
        // a QVERIFY returns early. If the timer has gone by itself, the QPointer is null and
        // delete does nothing.
        const auto stopWatching = qScopeGuard([&watch] { delete watch.data(); });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The view passes input on to this inner widget; a click sent to the view itself wouldn't
        // get to the page.
        QWidget *page = window->WB->focusProxy();
        // The renderer drops input until its first frame is up, and a slow build may get
        // there after the document is complete: click again until the menu shows.
        QVERIFY(QTest::qWaitFor([page] {
            QTest::mouseClick(page, Qt::RightButton, {}, QPoint(40, 30)); // on the link
            return QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, 2000);
        }, 20000));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *choice = nullptr;
        // Menu texts may hold an ampersand that marks the shortcut letter, so it is taken out
        // before comparing. Disabled entries don't count.
        for (QAction *action : menu->actions())
            if (action->text().remove('&') == entry && action->isEnabled())
                choice = action;
        QVERIFY2(choice, qPrintable(entry));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(choice).center());
        QTRY_COMPARE_WITH_TIMEOUT(browserWindows().size(), 2, 20000);
        frmTabs *opened = browserWindows().first() == window ? browserWindows().last() : browserWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), QString("Kestrova Vantorell - p2"), 20000);
        // Checked after the new page has loaded, by when a prompt would have come up.
        QVERIFY(!prompted);

        // The page asking for itself is still asked about.
        openPopUp(window->WB, "/p1");
        QTRY_VERIFY_WITH_TIMEOUT(prompted, 20000);
        QCOMPARE(browserWindows().size(), 2);
    }

    void thePromptCanRefuse()
    {
        State().PopUpPrompt = true;
        // Two requests in a row from script: let the second through, as a user's would be.
        const int interval = std::exchange(RequestGate::MinimumIntervalMs, 0);
        // The interval is static and outlives this test, so it's put back on every way out, a
        // failed check included.
        const auto restore = qScopeGuard([interval] { RequestGate::MinimumIntervalMs = interval; });
        for (const bool closeBox : {false, true}) {
            // Empty again in each round, because a filled text is the sign that the prompt has
            // been met.
            QString text;
            // Starts as the failing value: unless the handler has looked at the buttons, the last
            // check fails.
            bool defaultButton = true;
            OnNextModal([&](QWidget *modal) {
                auto *prompt = qobject_cast<frmNewWindow *>(modal);
                QVERIFY(prompt);
                text = prompt->Label1->text();
                defaultButton = prompt->OKButton->isDefault() || prompt->CancelButton->isDefault();
                if (closeBox)
                    prompt->close();
                else
                    prompt->CancelButton->click();
            });
            openPopUp(window->WB, "/p1");
            QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 20000);
            // text is filled before the prompt closes, so the code waiting on the prompt may still
            // need its turn before its choice is read.
            QCoreApplication::processEvents();
            QCOMPARE(State().NewWindowChoice, QString("NoOpen"));
            QCOMPARE(browserWindows().size(), 1);
            QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - Start"));
            QCOMPARE(text, QString("The web page you are visiting has requested to open a new web browser window.  "
                                   "Would you like to open a new window or cancel the request?"));
            QVERIFY(!defaultButton);
        }
    }

    void thePromptCanOpenANewWindow()
    {
        State().PopUpPrompt = true;
        // One entry here, so that the empty list of the new window below shows it starts with its
        // own.
        window->lstDownloadList->addEntry({"1", "u", "a", ""});
        OnNextModal([](QWidget *modal) { qobject_cast<frmNewWindow *>(modal)->OKButton->click(); });
        openPopUp(window->WB, "/p2");
        QTRY_COMPARE_WITH_TIMEOUT(browserWindows().size(), 2, 20000);
        frmTabs *opened = browserWindows().first() == window ? browserWindows().last() : browserWindows().first();
        QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), QString("Kestrova Vantorell - p2"), 20000);
        QVERIFY(opened->isVisible());
        QCOMPARE(opened->lstDownloadList->rowCount(), 0);
        QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - Start"));
    }

    void theBannerOpensInTheMainViewAndThePreviewNowhere()
    {
        // The setting makes no difference for the banner. A page of its own for each round, p1 and
        // then p3, keeps the first title from passing for the second.
        for (const bool prompt : {true, false}) {
            State().PopUpPrompt = prompt;
            window->WBBanner->Navigate2(server.url("/start").toString());
            QSignalSpy bannerDone(window->WBBanner, &HtmlView::DocumentComplete);
            QVERIFY(bannerDone.wait(20000));
            openPopUp(window->WBBanner, prompt ? "/p1" : "/p3");
            QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(),
                                      QString("Kestrova Vantorell - %1").arg(prompt ? "p1" : "p3"), 20000);
            QCOMPARE(browserWindows().size(), 1);
        }
        window->WB2->Navigate2(server.url("/start").toString());
        QSignalSpy previewDone(window->WB2, &HtmlView::DocumentComplete);
        QVERIFY(previewDone.wait(20000));
        // A request that never came would look just like one that was ignored, so its arrival is
        // counted first.
        QSignalSpy requests(window->WB2, &HtmlView::NewWindow2);
        openPopUp(window->WB2, "/p2");
        QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(browserWindows().size(), 1);
        QCOMPARE(window->WB2->url().path(), QString("/start"));
        QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - p3"));
    }

    void aPageThatAsksForeverGetsOnePromptAndEscEndsIt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("window.open every 50 ms") << "/popup-storm" << "frmNewWindow";
        QTest::newRow("a listed file type every 50 ms") << "/download-storm" << "frmPrompForQueue";
    }
    void aPageThatAsksForeverGetsOnePromptAndEscEndsIt()
    {
        QFETCH(QString, page);
        QFETCH(QString, prompt);
        State().PopUpPrompt = true;
        // Covers both rows: the first meets the PopUpPrompt setting, the second the download
        // settings together with the .zip type below.
        State().DownloadQueue = State().DownloadPrompt = true;
        ReplaceAllFileTypes({".zip"});
        // Counts visible windows only, as a closed prompt may still exist for a while. Each
        // comparison adds 0 or 1.
        const auto prompts = [&] {
            int open = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                open += w->objectName() == prompt && w->isVisible();
            return open;
        };
        // Reads the number the user is shown: "12 requests from this page were refused" gives 12.
        // A missing or hidden label, or any other text, gives 0, so 0 also means that nothing has
        // been refused yet.
        const auto refused = [&] {
            static const QRegularExpression count("^(\\d+) requests? from this page (was|were) refused$");
            const QLabel *counted = window->findChild<QLabel *>("lblRefused");
            const QRegularExpressionMatch match = count.match(counted && counted->isVisible() ? counted->text() : QString());
            return match.hasMatch() ? match.captured(1).toInt() : 0;
        };
        // The user meets the prompt and presses Esc; any prompt after that is one too many.
        QString first;
        int openAtOnce = 0;
        OnNextModal([&](QWidget *modal) {
            first = modal->objectName();
            // Taken before Esc, while the first prompt is still up; a second one stacked on it
            // would make this 2.
            openAtOnce = prompts();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        window->WB->Navigate2(server.url(page).toString());
        QTRY_COMPARE_WITH_TIMEOUT(first, prompt, 20000);
        QCOMPARE(openAtOnce, 1);
        QTRY_COMPARE_WITH_TIMEOUT(prompts(), 0, 10000);
        bool another = false;
        // Armed once no prompt is left, so that the first can't be counted as another.
        const QPointer<QTimer> watch = OnNextModal([&](QWidget *modal) {
            another = true;
            modal->close();
        });
        const auto endWatch = qScopeGuard([&] { delete watch.data(); });
        // Ten requests at 50 ms are half a second of asking, enough for a second prompt to have
        // shown itself.
        QTRY_VERIFY_WITH_TIMEOUT(refused() >= 10, 20000); // the page kept asking: refused, counted
        QVERIFY(!another);
        QCOMPARE(browserWindows().size(), 1);
        QCOMPARE(window->lstDownloadList->rowCount(), 0);
        window->WB->Navigate2(server.url("/calm").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Calm"), 20000);
        QVERIFY(!another); // still refused while the new page was on its way
        QTRY_COMPARE_WITH_TIMEOUT(refused(), 0, 10000); // the new page starts a new count
    }

    // The user's own address, queued instead of opened, is done with: a later refusal of
    // the page's own asks for nothing again.
    void anAddressQueuedIsNotAskedForAgain()
    {
        State().DownloadQueue = true;
        // Without the prompt a listed type goes straight into the download list.
        State().DownloadPrompt = false;
        ReplaceAllFileTypes({".zip"});
        // keyClicks() adds to the text already there.
        window->txtURL->clear();
        QTest::keyClicks(window->txtURL, server.url("/user.zip").toString());
        QTest::keyClick(window->txtURL, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->lstDownloadList->rowCount(), 1, 20000);
        window->WB->runScript("location.href='/page.zip'", {});
        QTRY_COMPARE_WITH_TIMEOUT(window->lstDownloadList->rowCount(), 2, 20000);
        // Leaving for another page gives a repeated request time to arrive before the list is
        // read.
        window->WB->Navigate2(server.url("/calm").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Calm"), 20000);
        QStringList queued;
        for (const DownloadEntry &entry : window->lstDownloadList->entries())
            queued << QUrl(entry.URL).path();
        // A second request for /user.zip would show as a third entry.
        QCOMPARE(queued, QStringList({"/user.zip", "/page.zip"}));
        // The address went into the list without the server being asked for it.
        QCOMPARE(server.requestCount("/user.zip"), 0);
    }
};

KV_GUI_TEST_MAIN(TestNewWindows)
#include "test_new_windows.moc"
