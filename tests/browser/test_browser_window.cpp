#include "browser/BrowserSession.h"
#include "browser/HtmlView.h"
#include "browser/SingleInstance.h"
#include "browser/frmTabs.h"
#include "core/AppPath.h"
#include "core/BuildSetting.h"
#include "core/SettingsStore.h"
#include "core/modDefenitions.h"
#include "core/modSaveSettings.h"
#include "downloads/DownloadListView.h"
#include "WindowFixture.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

class TestBrowserWindow : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    QTemporaryDir install;

    static DownloadEntries storedList()
    {
        DownloadEntries entries;
        SettingsStore store;
        LoadSettings(store, [&](const DownloadEntries &e) { entries = e; });
        return entries;
    }

    static void closeAndWait(frmTabs *window)
    {
        QPointer<frmTabs> guard(window);
        window->close();
        QTRY_VERIFY(guard.isNull());
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(install.path());
        server.addPage("/maker", "<html><head><title>Maker</title></head><body>maker</body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/maker").toString());
    }

    void init()
    {
        FreshSession();
        QFile::remove(SettingsStore::filePath(AppPath(), StoreApp::DownloadList));
        QFile::remove(SettingsStore::filePath(AppPath(), StoreApp::InitializeVariables));
    }

    void opensTheMakersSiteWithoutACommandLine()
    {
        auto *window = new frmTabs;
        QCOMPARE(window->txtURL->text(), server.url("/maker").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Maker"), 20000);
        QTRY_COMPARE(window->SB->currentMessage(), QString("Document complete."));
        QVERIFY(frmTabs::FormLoadedByName("FRMTABS"));
        QVERIFY(!frmTabs::FormLoadedByName("frmFavorites"));
        closeAndWait(window);
        QVERIFY(!frmTabs::FormLoadedByName("frmTabs"));
    }

    void opensTheQuotedPathFromTheCommandLine()
    {
        const QString path = install.filePath("My Page.html");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Local</title></head><body>local</body></html>");
        file.close();
        State().CommandLineURL = "  \"" + path + "\"";
        auto *window = new frmTabs;
        QCOMPARE(window->txtURL->text().right(12), QString("My Page.html"));
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Local"), 20000);
        QCOMPARE(window->WB->url(), QUrl::fromLocalFile(path));
        // A second window of the run starts at the same address.
        auto *second = new frmTabs;
        QTRY_COMPARE_WITH_TIMEOUT(second->WB->url(), QUrl::fromLocalFile(path), 20000);
        closeAndWait(second);
        closeAndWait(window);
    }

    void everyCloseSavesAndTheFirstWindowsListOutlivesIt()
    {
        const DownloadEntries rows = {{"1", "http://127.0.0.1/a.zip", "d -- t", ""}};
        auto *first = new frmTabs;
        QCOMPARE(FirstBrowserWindow(), first);
        first->lstDownloadList->addEntries(rows);
        auto *second = new frmTabs;
        second->lstDownloadList->addEntry({"2", "http://127.0.0.1/other.zip", "x", ""});
        State().ThemeIndex = 1;
        closeAndWait(second);
        QCOMPARE(storedList(), rows); // the first window's list, saved by another's close
        SettingsStore store;
        QCOMPARE(store.read(StoreApp::InitializeVariables, "System Options", "Theme", ""), QString("1"));

        closeAndWait(first);
        QVERIFY(FirstBrowserWindow() == nullptr);
        auto *third = new frmTabs;
        QVERIFY(FirstBrowserWindow() == nullptr); // a later window never becomes the first
        closeAndWait(third);
        QCOMPARE(storedList(), rows);
    }

    void aStoredListCreatesTheFirstWindowUnshown()
    {
        SettingsStore store;
        SaveDownloadList(store, DownloadEntries{{"1", "u1", "a", ""}, {"4", "u2", "b", "c"}});
        store.flush();
        LoadAllSettings();
        frmTabs *first = FirstBrowserWindow();
        QVERIFY(first);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->lstDownloadList->rowCount(), 2);
        QCOMPARE(first->lstDownloadList->entry(1).AttemptedAt, QString("c"));
        closeAndWait(first);
    }

    void aTerminationRequestClosesAndSavesLikeTheUser()
    {
        // A logout sends SIGTERM: windows close the normal way and nothing is lost.
        InstallTerminationHandler();
        const DownloadEntries rows = {{"1", "http://127.0.0.1/kept.zip", "d -- t", ""}};
        auto *window = new frmTabs;
        window->lstDownloadList->addEntries(rows);
        State().ThemeIndex = 2;
        QPointer<frmTabs> guard(window);
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(storedList(), rows);
        SettingsStore store;
        QCOMPARE(store.read(StoreApp::InitializeVariables, "System Options", "Theme", ""), QString("2"));
    }

    void windowPositionIsRecordedOnlyWhenAskedFor()
    {
        State().LaunchMaximized = false;
        State().LaunchX = 111;
        State().LaunchWidth = 9000;
        State().LaunchHeight = 6000;
        auto *window = new frmTabs;
        window->show();
        closeAndWait(window);
        QCOMPARE(State().LaunchX, qint16(111));

        State().RememberWindowPosition = true;
        window = new frmTabs;
        window->show();
        window->resize(700, 500);
        QTRY_COMPARE(window->width(), 700);
        closeAndWait(window);
        QVERIFY(State().LaunchWidth >= 700 * 15 - 15);
        SettingsStore store;
        QCOMPARE(store.read(StoreApp::InitializeVariables, "Launch Options", "Width", ""),
                 QString::number(State().LaunchWidth));
    }

    void everyWayOfClosingRecordsThePlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q") << "key";
        QTest::newRow("File > Close All") << "close all";
        QTest::newRow("the page closes itself") << "page";
        QTest::newRow("close box") << "close box";
    }
    void everyWayOfClosingRecordsThePlace()
    {
        QFETCH(QString, how);
        State().RememberWindowPosition = true;
        State().LaunchMaximized = false;
        State().LaunchWidth = 0;
        auto *window = new frmTabs;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(640, 450);
        QTRY_COMPARE(window->width(), 640);
        QPointer<frmTabs> guard(window);
        if (how == "key") {
            window->activateWindow();
            QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        } else if (how == "close all") {
            QAction *closeAll = window->findChild<QAction *>("mnuFileCloseAll");
            QVERIFY(closeAll);
            closeAll->trigger();
        } else if (how == "page") {
            window->WB->runScript("window.close()", {}); // the page closes its own window
        } else {
            window->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
        QVERIFY2(qAbs(State().LaunchWidth - 640 * 15) <= 15 * 30, qPrintable(QString::number(State().LaunchWidth)));
        State().LaunchWidth = 0;
    }

    void aPageWhoseProcessDiesSaysSoAndReloadsOnlyWhenAsked()
    {
        server.addPage("/fragile", "<html><head><title>Fragile</title></head><body>fragile</body></html>");
        auto *window = new frmTabs;
        window->show();
        const QString address = server.url("/fragile").toString();
        QSignalSpy done(window->WB, &HtmlView::DocumentComplete);
        window->WB->Navigate2(address);
        QTRY_COMPARE_WITH_TIMEOUT(window->WB->title(), QString("Fragile"), 20000);
        const auto crashPageShows = [&] {
            return scriptResult(window->WB, "(function(){var a=document.getElementById('reload');return a?a.href:'';})()")
                       .toString()
                == address;
        };
        for (int crash = 0; crash < 2; ++crash) {
            const int requests = server.requestCount("/fragile");
            const qint64 pid = window->WB->page()->renderProcessPid();
            QVERIFY(pid > 0);
            QSignalSpy crashed(window->WB, &HtmlView::PageCrashed);
            ::kill(pid_t(pid), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(!crashed.isEmpty(), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(window->WB->title(), QString("This page stopped working"), 20000);
            QVERIFY(crashPageShows());
            QVERIFY(window->SB->currentMessage().contains("stopped working"));
            QCOMPARE(window->txtURL->text(), address);
            QCOMPARE(server.requestCount("/fragile"), requests); // nothing reloads on its own
            // The Reload link loads the address that was shown.
            window->WB->runScript("document.getElementById('reload').click()", {});
            QTRY_COMPARE_WITH_TIMEOUT(window->WB->title(), QString("Fragile"), 20000);
            QCOMPARE(server.requestCount("/fragile"), requests + 1);
        }
        closeAndWait(window);
    }

    void aSecondStartOpensItsFileInTheRunningProgram()
    {
        // This test process is the running program; the built program is started again.
        if (::geteuid() != 0)
            QSKIP("the second start runs cut off from the network (unshare -n), which needs root");
        SetAppPathOverride(StageDir()); // the installation the built program belongs to
        const auto restore = qScopeGuard([this] { SetAppPathOverride(install.path()); });
        QVERIFY(!InstanceSocketPath().isEmpty());
        ListenForLaterStarts(&OpenHandedOverStart);
        auto *first = new frmTabs;
        first->show();
        first->lstDownloadList->addEntry({"1", "http://127.0.0.1/queued-in-the-first.zip", "a", ""});

        QTemporaryDir folder;
        QFile page(folder.filePath("handed over.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Handed over</title></head><body></body></html>");
        page.close();
        QProcess second;
        second.setWorkingDirectory(folder.path());
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start("unshare", {"-n", StageDir() + "/kestrova-vantorell", "handed over.html"}); // a relative path
        const auto stop = qScopeGuard([&] {
            second.kill();
            second.waitForFinished();
        });
        // Events keep flowing here (not a blocking wait), so this process can answer it.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitCode(), 0);
        frmTabs *opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (frmTabs *w : browserWindows())
                if (w != first && w->WB->title() == "Handed over")
                    opened = w;
            return opened != nullptr;
        }(), 20000);
        QCOMPARE(opened->txtURL->text(), QUrl::fromLocalFile(page.fileName()).toString());
        QCOMPARE(first->lstDownloadList->rowCount(), 1); // the first window's work is untouched
        closeAndWait(opened);
        closeAndWait(first);
    }
};

KV_GUI_TEST_MAIN(TestBrowserWindow)
#include "test_browser_window.moc"
