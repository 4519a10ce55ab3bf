// The download dialog against a real server on 127.0.0.1 that drops, stalls and trickles,
// and downloads the engine starts by itself (download links, attachments) meeting the queue.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "downloads/DownloadDialog.h"
#include "downloads/DownloadListView.h"
#include "downloads/FileTypeTable.h"
#include "downloads/frmPrompForQueue.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

class TestDownloadDialog : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    QTemporaryDir saveFolder;
    frmTabs *window = nullptr;
    QList<QPointer<DownloadDialog>> dialogsSeen;

    static QByteArray randomBytes(int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(size);
        for (char &c : bytes)
            c = char(generator.generate());
        return bytes;
    }

    static QList<DownloadDialog *> openDialogs()
    {
        QList<DownloadDialog *> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<DownloadDialog *>(w); dialog && dialog->isVisible())
                dialogs << dialog;
        return dialogs;
    }

    // Clicks a link of the links page, with the mouse where the link is.
    void clickLink(const QString &id)
    {
        const QVariant box = scriptResult(window->WB, QString("(function(){var r=document.getElementById('%1')"
                                                              ".getBoundingClientRect();return [r.left+r.width/2,"
                                                              "r.top+r.height/2];})()").arg(id));
        const QVariantList xy = box.toList();
        QCOMPARE(xy.size(), 2);
        const QPoint at(int(xy[0].toDouble()), int(xy[1].toDouble()));
        QWidget *target = window->WB->focusProxy() ? window->WB->focusProxy() : window->WB;
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    DownloadDialog *waitForDialog()
    {
        if (!QTest::qWaitFor([] { return !openDialogs().isEmpty(); }, 20000))
            return nullptr;
        return openDialogs().first();
    }

    // Serves the file and navigates to it; the dialog that opens, or null.
    DownloadDialog *startDownload(const QString &path, const QByteArray &body,
                                  const LocalHttpServer::FileBehaviour &how)
    {
        server.addFile(path, body, how);
        window->WB->Navigate2(server.url(path).toString());
        return waitForDialog();
    }

    static void click(QPushButton *button)
    {
        QVERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void saveInto(DownloadDialog *dialog, const QString &target)
    {
        DownloadDialog::chooseSavePath = [target](QWidget *, const QString &) { return target; };
        click(dialog->cmdSave);
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/links", "<html><head><title>Links</title></head><body style='font-size:30px'>"
                                 "<p><a id=zip href=\"/file.zip\">zip</a></p>"
                                 "<p><a id=plain href=\"/plain.bin\">plain</a></p>"
                                 "<p><a id=dl download href=\"/dl.zip\">download attribute</a></p>"
                                 "<p><a id=attach href=\"/attach?id=3\">attachment</a></p>"
                                 "</body></html>");
        server.addPage("/file.zip", "PK zipped", "application/zip");
        server.addPage("/plain.bin", "plain bytes", "application/octet-stream");
        server.addPage("/dl.zip", "PK download link", "text/plain");
        LocalHttpServer::FileBehaviour attachment;
        attachment.extraHeaders = "Content-Disposition: attachment; filename=\"report.zip\"\r\n";
        server.addFile("/attach?id=3", "PK attached", attachment);
        DownloadDialog::openWithDesktop = [](const QString &) {};
        connect(BrowserProfile(), &QWebEngineProfile::downloadRequested, this, [this] {
            QTimer::singleShot(0, this, [this] {
                for (DownloadDialog *dialog : openDialogs())
                    if (!dialogsSeen.contains(dialog))
                        dialogsSeen << dialog;
            });
        });
    }

    void init()
    {
        FreshSession();
        State().DefaultSaveDirectory = saveFolder.path();
        State().DownloadQueue = false;
        ReplaceAllFileTypes({".zip"});
        dialogsSeen.clear();
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/links").toString());
        window = new frmTabs;
        window->show();
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Links"), 20000);
    }

    void cleanup()
    {
        DownloadDialog::StallTimeoutMs = 60000;
        for (DownloadDialog *dialog : openDialogs())
            dialog->close();
        CloseAndWait(window);
    }

    void aDroppedConnectionIsOneDialogThatRetries()
    {
        const QByteArray body = randomBytes(600 * 1024);
        LocalHttpServer::FileBehaviour dropping;
        dropping.dropAfter = 10 * 1024;
        dropping.dropTimes = 1000; // every answer, the engine's own retries included
        DownloadDialog *dialog = startDownload("/drop.bin", body, dropping);
        QVERIFY(dialog);
        QSignalSpy failed(dialog, &DownloadDialog::failed);
        QVERIFY(failed.wait(20000));
        QCOMPARE(openDialogs().size(), 1);
        QCOMPARE(dialogsSeen.size(), 1);
        QVERIFY2(server.requestCount("/drop.bin") > 1, "the engine tried again by itself");
        QVERIFY(dialog->lblFile->text().contains("File: drop.bin\n"));
        const QString text = dialog->lblStatus->text();
        QVERIFY2(text.startsWith("The connection failed"), qPrintable(text));
        QVERIFY2(!text.contains("cancel", Qt::CaseInsensitive), qPrintable(text));
        QVERIFY(dialog->cmdRetry->isVisible());
        // The address bar shows the page that stays on screen.
        QCOMPARE(window->txtURL->text(), server.url("/links").toString());

        // The server mends its ways; Retry goes on where the transfer stopped.
        const QString target = saveFolder.filePath("drop.bin");
        saveInto(dialog, target);
        QVERIFY(!QFile::exists(target)); // nothing under the chosen name before it is whole
        server.addFile("/drop.bin", body);
        QSignalSpy saved(dialog, &DownloadDialog::saved);
        click(dialog->cmdRetry);
        QVERIFY(saved.wait(20000));
        QVERIFY(server.lastRange("/drop.bin").startsWith("bytes="));
        QVERIFY(contents(target) == body);
        QCOMPARE(dialogsSeen.size(), 1);
        QVERIFY(dialog->cmdOpenFolder->isVisible());
        QCOMPARE(dialog->cmdCancel->text(), QString("Close"));
    }

    void aStalledTransferSaysSoAndStartsAgain()
    {
        DownloadDialog::StallTimeoutMs = 1500;
        const QByteArray body = randomBytes(300 * 1024);
        LocalHttpServer::FileBehaviour stalling;
        stalling.stallAfter = 20 * 1024;
        stalling.stallTimes = 1;
        DownloadDialog *dialog = startDownload("/stall.bin", body, stalling);
        QVERIFY(dialog);
        QSignalSpy stalled(dialog, &DownloadDialog::stalled);
        QVERIFY(stalled.wait(20000));
        QVERIFY2(dialog->lblStatus->text().startsWith("No data has arrived for 1 s"),
                 qPrintable(dialog->lblStatus->text()));
        const QString target = saveFolder.filePath("stall.bin");
        saveInto(dialog, target);
        QSignalSpy saved(dialog, &DownloadDialog::saved);
        click(dialog->cmdRetry);
        QVERIFY(saved.wait(20000));
        QCOMPARE(server.requestCount("/stall.bin"), 2);
        QVERIFY(contents(target) == body);
        QCOMPARE(dialogsSeen.size(), 1);
        QCOMPARE(openDialogs().size(), 1);
    }

    void pauseAndResumeASlowTransfer()
    {
        const QByteArray body = randomBytes(8 * 1024 * 1024);
        LocalHttpServer::FileBehaviour slow;
        slow.chunkBytes = 16 * 1024;
        slow.intervalMs = 10;
        DownloadDialog *dialog = startDownload("/slow.bin", body, slow);
        QVERIFY(dialog);
        QVERIFY(dialog->lblFile->text().contains("slow.bin"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->progress->value() > 100, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->lblSpeed->text().contains("/s, "), 15000); // speed and time left
        click(dialog->cmdPause);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->cmdPause->text(), QString("&Resume"), 5000);
        QCOMPARE(dialog->lblStatus->text(), QString("Paused."));
        const int pausedAt = dialog->progress->value();
        QVERIFY(pausedAt < 1000);
        const QString target = saveFolder.filePath("slow.bin");
        saveInto(dialog, target);
        QVERIFY(!QFile::exists(target));
        QSignalSpy saved(dialog, &DownloadDialog::saved);
        click(dialog->cmdPause); // now Resume
        QVERIFY(saved.wait(30000));
        QVERIFY(contents(target) == body);
        QCOMPARE(dialogsSeen.size(), 1);
    }

    // Download links and attachments meet the same queue as navigations.
    void downloadsTheEngineStartsMeetTheQueue_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("queuedUrl"); // empty: not queued
        QTest::addColumn<bool>("dialog");
        for (const auto &[link, path] : {std::pair{"dl", "/dl.zip"}, std::pair{"attach", "/attach?id=3"}}) {
            QTest::addRow("%s, never queue", link) << link << "never" << "" << true;
            QTest::addRow("%s, queue silently", link) << link << "silent" << path << false;
            QTest::addRow("%s, prompt, OK", link) << link << "OK" << path << false;
            QTest::addRow("%s, prompt, Download Now", link) << link << "Download Now" << "" << true;
            QTest::addRow("%s, prompt, Cancel", link) << link << "Cancel" << "" << false;
        }
    }

    void downloadsTheEngineStartsMeetTheQueue()
    {
        QFETCH(QString, link);
        QFETCH(QString, mode);
        QFETCH(QString, queuedUrl);
        QFETCH(bool, dialog);
        State().DownloadQueue = mode != "never";
        State().DownloadPrompt = mode != "never" && mode != "silent";
        bool prompted = false;
        QString shown;
        QTimer *watch = nullptr;
        if (State().DownloadPrompt)
            watch = OnNextModal([&](QWidget *modal) {
                auto *prompt = qobject_cast<frmPrompForQueue *>(modal);
                QVERIFY(prompt);
                prompted = true;
                shown = prompt->txtURL->text();
                prompt->cmbPriority->setCurrentText("3");
                FindButton<QPushButton>(prompt, mode)->click();
            });
        const QString path = link == "dl" ? "/dl.zip" : "/attach?id=3";
        const int before = server.requestCount(path);
        clickLink(link);
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount(path) > before, 20000);
        if (watch)
            QTRY_VERIFY_WITH_TIMEOUT(prompted, 20000);
        if (dialog) {
            QVERIFY(waitForDialog());
            QVERIFY(openDialogs().first()->lblFile->text().contains(link == "dl" ? "dl.zip" : "report.zip"));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!queuedUrl.isEmpty() ? window->lstDownloadList->rowCount() == 1 : prompted, 20000);
            QVERIFY(QTest::qWaitFor([] { return !openDialogs().isEmpty(); }, 300) == false);
        }
        if (prompted)
            QCOMPARE(shown, server.url(path).toString());
        QCOMPARE(window->lstDownloadList->rowCount(), queuedUrl.isEmpty() ? 0 : 1);
        if (!queuedUrl.isEmpty()) {
            QCOMPARE(window->lstDownloadList->entry(0).URL, server.url(queuedUrl).toString());
            QCOMPARE(window->lstDownloadList->entry(0).Priority, QString(mode == "OK" ? "3" : "1"));
        }
        QCOMPARE(window->txtURL->text(), server.url("/links").toString());
        QCOMPARE(window->WB->url().path(), QString("/links"));
    }

    void theAddressBarShowsThePageThatStays()
    {
        // Queued: the file's address comes and goes, the page's stays.
        State().DownloadQueue = true;
        State().DownloadPrompt = false;
        clickLink("zip");
        QTRY_COMPARE_WITH_TIMEOUT(window->lstDownloadList->rowCount(), 1, 20000);
        QCOMPARE(window->txtURL->text(), server.url("/links").toString());
        // Not listed: the file downloads and the page, with its address, stays.
        clickLink("plain");
        QVERIFY(waitForDialog());
        QCOMPARE(window->txtURL->text(), server.url("/links").toString());
        QCOMPARE(window->WB->url().path(), QString("/links"));
    }

    void openFolderShowsTheFileInTheFileManager()
    {
        if (QStandardPaths::findExecutable("xdg-open").isEmpty())
            QSKIP("xdg-open is not installed");
        // A file manager of our own, known to the desktop as the handler of folders.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString seen = saveFolder.filePath("file-manager-saw");
        const QString script = saveFolder.filePath("file-manager.sh");
        QFile::remove(seen);
        QDir().mkpath(data + "/applications");
        QDir().mkpath(config);
        QFile program(script);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(seen).toUtf8());
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(data + "/applications/test-file-manager.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(QString("[Desktop Entry]\nType=Application\nName=Files\nExec=%1 %f\nMimeType=inode/directory;\n")
                        .arg(script).toUtf8());
        entry.close();
        QFile list(config + "/mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\ninode/directory=test-file-manager.desktop\n");
        list.close();

        // xdg-open opens things only where there is a display, as on the user's desktop.
        const QByteArray display = qgetenv("DISPLAY");
        const auto restore = qScopeGuard([display] { qputenv("DISPLAY", display); });
        if (display.isEmpty())
            qputenv("DISPLAY", ":0");

        clickLink("plain");
        DownloadDialog *dialog = waitForDialog();
        QVERIFY(dialog);
        const QString target = saveFolder.filePath("plain.bin");
        QSignalSpy saved(dialog, &DownloadDialog::saved);
        saveInto(dialog, target);
        QVERIFY(saved.count() || saved.wait(20000));
        click(dialog->cmdOpenFolder);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen), 20000);
        QCOMPARE(QFileInfo(QString::fromUtf8(contents(seen))).canonicalFilePath(),
                 QFileInfo(saveFolder.path()).canonicalFilePath());
    }
};

KV_GUI_TEST_MAIN(TestDownloadDialog)
#include "test_download_dialog.moc"
