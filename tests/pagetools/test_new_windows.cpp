// What each view does when a page asks for a new window.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "downloads/DownloadListView.h"
#include "popups/frmNewWindow.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QLabel>
#include <QPushButton>

class TestNewWindows : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    frmTabs *window = nullptr;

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
        for (const char *p : {"/p1", "/p2", "/p3", "/posted"})
            server.addPage(p, QByteArray("<html><head><title>") + (p + 1) + "</title></head><body></body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/start").toString());
    }

    void init()
    {
        FreshSession();
        window = new frmTabs;
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Start"), 20000);
    }

    void cleanup()
    {
        for (frmTabs *w : browserWindows())
            CloseAndWait(w);
    }

    void withoutThePromptPopUpsReplaceEachOther()
    {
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

    void thePromptCanRefuse()
    {
        State().PopUpPrompt = true;
        for (const bool closeBox : {false, true}) {
            QString text;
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
        QSignalSpy requests(window->WB2, &HtmlView::NewWindow2);
        openPopUp(window->WB2, "/p2");
        QTRY_COMPARE_WITH_TIMEOUT(requests.count(), 1, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(browserWindows().size(), 1);
        QCOMPARE(window->WB2->url().path(), QString("/start"));
        QCOMPARE(window->windowTitle(), QString("Kestrova Vantorell - p3"));
    }
};

KV_GUI_TEST_MAIN(TestNewWindows)
#include "test_new_windows.moc"
