// Desktop registration of the HTML document types, in throwaway XDG folders.
#include "core/AppPath.h"
#include "core/modCreateFileAssociation.h"
#include "support/GuiTest.h"
#include "support/ModalDriver.h"

#include <QDir>
#include <sys/stat.h>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestFileAssociations : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QTemporaryDir install{QDir::tempPath() + "/kv install XXXXXX"}; // a folder with a blank

    static QString read(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if ((path.contains("/mime/") && !path.contains("/mime/packages/")) || path.endsWith("mimeinfo.cache"))
                continue; // the desktop's own caches, refreshed in the background
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            struct stat status {};
            ::stat(QFile::encodeName(path).constData(), &status);
            // The inode too: a file replaced by an identical one was still written.
            files.insert(path, file.readAll() + "\ninode " + QByteArray::number(qulonglong(status.st_ino)));
        }
        return files;
    }

private slots:
    void init()
    {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        SetAppPathOverride(install.path());
    }

    void writesEntriesPackagesAndTheDefaultHandler()
    {
        QDir().mkpath(home.filePath("config"));
        QFile foreign(MimeAppsListPath());
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("[Default Applications]\nimage/png=viewer.desktop\ntext/html=other-browser.desktop\n\n"
                      "[Added Associations]\ntext/plain=editor.desktop;\n");
        foreign.close();

        RegisterHtmlAssociations();
        RegisterOpenNewCommand();

        const QString entry = read(DesktopEntryPath("HTML_Document_HTM"));
        QVERIFY(entry.contains("Name=Kestrova Vantorell\n"));
        QVERIFY(entry.contains("Comment=HTML Document\n"));
        // This installation's folder has a blank in it, so the program is quoted here.
        QVERIFY2(entry.contains("Exec=\"" + ProgramFilePath() + "\" %f\n"), qPrintable(entry));
        QVERIFY(entry.contains("MimeType=text/html;\n"));
        QVERIFY(entry.contains("Icon=" + install.path() + "/Images/kestrova-vantorell.svg\n"));
        const QString package = read(MimePackagePath("HTML_Document_PLG"));
        QVERIFY(package.contains("<glob pattern=\"*.plg\" case-sensitive=\"false\"/>"));
        QVERIFY(package.contains("type=\"text/html\""));

        const QString list = read(MimeAppsListPath());
        QVERIFY(list.contains("image/png=viewer.desktop\n"));
        QVERIFY(list.contains("[Added Associations]\ntext/plain=editor.desktop;\n"));
        QVERIFY(list.contains("text/html=kestrova-vantorell-html-document-plg.desktop\n"));
        QVERIFY(!list.contains("other-browser"));

        const QString main = read(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + "/applications/kestrova-vantorell-user.desktop");
        QVERIFY(main.contains("[Desktop Action new-window]\nName=Open in New Window\nExec=\"" + ProgramFilePath() + "\"\n"));

        // The desktop's cache is made after the last entry is written, so it knows them all.
        if (!QStandardPaths::findExecutable("update-desktop-database").isEmpty()) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                + "/applications/mimeinfo.cache";
            QTRY_VERIFY_WITH_TIMEOUT(read(cache).contains("kestrova-vantorell-user.desktop")
                                         && read(cache).contains("kestrova-vantorell-mhtmlfile.desktop"),
                                     20000);
        }

        // Registering again, as every start does, writes nothing at all.
        const auto once = snapshot();
        RegisterHtmlAssociations();
        RegisterOpenNewCommand();
        QCOMPARE(snapshot(), once);

        // The desktop's own tools accept the entries and name us for text/html.
        const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
        if (validate.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        for (const QString &path : {DesktopEntryPath("HTML_Document_HTML"),
                                    QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                        + "/applications/kestrova-vantorell-user.desktop"}) {
            QProcess check;
            check.start(validate, {path});
            QVERIFY(check.waitForFinished(20000));
            QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
        }
        const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
        if (xdgMime.isEmpty())
            QSKIP("xdg-mime is not installed");
        QProcess query;
        query.start(xdgMime, {"query", "default", "text/html"});
        QVERIFY(query.waitForFinished(20000));
        const QString handler = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        QVERIFY2(handler.startsWith("kestrova-vantorell"), qPrintable(handler));
    }

    void theProgramIsQuotedOnlyWhereTheRulesAskForIt_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << "/opt/kv" << "/opt/kv/kestrova-vantorell %f";
        QTest::newRow("blank") << "/opt/my apps" << "\"/opt/my apps/kestrova-vantorell\" %f";
        QTest::newRow("dollar and quote") << "/opt/a$b\"c" << "\"/opt/a\\$b\\\"c/kestrova-vantorell\" %f";
        QTest::newRow("percent") << "/opt/100%" << "/opt/100%%/kestrova-vantorell %f";
    }
    void theProgramIsQuotedOnlyWhereTheRulesAskForIt()
    {
        // Unquoted where nothing needs quoting: xdg-open (xdg-utils 1.1) cannot read a quoted program.
        QFETCH(QString, folder);
        QFETCH(QString, command);
        SetAppPathOverride(folder);
        QCOMPARE(OpenCommand(), command.replace("kestrova-vantorell", QFileInfo(ProgramFilePath()).fileName()));
    }

    void extensionsGetTheirDotAndEmptyFieldsWriteNothing()
    {
        ShellFileType type;
        type.VerbCaptions = {"Open", "Print"};
        type.VerbCommands = {"\"/opt/x\" %f", "\"/opt/x\" --print %f"};
        type.Extension = "xyz";
        type.ClassName = "Odd_Type";
        type.Description = "Odd";
        RegisterShellFileType(type);
        const QString entry = read(DesktopEntryPath("Odd_Type"));
        QVERIFY(!entry.contains("Icon="));
        QVERIFY(!entry.contains("MimeType="));
        QVERIFY(entry.contains("Actions=print;\n"));
        QVERIFY(entry.contains("[Desktop Action print]\nName=Print\nExec=\"/opt/x\" --print %f\n"));
        QVERIFY(!QFile::exists(MimePackagePath("Odd_Type")));

        type.ContentType = "application/x-odd";
        RegisterShellFileType(type);
        QVERIFY(read(MimePackagePath("Odd_Type")).contains("pattern=\"*.xyz\""));
    }

    void unwritableFoldersShowBothMessagesInOrder()
    {
        QFile blocker(home.filePath("a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_DATA_HOME", home.filePath("a-file/data").toUtf8()); // cannot be made
        RegisterHtmlAssociations(); // its failures are silent
        QStringList messages;
        std::function<void(QWidget *)> answer = [&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            messages << box->windowTitle() + ": " + box->text();
            if (messages.size() < 2)
                OnNextModal(answer);
            box->button(QMessageBox::Ok)->click();
        };
        OnNextModal(answer);
        RegisterOpenNewCommand();
        QCOMPARE(messages, QStringList({"Ostrelind: Error: htmlfile\\shell\\opennew\\command - not successful",
                                        "Ostrelind: Error: mhtmlfile\\shell\\opennew\\command - not successful"}));
    }
};

KV_GUI_TEST_MAIN(TestFileAssociations)
#include "test_file_associations.moc"
