// Queueing navigations by file type, the queue prompt, the view's download dialog and the
// download manager's commands, with the real engine and pages on 127.0.0.1.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "core/SoundCues.h"
#include "downloads/DownloadDialog.h"
#include "downloads/DownloadListView.h"
#include "downloads/DownloadManagerTab.h"
#include "downloads/FileTypeTable.h"
#include "downloads/frmPrompForQueue.h"
#include "popups/RequestGate.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <utility>

class TestDownloadManager : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    QTemporaryDir saveFolder;
    frmTabs *window = nullptr;
    std::unique_ptr<QSignalSpy> cues;

    void openWindow()
    {
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/links").toString());
        window = new frmTabs;
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Links"), 20000);
    }

    // Follows a link of the page, as a click would.
    void follow(const QString &id) { window->WB->runScript(QString("document.getElementById('%1').click()").arg(id), {}); }

    int requestCues() const
    {
        int n = 0;
        for (const QList<QVariant> &cue : *cues)
            n += cue.first().toString().endsWith("/requestDownload.wav");
        return n;
    }

    static DownloadDialog *openDownloadDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<DownloadDialog *>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    static void press(QWidget *modal, const QString &caption)
    {
        QPushButton *button = FindButton<QPushButton>(modal, caption);
        QVERIFY2(button, qPrintable(caption));
        button->click();
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/links", "<html><head><title>Links</title></head><body>"
                                 "<a id=zip href=\"/file.zip\">zip</a> <a id=page href=\"/other.html\">page</a>"
                                 "</body></html>");
        server.addPage("/other.html", "<html><head><title>Other</title></head><body>other</body></html>");
        server.addPage("/framed", "<html><head><title>Framed</title></head><body>"
                                  "<iframe src=\"/inner.zip\"></iframe></body></html>");
        server.addPage("/file.zip", QByteArray("PK\x03\x04 zipped bytes"), "application/zip");
        server.addPage("/inner.zip", "inner", "application/zip");
        server.addPage("/typed.bin", "typed bytes", "application/octet-stream");
        DownloadDialog::openWithDesktop = [](const QString &) {};
    }

    void init()
    {
        FreshSession();
        State().SoundsOn = State().DownloadSounds = true;
        State().DefaultSaveDirectory = saveFolder.path();
        ReplaceAllFileTypes({".zip", ".bin"});
        cues = std::make_unique<QSignalSpy>(&SoundCuePlayer::instance(), &SoundCuePlayer::started);
        openWindow();
    }

    void cleanup()
    {
        while (DownloadDialog *dialog = openDownloadDialog())
            dialog->close();
        CloseAndWait(window);
    }

    void queuesSilentlyWithoutThePrompt()
    {
        State().DownloadQueue = true;
        State().DownloadPrompt = false;
        follow("zip");
        QTRY_COMPARE(window->lstDownloadList->rowCount(), 1);
        const DownloadEntry entry = window->lstDownloadList->entry(0);
        QCOMPARE(entry.Priority, QString("1"));
        QCOMPARE(entry.URL, server.url("/file.zip").toString());
        QVERIFY(entry.AddedAt.contains(" -- "));
        QCOMPARE(entry.AttemptedAt, QString());
        QCOMPARE(window->txtURL->text(), server.url("/links").toString()); // the page that stays
        QCOMPARE(window->WB->url().path(), QString("/links"));
        QCOMPARE(server.requestCount("/file.zip"), 0);
        QCOMPARE(requestCues(), 1);

        // Other pages go ahead; frames of a page are examined too.
        follow("page");
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Other"), 20000);
        window->WB->Navigate2(server.url("/framed").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->lstDownloadList->rowCount(), 2, 20000);
        QCOMPARE(window->lstDownloadList->entry(1).URL, server.url("/inner.zip").toString());
        QCOMPARE(server.requestCount("/inner.zip"), 0);
    }

    void thePromptQueuesWithTheTypedPriority()
    {
        State().DownloadQueue = State().DownloadPrompt = true;
        QString shownUrl;
        bool readOnly = false;
        OnNextModal([&](QWidget *modal) {
            auto *prompt = qobject_cast<frmPrompForQueue *>(modal);
            QVERIFY(prompt);
            QCOMPARE(prompt->windowTitle(), QString("Queue file in Download Manager"));
            QCOMPARE(prompt->cmbPriority->currentText(), QString("1"));
            shownUrl = prompt->txtURL->text();
            readOnly = prompt->txtURL->isReadOnly();
            prompt->cmbPriority->setCurrentText("9 urgent");
            press(prompt, "OK");
        });
        follow("zip");
        QTRY_COMPARE_WITH_TIMEOUT(window->lstDownloadList->rowCount(), 1, 20000);
        QCOMPARE(shownUrl, server.url("/file.zip").toString());
        QVERIFY(readOnly);
        QCOMPARE(window->lstDownloadList->entry(0).Priority, QString("9 urgent"));
        QCOMPARE(State().QueuePromptResult, QString("OK"));
        QCOMPARE(requestCues(), 1);
    }

    void cancelAndTheCloseBoxQueueNothing()
    {
        State().DownloadQueue = State().DownloadPrompt = true;
        // Two script clicks in a row look like a page asking by itself: let the second through.
        const int interval = std::exchange(RequestGate::MinimumIntervalMs, 0);
        const auto restore = qScopeGuard([interval] { RequestGate::MinimumIntervalMs = interval; });
        for (const bool closeBox : {false, true}) {
            bool answered = false;
            OnNextModal([&](QWidget *modal) {
                answered = true;
                if (closeBox)
                    modal->close();
                else
                    press(modal, "Cancel");
            });
            follow("zip");
            QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
            QTest::qWait(0);
            QCOMPARE(State().QueuePromptResult, QString("CANCEL"));
            QCOMPARE(window->lstDownloadList->rowCount(), 0);
            QCOMPARE(window->WB->url().path(), QString("/links"));
        }
        QCOMPARE(server.requestCount("/file.zip"), 0);
        QCOMPARE(requestCues(), 0);
    }

    void downloadNowLetsTheViewSaveTheFile()
    {
        State().DownloadQueue = State().DownloadPrompt = true;
        const QString target = saveFolder.filePath("saved.zip");
        DownloadDialog::chooseSavePath = [&](QWidget *, const QString &suggested) {
            if (!suggested.startsWith(saveFolder.path()))
                return QString();
            return target;
        };
        OnNextModal([](QWidget *modal) { press(modal, "Download Now"); });
        follow("zip");
        DownloadDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = openDownloadDialog()) != nullptr, 20000);
        QVERIFY(dialog->lblFile->text().contains("file.zip"));
        QSignalSpy saved(dialog, &DownloadDialog::saved);
        dialog->cmdSave->click();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("PK\x03\x04 zipped bytes"));
        QCOMPARE(window->lstDownloadList->rowCount(), 0);
        QCOMPARE(requestCues(), 0);
    }

    void neverQueueLetsEverythingThrough()
    {
        State().DownloadQueue = false;
        State().DownloadPrompt = true;
        follow("zip");
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/file.zip"), 1, 20000);
        QCOMPARE(window->lstDownloadList->rowCount(), 0);
    }

    void downloadSelectedAndAddUrl()
    {
        DownloadManagerTab *tab = window->downloadManagerTab;
        // Nothing selected: a message, and the cue all the same.
        QString text, title;
        OnNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            text = box->text();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        tab->DownloadManagerAction(1);
        QCOMPARE(text, QString("You must first select a file."));
        QCOMPARE(title, QString("Download a file"));
        QCOMPARE(requestCues(), 1);

        // Add a URL by hand, then download it through the preview view.
        OnNextModal([](QWidget *modal) {
            auto *prompt = qobject_cast<frmPrompForQueue *>(modal);
            QVERIFY(!prompt->txtURL->isReadOnly());
            QCOMPARE(prompt->txtURL->text(), QString());
            prompt->txtURL->setText("not validated");
            press(prompt, "OK");
        });
        tab->DownloadManagerAction(2);
        QCOMPARE(window->lstDownloadList->entry(0).URL, QString("not validated"));
        QCOMPARE(requestCues(), 1); // adding plays nothing

        window->lstDownloadList->addEntry({"2", server.url("/typed.bin").toString(), "a -- b", ""});
        window->lstDownloadList->topLevelItem(1)->setSelected(true);
        tab->DownloadManagerAction(1);
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount("/typed.bin"), 1, 20000);
        QVERIFY(window->lstDownloadList->entry(1).AttemptedAt.contains(" - "));
        QCOMPARE(window->lstDownloadList->entry(1).AddedAt, QString("a -- b"));
        QCOMPARE(requestCues(), 2);

        // "Download Now" in the add prompt hands the typed address over, adding nothing.
        OnNextModal([this](QWidget *modal) {
            qobject_cast<frmPrompForQueue *>(modal)->txtURL->setText(server.url("/other.html").toString());
            press(modal, "Download Now");
        });
        tab->DownloadManagerAction(2);
        QTRY_COMPARE_WITH_TIMEOUT(window->WB2->url().path(), QString("/other.html"), 20000);
        QCOMPARE(window->lstDownloadList->rowCount(), 2);
        tab->DownloadManagerAction(99); // nothing
    }

    void deletingAsksFirst()
    {
        DownloadManagerTab *tab = window->downloadManagerTab;
        DownloadListView *list = window->lstDownloadList;
        list->addEntry({"1", "http://127.0.0.1/same.zip", "a", ""});
        list->addEntry({"1", "http://127.0.0.1/same.zip", "b", ""});
        auto answer = [](QMessageBox::StandardButton button, QString *text = nullptr, QString *title = nullptr) {
            OnNextModal([=](QWidget *modal) {
                auto *box = qobject_cast<QMessageBox *>(modal);
                if (text)
                    *text = box->text();
                if (title)
                    *title = box->windowTitle();
                box->button(button)->click();
            });
        };
        QString text, title;
        answer(QMessageBox::Ok, &text, &title);
        tab->DownloadManagerAction(3);
        QCOMPARE(title, QString("Delete File from Download List"));

        list->topLevelItem(1)->setSelected(true);
        answer(QMessageBox::No, &text, &title);
        tab->DownloadManagerAction(3);
        QCOMPARE(text, QString("Do you want to permanently delete http://127.0.0.1/same.zip from Download List"));
        QCOMPARE(title, QString("Delete URL?"));
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(cues->count(), 0);

        answer(QMessageBox::Yes);
        tab->DownloadManagerAction(3);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->entry(0).AddedAt, QString("a"));
        QVERIFY(cues->last().first().toString().endsWith("/removeDownload.wav"));

        answer(QMessageBox::No, &text, &title);
        tab->DownloadManagerAction(4);
        QCOMPARE(text, QString("You have selected to delete all files from the download list.\r\nAre you Sure?"));
        QCOMPARE(title, QString("Delete URLs?"));
        QCOMPARE(list->rowCount(), 1);
        for (int round = 0; round < 2; ++round) { // the second time on an empty list
            answer(QMessageBox::Yes);
            tab->DownloadManagerAction(4);
            QCOMPARE(list->rowCount(), 0);
            QVERIFY(cues->last().first().toString().endsWith("/removeAllDownloads.wav"));
        }
    }

    void theFirstWindowsQueueSurvivesARestart()
    {
        State().DownloadQueue = true;
        State().DownloadPrompt = false;
        follow("zip");
        QTRY_COMPARE(window->lstDownloadList->rowCount(), 1);
        const DownloadEntries queued = window->lstDownloadList->entries();
        auto *second = new frmTabs;
        second->lstDownloadList->addEntry({"1", "http://127.0.0.1/second.zip", "x", ""});
        CloseAndWait(window);
        CloseAndWait(second); // after the first: the stored list is not wiped
        ResetState();
        ResetBrowserSession();
        LoadAllSettings();
        window = FirstBrowserWindow();
        QVERIFY(window);
        QCOMPARE(window->lstDownloadList->entries(), queued);
    }
};

KV_GUI_TEST_MAIN(TestDownloadManager)
#include "test_download_manager.moc"
