// The version check: the page's values as a table, and the dialog against a local page.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"
#include "update/VersionPage.h"
#include "update/frmCheckForUpdates.h"

#include <QLabel>
#include <QScopeGuard>
#include <QMessageBox>
#include <QPushButton>

// Checks version comparison and page parsing by direct calls, then runs the update dialog against
// pages from a local server. The dialog tests point VersionPageURL at a page, click cmdCheck, wait
// for checked and only then read the labels or call UpdateNow. The page address, the application
// path and StartProgram are shared by the whole process, so a test sets what it needs before using
// the dialog. StartProgram is replaced by lambdas that record the call, so no downloader is
// launched.
class TestVersionCheck : public QObject {
    Q_OBJECT

    LocalHttpServer server;

    // The meta names differ in case on purpose (major, Minor, REVISION), so the dialog tests also
    // need names to be matched without regard to case. The extra tags go inside the head, beside
    // the others.
    static QByteArray page(const char *title, const char *major, const char *minor, const char *revision,
                           const char *extra = "")
    {
        return QByteArray("<html><head><title>") + title + "</title><meta name=major content=\"" + major
            + "\"><meta name=Minor content=\"" + minor + "\"><meta name=REVISION content=\"" + revision + "\">" + extra
            + "</head><body></body></html>";
    }

private slots:
    void comparisonGoesByPrecedence_data()
    {
        // Each row is compared with 1.0.6. In 0.9.9 the lower major decides, although both later
        // numbers are higher.
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << 1 << 0 << 6 << false;
        QTest::newRow("1.0.7") << 1 << 0 << 7 << true;
        QTest::newRow("1.1.0") << 1 << 1 << 0 << true;
        QTest::newRow("2.0.0") << 2 << 0 << 0 << true;
        QTest::newRow("0.9.9 is older") << 0 << 9 << 9 << false;
        QTest::newRow("1.0.5") << 1 << 0 << 5 << false;
        QTest::newRow("0.0.6") << 0 << 0 << 6 << false;
    }
    void comparisonGoesByPrecedence()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QTEST(IsNewerVersion(qint16(major), qint16(minor), qint16(revision), 1, 0, 6), "newer");
        // The same rule with another base: minor 5 against 0 must not outweigh major 1 against 2.
        QVERIFY(!IsNewerVersion(1, 5, 0, 2, 0, 0));
    }

    void pageValues()
    {
        // Both strings are passed in and may be overwritten. The starting text shows whether a
        // value the page lacks is left alone: size becomes 500, location stays "kept".
        QString size = "kept", location = "kept";
        // Numbers are read from the front of the text and halves go to the even neighbour: "2.5"
        // gives 2, "3.5x" gives 4, and "x" gives 0. The tags come in no fixed order, and the title
        // matches in capitals.
        VersionPageResult r = ReadVersionPage({{"META", "2.5", "MAJOR"}, {"META", "3.5x", "minor"}, {"TITLE", "KESTROVA VANTORELL - version information", ""},
                                               {"META", "x", "REVISION"}, {"META", "500", "FileSize"}},
                                              size, location);
        // The outcome is NotFound although valuesFound is true, so a caller has to look at the two
        // separately.
        QCOMPARE(r.outcome, VersionPageResult::NotFound);
        QVERIFY(r.valuesFound);
        QCOMPARE(r.major, qint16(2));
        QCOMPARE(r.minor, qint16(4));
        QCOMPARE(r.revision, qint16(0));
        QCOMPARE(size, QString("500"));
        QCOMPARE(location, QString("kept"));
        r = ReadVersionPage({{"TITLE", "Something else", ""}}, size, location);
        QCOMPARE(r.outcome, VersionPageResult::Error);
        // 40000 is above 32767, the largest qint16, and must throw rather than wrap to -25536.
        // 1e400 is beyond the range of a double and must throw as well.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, ReadVersionPage({{"META", "40000", "MAJOR"}}, size, location));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, ReadVersionPage({{"META", "1e400", "MINOR"}}, size, location));
    }

    // Qt Test runs this before all the tests, wherever it stands in the class, so the pages are
    // there for each of them.
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/newer.html", page("Kestrova Vantorell - Version Information", "1", "0", "7",
                                           "<meta name=FILESIZE content=2000><meta name=LOCATIONURL content=\"http://127.0.0.1/k\">"));
        server.addPage("/same.html", page("Kestrova Vantorell - Version Information", "1", "0", "6"));
        // 9.9.9 would be newer than anything, so this page shows that the title is judged before
        // the numbers.
        server.addPage("/wrong.html", page("Some other page", "9", "9", "9"));
        server.addPage("/blank-location.html", page("Kestrova Vantorell - Version Information", "3", "0", "0",
                                                    "<meta name=FILESIZE content=\"2 000\"><meta name=LOCATIONURL content=\"http://127.0.0.1/k\">"));
    }

    void theDialogShowsEachResult_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("update");
        QTest::newRow("newer") << "/newer.html" << "New version information found.\nVersion Found: 1.0.7" << true;
        QTest::newRow("same") << "/same.html" << "No new version information found.  Please check for a new version latter." << false;
        QTest::newRow("wrong title") << "/wrong.html"
                                     << "There was an error retrieving version information.  Please check for update information latter."
                                     << false;
    }
    void theDialogShowsEachResult()
    {
        QFETCH(QString, path);
        OverrideBuildSetting(BuildSetting::VersionPageURL, server.url(path).toString());
        frmCheckForUpdates dialog;
        // The running version is 1.0.6, which is what makes 1.0.7 new and 1.0.6 not.
        QVERIFY(dialog.lblVersion->text().endsWith("1.0.6"));
        // The spy is connected before the click, so the signal cannot be missed.
        QSignalSpy checked(&dialog, &frmCheckForUpdates::checked);
        dialog.cmdCheck->click();
        QVERIFY(checked.wait(20000));
        QTEST(dialog.lblUpdate->text(), "result");
        QTEST(dialog.cmdUpdate->isEnabled(), "update");
    }

    // A copy the package manager installed is told about, not replaced by us.
    void packagedCopiesLeaveUpdatesToThePackageManager_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("packaged");
        // The rows turn on the path alone, since nothing is created there. /usr/local also begins
        // with /usr but holds what the user installed, so it must not count as packaged.
        QTest::newRow("/usr/lib") << "/usr/lib/kestrova-vantorell" << true;
        QTest::newRow("/usr/lib multiarch") << "/usr/lib/x86_64-linux-gnu/kestrova-vantorell" << true;
        QTest::newRow("/usr/local") << "/usr/local/lib/kestrova-vantorell" << false;
        QTest::newRow("a user's build") << StageDir() << false;
    }
    void packagedCopiesLeaveUpdatesToThePackageManager()
    {
        QFETCH(QString, folder);
        QFETCH(bool, packaged);
        SetAppPathOverride(folder);
        // A failing QVERIFY returns at once, so the path is put back by a guard. Later tests
        // expect the stage folder.
        const auto restore = qScopeGuard([] { SetAppPathOverride(StageDir()); });
        bool started = false;
        // The lambda notes the call and returns true, as if the program had started.
        frmCheckForUpdates::StartProgram = [&](const QString &, const QStringList &) { return started = true; };
        OverrideBuildSetting(BuildSetting::VersionPageURL, server.url("/newer.html").toString());
        frmCheckForUpdates dialog;
        dialog.show();
        QSignalSpy checked(&dialog, &frmCheckForUpdates::checked);
        QTest::mouseClick(dialog.cmdCheck, Qt::LeftButton);
        QVERIFY(checked.wait(20000));
        QVERIFY(dialog.lblUpdate->text().startsWith("New version information found.\nVersion Found: 1.0.7"));
        QCOMPARE(dialog.lblUpdate->text().contains("updates come through the package manager"), packaged);
        QCOMPARE(dialog.cmdUpdate->isEnabled(), !packaged);
        if (packaged) {
            // The button is disabled for a packaged copy, so this click must do nothing. No
            // handler for a message box is waiting yet.
            QTest::mouseClick(dialog.cmdUpdate, Qt::LeftButton);
            QString message;
            // The handler has to be in place before UpdateNow, which does not return while its
            // message box is open. The text is copied out because the box does not outlast the
            // call.
            OnNextModal([&](QWidget *m) {
                message = qobject_cast<QMessageBox *>(m)->text();
                m->close();
            });
            dialog.UpdateNow(); // reached some other way, it still says why and starts nothing
            QVERIFY(message.contains("package manager"));
            QVERIFY(!started);
        }
        // The lambda above refers to a local of this test, so it is replaced before that variable
        // goes away.
        frmCheckForUpdates::StartProgram = [](const QString &, const QStringList &) { return false; };
    }

    void updateNowStartsTheDownloaderWithTwoArgumentsOrSaysWhy()
    {
        FreshSession();
        auto *window = new frmTabs;
        OverrideBuildSetting(BuildSetting::VersionPageURL, server.url("/newer.html").toString());
        QString program;
        QStringList arguments;
        // The lambda holds this by reference, so changing it later alters what the next start
        // attempt returns.
        bool startWorks = true;
        frmCheckForUpdates::StartProgram = [&](const QString &p, const QStringList &a) {
            program = p;
            arguments = a;
            return startWorks;
        };
        frmCheckForUpdates dialog; // no parent: it lives on this stack, not in the window
        QSignalSpy checked(&dialog, &frmCheckForUpdates::checked);
        dialog.cmdCheck->click();
        QVERIFY(checked.wait(20000));

        // Answering No must end the matter: StartProgram is not reached, which leaves program
        // empty, and the browser window stays open.
        OnNextModal([](QWidget *m) { qobject_cast<QMessageBox *>(m)->button(QMessageBox::No)->click(); });
        dialog.UpdateNow();
        QVERIFY(program.isEmpty());
        QVERIFY(!window->property("unloaded").toBool());

        startWorks = false; // the downloader cannot be started: the browser says so and stays
        QString message;
        // The warning appears only after Yes is clicked, and that click is made inside this
        // handler. The second handler is therefore set up first, or the warning would wait with
        // nobody to answer it.
        OnNextModal([&](QWidget *m) {
            OnNextModal([&](QWidget *warning) {
                message = qobject_cast<QMessageBox *>(warning)->text();
                qobject_cast<QMessageBox *>(warning)->button(QMessageBox::Ok)->click();
            });
            qobject_cast<QMessageBox *>(m)->button(QMessageBox::Yes)->click();
        });
        dialog.UpdateNow();
        QVERIFY(program.endsWith("/upgrade-vantorell"));
        // The address comes first and the size second, both as plain text from newer.html. The
        // downloader takes them by position.
        QCOMPARE(arguments, QStringList({"http://127.0.0.1/k", "2000"}));
        QCOMPARE(message, QString("The upgrade downloader could not be started."));
        QVERIFY(!window->property("unloaded").toBool());
        frmCheckForUpdates::StartProgram = [](const QString &, const QStringList &) { return false; };
        // The window was made with new and belongs to no parent here, so the test closes it and
        // waits before going on.
        CloseAndWait(window);
    }

    void pageChosenValuesNeverStartTheDownloader_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("size");
        // The page's two values become the downloader's two arguments. A Qt program would take
        // "-platform" followed by "vnc" as its own option, so an address of that form must be
        // refused.
        QTest::newRow("-platform vnc") << "-platform" << "vnc";
        QTest::newRow("-platformpluginpath") << "-platformpluginpath" << "/tmp/evil";
        // From here each row has one bad value beside a good one, so the refusal can be put down
        // to that value. "12abc" must fail here, although the version numbers tolerate trailing
        // letters.
        QTest::newRow("size 99999") << "http://127.0.0.1/k" << "99999";
        QTest::newRow("size 0") << "http://127.0.0.1/k" << "0";
        QTest::newRow("leading number") << "http://127.0.0.1/k" << "12abc";
        QTest::newRow("file address") << "file:///etc/passwd" << "12";
        QTest::newRow("javascript address") << "javascript:alert(1)" << "12";
    }
    void pageChosenValuesNeverStartTheDownloader()
    {
        QFETCH(QString, location);
        QFETCH(QString, size);
        FreshSession();
        auto *window = new frmTabs;
        // Static, because the function is called anew for each row. The count gives each row its
        // own page: /hostile-1.html, /hostile-2.html and so on.
        static int row = 0;
        const QString path = QString("/hostile-%1.html").arg(++row);
        // Version 9.0.0 is newer than the running one, so the version gives no reason to refuse.
        // Escaping keeps the values whole inside their quoted attributes.
        server.addPage(path, page("Kestrova Vantorell - Version Information", "9", "0", "0",
                                  QByteArray("<meta name=FILESIZE content=\"" + size.toHtmlEscaped().toUtf8()
                                             + "\"><meta name=LOCATIONURL content=\"" + location.toHtmlEscaped().toUtf8() + "\">")));
        OverrideBuildSetting(BuildSetting::VersionPageURL, server.url(path).toString());
        bool started = false;
        frmCheckForUpdates::StartProgram = [&](const QString &, const QStringList &) { return started = true; };
        frmCheckForUpdates dialog;
        QSignalSpy checked(&dialog, &frmCheckForUpdates::checked);
        dialog.cmdCheck->click();
        QVERIFY(checked.wait(20000));
        // This shows that the page's text arrived unchanged, so the refusal below comes from
        // UpdateNow and not from a value lost on the way.
        QCOMPARE(frmCheckForUpdates::FileSize(), size);
        // Yes is the answer given to a confirmation, so the user's consent cannot be what holds
        // the start back.
        OnNextModal([](QWidget *m) { qobject_cast<QMessageBox *>(m)->button(QMessageBox::Yes)->click(); });
        dialog.UpdateNow();
        QVERIFY(!started);
        // The refusal is shown with the same text as a page that could not be read.
        QCOMPARE(dialog.lblUpdate->text(),
                 QString("There was an error retrieving version information.  Please check for update information latter."));
        QVERIFY(!window->property("unloaded").toBool()); // nothing was shut down
        frmCheckForUpdates::StartProgram = [](const QString &, const QStringList &) { return false; };
        CloseAndWait(window);
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its moc output is included below,
// after the full declaration.
KV_GUI_TEST_MAIN(TestVersionCheck)
#include "test_version_check.moc"
