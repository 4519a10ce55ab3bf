#include "SigningKey.h"
#include "support/GuiTest.h"
#include "support/SmallFileSystem.h"
#include "upgrader/UpgradeLogic.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <unistd.h>
#include <QTemporaryDir>

class TestUpgradeLogic : public QObject {
    Q_OBJECT

private slots:
    void arguments_data()
    {
        // What a version page may put in LOCATIONURL and FILESIZE, as the upgrader receives it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("one") << QStringList{"http://127.0.0.1/k"} << false;
        QTest::newRow("address and size") << QStringList{"http://127.0.0.1/k", "2000"} << true;
        QTest::newRow("https") << QStringList{"https://127.0.0.1:8443/k.bin", "1"} << true;
        QTest::newRow("largest size") << QStringList{"http://127.0.0.1/k", "32767"} << true;
        QTest::newRow("size 0") << QStringList{"http://127.0.0.1/k", "0"} << false;
        QTest::newRow("size 99999") << QStringList{"http://127.0.0.1/k", "99999"} << false;
        QTest::newRow("size 32768") << QStringList{"http://127.0.0.1/k", "32768"} << false;
        QTest::newRow("leading number") << QStringList{"http://127.0.0.1/k", "12abc"} << false;
        QTest::newRow("fraction") << QStringList{"http://127.0.0.1/k", "2.5"} << false;
        QTest::newRow("negative") << QStringList{"http://127.0.0.1/k", "-5"} << false;
        QTest::newRow("size with a trailing line break") << QStringList{"http://127.0.0.1/k", "7\n"} << false;
        QTest::newRow("-platform vnc") << QStringList{"-platform", "vnc"} << false;
        QTest::newRow("-platformpluginpath") << QStringList{"-platformpluginpath", "/tmp/evil"} << false;
        QTest::newRow("option after the two") << QStringList{"http://127.0.0.1/k", "7", "-platform", "vnc"} << false;
        QTest::newRow("file address") << QStringList{"file:///etc/passwd", "7"} << false;
        QTest::newRow("javascript address") << QStringList{"javascript:alert(1)", "7"} << false;
        QTest::newRow("relative address") << QStringList{"/k.bin", "7"} << false;
        QTest::newRow("no host") << QStringList{"http:///k.bin", "7"} << false;
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        const std::optional<UpgradeArguments> read = ReadUpgradeArguments(arguments);
        QCOMPARE(read.has_value(), accepted);
        if (read) {
            QCOMPARE(read->url, arguments[0]);
            QCOMPARE(int(read->sizeKb), arguments[1].toInt());
        }
    }

    void optionsInTheArgumentsNeverReachQt()
    {
        // "-platform vnc" handed to Qt would start a VNC server on port 5900.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, 5900);
        if (probe.waitForConnected(1000))
            QSKIP("something already listens on port 5900");
        QProcess upgrader;
        upgrader.start(KV_UPGRADER_PROGRAM, {"-platform", "vnc"});
        QVERIFY(upgrader.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += upgrader.readAllStandardError()).contains("cannot be run on its own"), 20000);
        probe.connectToHost(QHostAddress::LocalHost, 5900);
        QVERIFY(!probe.waitForConnected(1000));
        upgrader.kill();
        upgrader.waitForFinished();

        // Without a display, --version still answers.
        QProcess version;
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.remove("QT_QPA_PLATFORM");
        bare.remove("DISPLAY");
        version.setProcessEnvironment(bare);
        version.start(KV_UPGRADER_PROGRAM, {"--version"});
        QVERIFY(version.waitForFinished(20000));
        QCOMPARE(version.exitCode(), 0);
        QVERIFY(version.readAllStandardOutput().startsWith("upgrade-vantorell 1.0.6"));
    }

    void aFullDiskSaysSoAndKeepsTheOldProgram()
    {
        // Runs itself again inside a mount namespace of its own, on a 256 KB file system.
        const QString folder = SmallFileSystemFolder();
        if (folder.isEmpty()) {
            if (::geteuid() != 0)
                QSKIP("a file system of our own needs root (unshare -m)");
            QTemporaryDir mountPoint;
            QByteArray output;
            const int code = RunOnSmallFileSystem(mountPoint.path(), 256, {"aFullDiskSaysSoAndKeepsTheOldProgram"}, &output);
            QVERIFY2(code == 0 && output.contains("PASS   : TestUpgradeLogic::aFullDiskSaysSoAndKeepsTheOldProgram"),
                     output.constData());
            return;
        }
        const QString target = folder + "/kestrova-vantorell";
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(QByteArray(4096, 'o')), qint64(4096));
        old.close();
        QVERIFY(FillFileSystem(folder));
        QFile::resize(folder + "/filler", QFileInfo(folder + "/filler").size() - 8192); // room for a little, not for the release
        const std::optional<QString> failure = ReplaceProgramFile(target, QByteArray(100000, 'n'));
        QVERIFY(failure);
        QVERIFY2(failure->contains("No space left on device"), qPrintable(*failure));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray(4096, 'o'));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2); // no temporary left
    }

    void theSigningCommandsOfTheReadmeMakeAnAcceptedRelease()
    {
        // The maker's steps with the openssl tool, as the README gives them.
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("no openssl command here");
        QTemporaryDir dir;
        QFile program(dir.filePath("kestrova-vantorell"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray(70000, 'p'));
        program.close();
        QProcess maker;
        maker.setWorkingDirectory(dir.path());
        maker.start("sh", {"-ec", "openssl genpkey -algorithm ed25519 -out release-key.pem\n"
                                  "openssl pkey -in release-key.pem -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \\n' > key.hex\n"
                                  "printf 'program: kestrova-vantorell\\nversion: %s\\nsize: %s\\nsha256: %s\\n' 1.0.7 "
                                  "\"$(stat -c %s kestrova-vantorell)\" \"$(sha256sum kestrova-vantorell | cut -d' ' -f1)\" "
                                  "> kestrova-vantorell.statement\n"
                                  "openssl pkeyutl -sign -inkey release-key.pem -rawin -in kestrova-vantorell.statement "
                                  "-out kestrova-vantorell.sig\n"});
        QVERIFY(maker.waitForFinished(30000));
        QCOMPARE(maker.exitCode(), 0);
        const auto read = [&](const QString &name) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray key = QByteArray::fromHex(read("key.hex"));
        const std::optional<QString> refused
            = CheckRelease(read("kestrova-vantorell"), read("kestrova-vantorell.statement"), read("kestrova-vantorell.sig"), key);
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        QVERIFY(CheckRelease(read("kestrova-vantorell"), read("kestrova-vantorell.statement"),
                             read("kestrova-vantorell.sig"), UpgradePublicKey())); // the build's key is another
    }

    void theRateLine()
    {
        QCOMPARE(RateLine(1536000, 2000, 12), QString("1,500.00 KB/ 2000 KB @ 12.00 KB/s"));
        QCOMPARE(RateLine(0, 2000, 0), QString("0.00 KB/ 2000 KB @ 0.00 KB/s"));
        RateMeter meter;
        QVERIFY(meter.tick(0, 50000000) < 0.01);           // the first tick: near 0
        QCOMPARE(meter.tick(10240, 50000000), 0.0);         // same moment: no division by zero
        QCOMPARE(meter.tick(20480, 50001000), 10.0);        // 10 KB in a second
        QCOMPARE(meter.tick(30720, 1000), 0.0);             // the clock passed midnight
    }

    void signatures()
    {
        SigningKey key, other;
        const QByteArray data = "the new program";
        QVERIFY(VerifySignature(data, key.sign(data), key.publicKey()));
        QByteArray tampered = data;
        tampered[3] = 'X';
        QVERIFY(!VerifySignature(tampered, key.sign(data), key.publicKey()));
        QVERIFY(!VerifySignature(data, other.sign(data), key.publicKey()));
        QVERIFY(!VerifySignature(data, key.sign(data).left(63), key.publicKey()));
        QVERIFY(!VerifySignature(data, QByteArray(), key.publicKey()));
        QVERIFY(!VerifySignature(data, key.sign(data), QByteArray(31, 'k')));
        QCOMPARE(UpgradePublicKey().size(), 32);
    }

    void theAllocatorIsTunedForTheDownloaderAlone()
    {
        // Started with the tuned allocator, arguments kept; the new browser it launches
        // must not inherit the tuning, and a user's own setting wins.
        const auto probe = [](const QString &userTunables) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove("GLIBC_TUNABLES");
            if (!userTunables.isEmpty())
                environment.insert("GLIBC_TUNABLES", userTunables);
            process.setProcessEnvironment(environment);
            process.start(KV_ALLOCATOR_PROBE, {"http://127.0.0.1/x 12"});
            process.waitForFinished(30000);
            return QString::fromUtf8(process.readAllStandardOutput());
        };
        const QString tuned = probe(QString());
        QVERIFY2(tuned.contains("argument=http://127.0.0.1/x 12\n"), qPrintable(tuned));
        QVERIFY2(tuned.startsWith("comm=allocator_probe\n"), qPrintable(tuned)); // its own name, not "exe"
        QVERIFY2(tuned.contains("\nGLIBC_TUNABLES=glibc.malloc.hugetlb=1"), qPrintable(tuned));
        QVERIFY2(tuned.contains("inherited=(none)"), qPrintable(tuned));
        QVERIFY2(tuned.contains("marker=(none)"), qPrintable(tuned));

        const QString own = probe("glibc.malloc.arena_max=2");
        QVERIFY2(own.contains("\nGLIBC_TUNABLES=glibc.malloc.arena_max=2\n"), qPrintable(own));
        QVERIFY2(own.contains("inherited=glibc.malloc.arena_max=2"), qPrintable(own));
    }

    void replacingKeepsTheExecutableBitOrLeavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath("kestrova-vantorell");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old program");
        old.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!ReplaceProgramFile(target, "new program"));
        QFile fresh(target);
        QVERIFY(fresh.open(QIODevice::ReadOnly));
        QCOMPARE(fresh.readAll(), QByteArray("new program"));
        QVERIFY(QFile::permissions(target) & QFileDevice::ExeOwner);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // nothing left beside it

        const std::optional<QString> failure = ReplaceProgramFile(dir.filePath("missing/kestrova-vantorell"), "x");
        QVERIFY(failure && failure->contains("could not be written"));
    }
};

KV_GUI_TEST_MAIN(TestUpgradeLogic)
#include "test_upgrade_logic.moc"
