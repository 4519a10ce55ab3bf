// The upgrade downloader against releases served from 127.0.0.1: the program file is
// replaced exactly once, in the good case only.
#include "SigningKey.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

class TestUpgrader : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    SigningKey key;
    SigningKey wrongKey;
    QByteArray release;
    QTemporaryDir folder;
    QString target;

    QByteArray programFile() const
    {
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Runs one download of path; returns whether the window reported the file replaced.
    bool download(const QString &path, QString *status = nullptr, const QString &into = QString())
    {
        frmDownloadUpgrade window({server.url(path).toString(), 64}, into.isEmpty() ? target : into);
        QSignalSpy finished(&window, &frmDownloadUpgrade::finished);
        window.btnStartDL->click();
        [&] { QVERIFY(finished.wait(20000)); }();
        if (status)
            *status = window.Label1->text();
        const bool replaced = !finished.isEmpty() && finished.first().first().toBool();
        if (replaced) {
            [&] {
                QCOMPARE(window.Label1->text(), QString("Download complete."));
                QVERIFY(!window.cmdLaunch->isHidden());
                QVERIFY(window.btnStartDL->isHidden());
            }();
        } else {
            [&] { QVERIFY(window.cmdLaunch->isHidden()); }();
        }
        return replaced;
    }

private slots:
    void initTestCase()
    {
        SetUpgradePublicKey(key.publicKey());
        for (int i = 0; i < 70000; ++i) // not a multiple of 256, more than one chunk
            release.append(char(i * 7));
        QByteArray tampered = release;
        tampered[1000] = char(tampered[1000] ^ 1);
        server.addPage("/good.bin", release, "application/octet-stream");
        server.addPage("/good.bin.sig", key.sign(release), "application/octet-stream");
        server.addPage("/tampered.bin", tampered, "application/octet-stream");
        server.addPage("/tampered.bin.sig", key.sign(release), "application/octet-stream");
        server.addPage("/wrongkey.bin", release, "application/octet-stream");
        server.addPage("/wrongkey.bin.sig", wrongKey.sign(release), "application/octet-stream");
        server.addPage("/unsigned.bin", release, "application/octet-stream");
        server.addRawResponse("/cut.bin", "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\nConnection: close\r\n\r\n"
                                              + release.left(30000));
        server.addPage("/cut.bin.sig", key.sign(release.left(30000)), "application/octet-stream");
        server.addSilence("/stall.bin");
        target = folder.filePath("kestrova-vantorell");
        frmDownloadUpgrade::RequestTimeoutMs = 1500;
    }

    void init()
    {
        QFile::remove(target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the old program");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void onlyAVerifiedDownloadReplacesTheProgram_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tampered byte") << "/tampered.bin" << "not signed";
        QTest::newRow("wrong key") << "/wrongkey.bin" << "not signed";
        QTest::newRow("no signature") << "/unsigned.bin" << "signature could not be fetched";
        QTest::newRow("cut halfway") << "/cut.bin" << "download";
        QTest::newRow("not found") << "/missing.bin" << "download failed";
        QTest::newRow("stalls") << "/stall.bin" << "download failed";
    }

    void onlyAVerifiedDownloadReplacesTheProgram()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QString status;
        QVERIFY(!download(path, &status));
        QVERIFY2(status.contains(reason), qPrintable(status));
        QCOMPARE(programFile(), QByteArray("the old program"));
    }

    void theGoodReleaseReplacesItOnceKeepingTheExecutableBit()
    {
        QVERIFY(download("/good.bin"));
        QCOMPARE(programFile(), release);
        QVERIFY(QFile::permissions(target) & QFileDevice::ExeOwner);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    }

    void anUnwritableFolderLeavesEverythingAsItWas()
    {
        QString status;
        QVERIFY(!download("/good.bin", &status, folder.filePath("no-such-folder/kestrova-vantorell")));
        QVERIFY2(status.contains("could not be written"), qPrintable(status));
        QCOMPARE(programFile(), QByteArray("the old program"));
    }

    void theRateLineStartsAtZero()
    {
        frmDownloadUpgrade window({server.url("/good.bin").toString(), 2000}, target);
        QVERIFY(window.Label2->text().startsWith("0.00 KB/ 2000 KB @ "));
        QCOMPARE(window.Timer1->interval(), 1000);
        QVERIFY(window.Timer1->isActive());
        QCOMPARE(window.windowTitle(), QString("Download Kestrova Vantorell Upgrade"));
    }
};

KV_GUI_TEST_MAIN(TestUpgrader)
#include "test_upgrader.moc"
