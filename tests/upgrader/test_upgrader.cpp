// The upgrade downloader against releases served from 127.0.0.1: the program file is
// replaced exactly once, in the good case only: a newer release, signed, whole, in time.
#include "SigningKey.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "upgrader/frmDownloadUpgrade.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Publishes a set of good and faulty releases on a local server, then drives the real download
// window against each and looks at what became of the program file. A release is a path plus the
// same path with ".statement" and ".sig", and the signature covers the statement rather than the
// file. The server, keys, release bytes and shortened time limits are set up once and shared,
// while the program file is written afresh before each test. The tests go through the window's
// button, label and finished signal, as a user would see them.
class TestUpgrader : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    SigningKey key;
    SigningKey wrongKey;
    QByteArray release;
    QTemporaryDir folder;
    QString target;

    // A file that is missing or cannot be opened reads as empty, which matches neither the old
    // program nor the release, so the comparison fails.
    QByteArray programFile() const
    {
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Runs one download of path; returns whether the window reported the file replaced.
    bool download(const QString &path, QString *status = nullptr, const QString &into = QString())
    {
        // The 64 is the upgrade's size in KB as told to the window. The good release is 70000
        // bytes, over 64 * 1024 = 65536, and must still be accepted, so the figure cannot be
        // treated as an exact limit in bytes.
        frmDownloadUpgrade window({server.url(path).toString(), 64}, into.isEmpty() ? target : into);
        QSignalSpy finished(&window, &frmDownloadUpgrade::finished);
        window.btnStartDL->click();
        // QVERIFY leaves its function with a bare return, which a function returning bool does not
        // allow, so it sits in a lambda. A failure is recorded, but download() itself carries on.
        [&] { QVERIFY(finished.wait(20000)); }();
        if (status)
            *status = window.Label1->text();
        // After a timeout the spy is empty, so this is tested before first() is called, and the
        // download counts as not replaced.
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

    // A release with its statement and the statement's signature, as the maker publishes it.
    void publish(const QString &path, const QByteArray &body, const QString &version = "1.0.7",
                 const QByteArray &describes = QByteArray(), const SigningKey *signer = nullptr)
    {
        // With no describes given, the statement tells the truth about body. Passing other bytes
        // makes a validly signed statement that does not fit what is served, as for tampered.bin.
        const QByteArray file = describes.isNull() ? body : describes;
        const QByteArray statement
            = ReleaseStatement(version, file.size(), QCryptographicHash::hash(file, QCryptographicHash::Sha256));
        server.addPage(path, body, "application/octet-stream");
        server.addPage(path + ".statement", statement, "text/plain");
        server.addPage(path + ".sig", (signer ? *signer : key).sign(statement), "application/octet-stream");
    }

private slots:
    void initTestCase()
    {
        // The upgrader now accepts this run's key, so wrongKey makes signatures that are well
        // formed but must be refused.
        SetUpgradePublicKey(key.publicKey());
        for (int i = 0; i < 70000; ++i) // not a multiple of 256, more than one chunk
            release.append(char(i * 7));
        QByteArray tampered = release;
        // One flipped bit keeps the length at 70000, so only the hash can show the change.
        tampered[1000] = char(tampered[1000] ^ 1);
        publish("/good.bin", release);
        publish("/tampered.bin", tampered, "1.0.7", release);
        publish("/wrongkey.bin", release, "1.0.7", QByteArray(), &wrongKey);
        // These two are correct in everything but the version: 1.0.5 is below and 1.0.6 equal to
        // the version the upgrader must beat, so a valid signature alone is not enough.
        publish("/older.bin", release, "1.0.5");
        publish("/same.bin", release, "1.0.6");
        publish("/empty.bin", QByteArray(""), "1.0.7", QByteArray(""));
        server.addPage("/unsigned.bin", release, "application/octet-stream");
        // A signature of the file alone, as releases were once signed: no statement.
        server.addPage("/oldstyle.bin", release, "application/octet-stream");
        server.addPage("/oldstyle.bin.sig", key.sign(release), "application/octet-stream");
        publish("/oldsig.bin", release);
        // This has to come after publish(), because it takes the place of the signature served at
        // the same path. The statement stays, but the signature now belongs to the file's bytes.
        server.addPage("/oldsig.bin.sig", key.sign(release), "application/octet-stream");
        // Size, hash and key are all right here, so the program name is the only ground for
        // refusal.
        const QByteArray otherProgram = "program: something-else\nversion: 1.0.7\nsize: 70000\nsha256: "
            + QCryptographicHash::hash(release, QCryptographicHash::Sha256).toHex() + "\n";
        publish("/otherprogram.bin", release);
        server.addPage("/otherprogram.bin.statement", otherProgram, "text/plain");
        server.addPage("/otherprogram.bin.sig", key.sign(otherProgram), "application/octet-stream");
        server.addRawResponse("/cut.bin", "HTTP/1.1 200 OK\r\nContent-Length: 70000\r\nConnection: close\r\n\r\n"
                                              + release.left(30000));
        // Without a Content-Length, the closing connection looks like a normal end of the body. No
        // statement is served for it either, yet the reason expected is the missing bytes, not the
        // signature.
        server.addRawResponse("/cut-unannounced.bin", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + release.left(30000));
        server.addSilence("/stall.bin");
        const QByteArray open = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        // Large chunks run into the size limit, while the single bytes of trickle.bin stay far
        // below it and can only run into the time limit.
        server.addStream("/endless.bin", open, QByteArray(65536, 'x'), 1);
        server.addStream("/trickle.bin", open, "x", 100);
        // 2147483648 is 2^31, one more than a signed 32-bit integer holds. The message must quote
        // it unchanged.
        server.addStream("/huge.bin", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", QByteArray(1024, 'x'), 50);
        publish("/endless-sig.bin", release);
        server.addStream("/endless-sig.bin.sig", open, QByteArray(65536, 's'), 1);
        server.addStream("/slow-start.bin", open, QByteArray(), 1000);
        target = folder.filePath("kestrova-vantorell");
        // These limits are static, so they hold for each window in the run. They are short enough
        // for a stalled or slow download to end well inside the 20000 ms that download() waits.
        frmDownloadUpgrade::RequestTimeoutMs = 1500;
        TransferLimits::GraceMs = 2000; // then 64 KB/s: 3 s in all for the 64 KB asked for
        TransferLimits::FloorKbPerSecond = 64;
    }

    // Qt Test runs this before each test and each data row, so no row sees a file that an earlier
    // one replaced.
    void init()
    {
        QFile::remove(target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the old program");
        file.close();
        // A newly created file is not executable, so the bit is set here for the good release to
        // preserve.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void onlyAVerifiedNewerReleaseReplacesTheProgram_data()
    {
        // The reason is a fragment of the status text. It ties each row to its own check, so that
        // a refusal on some other ground does not pass.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tampered byte") << "/tampered.bin" << "does not match";
        QTest::newRow("wrong key") << "/wrongkey.bin" << "not signed";
        QTest::newRow("no signature") << "/unsigned.bin" << "signature could not be fetched";
        QTest::newRow("old-style signature alone") << "/oldstyle.bin" << "signature could not be fetched";
        QTest::newRow("old-style signature with a statement") << "/oldsig.bin" << "not signed";
        QTest::newRow("statement for another program") << "/otherprogram.bin" << "not signed";
        QTest::newRow("older release, validly signed") << "/older.bin" << "not newer";
        QTest::newRow("same version, validly signed") << "/same.bin" << "not newer";
        QTest::newRow("signed empty file") << "/empty.bin" << "incomplete";
        QTest::newRow("cut halfway") << "/cut.bin" << "download";
        QTest::newRow("cut, no length announced") << "/cut-unannounced.bin" << "incomplete";
        QTest::newRow("not found") << "/missing.bin" << "download failed";
        QTest::newRow("stalls") << "/stall.bin" << "timed out";
        QTest::newRow("endless body") << "/endless.bin" << "more than the upgrade's 64 KB";
        QTest::newRow("announces 2 GB") << "/huge.bin" << "announced 2147483648 bytes";
        QTest::newRow("endless signature") << "/endless-sig.bin" << "signature is too large";
        QTest::newRow("trickles a byte at a time") << "/trickle.bin" << "too slow";
    }

    void onlyAVerifiedNewerReleaseReplacesTheProgram()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QString status;
        QVERIFY(!download(path, &status));
        QVERIFY2(status.contains(reason), qPrintable(status));
        QCOMPARE(programFile(), QByteArray("the old program"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1); // nothing left beside it
    }

    void aPasswordInTheAddressNeverShows()
    {
        QUrl address = server.url("/slow-start.bin");
        address.setUserInfo("maker:hunter2secret");
        frmDownloadUpgrade window({address.toString(), 64}, target);
        QSignalSpy finished(&window, &frmDownloadUpgrade::finished);
        window.btnStartDL->click();
        // The click only starts the download. Looking for the password before the address is on
        // the label would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(window.Label1->text().startsWith("Downloading "), 10000);
        QVERIFY2(!window.Label1->text().contains("hunter2"), qPrintable(window.Label1->text()));
        QVERIFY(window.Label1->text().contains(server.url("/slow-start.bin").toString()));
        // The transfer is allowed to end before the window, a local of this test, is destroyed.
        QVERIFY(finished.wait(20000));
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
        // The folder does not exist, so writing fails even for a user whom file permissions would
        // not stop.
        QVERIFY(!download("/good.bin", &status, folder.filePath("no-such-folder/kestrova-vantorell")));
        QVERIFY2(status.contains("could not be written"), qPrintable(status));
        QCOMPARE(programFile(), QByteArray("the old program"));
    }

    void theRateLineStartsAtZero()
    {
        // Nothing is clicked here: the zero line and the running one-second timer must be there as
        // soon as the window is built.
        frmDownloadUpgrade window({server.url("/good.bin").toString(), 2000}, target);
        QVERIFY(window.Label2->text().startsWith("0.00 KB/ 2000 KB @ "));
        QCOMPARE(window.Timer1->interval(), 1000);
        QVERIFY(window.Timer1->isActive());
        QCOMPARE(window.windowTitle(), QString("Download Kestrova Vantorell Upgrade"));
    }
};

KV_GUI_TEST_MAIN(TestUpgrader)
#include "test_upgrader.moc"
