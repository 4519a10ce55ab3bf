#include "SigningKey.h"
#include "support/GuiTest.h"
#include "upgrader/UpgradeLogic.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class TestUpgradeLogic : public QObject {
    Q_OBJECT

private slots:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("size");
        QTest::newRow("none") << QStringList() << false << QString() << 0;
        QTest::newRow("one") << QStringList{"http://127.0.0.1/k"} << false << QString() << 0;
        QTest::newRow("two") << QStringList{"http://127.0.0.1/k", "2000"} << true << "http://127.0.0.1/k" << 2000;
        QTest::newRow("leading number") << QStringList{"u", "12abc"} << true << "u" << 12;
        QTest::newRow("half to even") << QStringList{"u", "2.5"} << true << "u" << 2;
        QTest::newRow("too big") << QStringList{"u", "32768"} << false << QString() << 0;
        QTest::newRow("six words") << QStringList{"u", "7", "a", "b", "c", "d"} << true << "u" << 7;
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        const std::optional<UpgradeArguments> read = ReadUpgradeArguments(arguments);
        QCOMPARE(read.has_value(), accepted);
        if (read) {
            QTEST(read->url, "url");
            QTEST(int(read->sizeKb), "size");
        }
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
