// Adding, browsing, opening and deleting favorites with a temporary Favorites tree.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "favorites/AddFavoriteDialog.h"
#include "favorites/frmFavorites.h"
#include "favorites/modGetFavoritesFolder.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <sys/stat.h>

// Qt Test runs initTestCase() once, then init() and cleanup() around each of the other private
// slots. Only root and the server's pages are meant to carry over, so a test writes the shortcuts
// it needs itself.
class TestFavorites : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    // Ends with a slash, so names are appended directly. folderPath() returns paths without one,
    // and comparisons have to add or drop it.
    QString root;

    // Call this before the action that opens the box: the action doesn't return until the box is
    // answered, so a later call would come too late. The variables behind text and title have to
    // live until the box has appeared.
    static void answerBox(QMessageBox::StandardButton button, QString *text = nullptr, QString *title = nullptr)
    {
        OnNextModal([=](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            if (text)
                *text = box->text();
            if (title)
                *title = box->windowTitle();
            // Clicked last, as the click ends the box and its texts have to be read before that.
            // The box must offer this button; button() returns null for one it doesn't have.
            box->button(button)->click();
        });
    }
    QString shortcut(const QString &relative, const QString &address)
    {
        const QString path = root + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QVERIFY returns without a value when it fails, which can't compile in a function that
        // returns a QString. Within the void lambda it can, and the path is returned either way.
        [&] { QVERIFY(WriteShortcut(path, address)); }();
        return path;
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/one", "<html><head><title>One: a/b</title></head><body></body></html>");
        server.addPage("/two", "<html><head><title>Two</title></head><body></body></html>");
        OverrideBuildSetting(BuildSetting::MakerSiteURL, "about:blank");
        root = FavoritesFolder();
        // An empty string is what FavoritesFolder() returns when the folder can't be made.
        // Stopping here keeps the tests from building relative paths and writing into the working
        // directory.
        QVERIFY(root.endsWith("/kestrova-vantorell/Favorites/"));
    }
    void init() { FreshSession(); }
    void cleanup()
    {
        if (frmFavorites::instance())
            frmFavorites::instance()->close();
        FreshSession();
    }

    void addingWritesAShortcutAndAsksBeforeReplacing()
    {
        QDir().mkpath(root + "Work");
        AddFavoriteDialog dialog(server.url("/one").toString(), "One: a/b");
        QCOMPARE(dialog.txtName->text(), QString("One_ a_b"));
        QVERIFY(dialog.cmbFolder->findText("Favorites/Work") >= 0);
        dialog.cmbFolder->setCurrentIndex(dialog.cmbFolder->findText("Favorites/Work"));
        QVERIFY(dialog.save());
        const QString path = root + "Work/One_ a_b.url";
        QCOMPARE(ShortcutURL(path), server.url("/one").toString());

        AddFavoriteDialog again(server.url("/two").toString(), "One: a/b");
        again.cmbFolder->setCurrentIndex(again.cmbFolder->findText("Favorites/Work"));
        // No makes save() return false and leaves /one in the file; Yes below overwrites it with
        // /two.
        answerBox(QMessageBox::No);
        QVERIFY(!again.save());
        QCOMPARE(ShortcutURL(path), server.url("/one").toString());
        answerBox(QMessageBox::Yes);
        QVERIFY(again.save());
        QCOMPARE(ShortcutURL(path), server.url("/two").toString());
    }

    void theWindowStaysInTheTreeAndOpensInTheLastWindow()
    {
        shortcut("Top.url", server.url("/one").toString());
        shortcut("Sub/Inner.url", server.url("/two").toString());
        auto *first = new frmTabs;
        auto *second = new frmTabs;
        frmFavorites *favorites = frmFavorites::ShowFor(first->WB);
        QCOMPARE(favorites->windowTitle(), QString("Favorites"));
        QVERIFY(favorites->File1->findItems("Top.url", Qt::MatchExactly).size() == 1);

        favorites->setFolder(root + "Sub");
        QCOMPARE(favorites->folderPath(), root + "Sub");
        QCOMPARE(favorites->File1->count(), 1);
        favorites->setFolder(QDir(root).absoluteFilePath("..")); // a parent: snaps back
        QCOMPARE(favorites->folderPath() + "/", root);
        // No ".." in this one, and still the same answer: what counts is whether the folder lies
        // inside root.
        favorites->setFolder("/tmp");
        QCOMPARE(favorites->folderPath() + "/", root);

        favorites->selectFile("Top.url");
        favorites->OpenSelected();
        QTRY_COMPARE_WITH_TIMEOUT(first->WB->url().path(), QString("/one"), 20000);
        QCOMPARE(frmFavorites::ShowFor(second->WB), favorites); // one window, re-targeted
        // The selection outlives the second ShowFor(), so Top.url opens again without being
        // selected anew, this time in second.
        favorites->OpenSelected();
        QTRY_COMPARE_WITH_TIMEOUT(second->WB->url().path(), QString("/one"), 20000);

        // Closing any browser window closes the favorites too.
        QPointer<frmFavorites> guard(favorites);
        // first is still open here, so losing one window is enough; the favorites don't wait for
        // the last.
        CloseAndWait(second);
        // A QPointer turns null when the object is destroyed, not when it is hidden, and
        // QTRY_VERIFY keeps events running so that a deferred delete can take place.
        QTRY_VERIFY(guard.isNull());
    }

    void theTreeHoldsTheFavoritesAndFollowsTheKeys()
    {
        shortcut("Top.url", server.url("/one").toString());
        shortcut("Sub/Inner.url", server.url("/two").toString());
        shortcut("Sub/Deeper/Deep.url", server.url("/two").toString());
        auto *window = new frmTabs;
        frmFavorites *favorites = frmFavorites::ShowFor(window->WB);
        QTreeWidget *tree = favorites->Dir1;
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree->topLevelItem(0);
        QCOMPARE(top->text(0), QString("Favorites"));
        // Down goes to the next visible row, so the key steps below need this item open.
        QVERIFY(top->isExpanded());
        QCOMPARE(top->child(0)->text(0), QString("Sub")); // in name order
        QCOMPARE(top->child(0)->child(0)->text(0), QString("Deeper"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) // nothing above or beside the Favorites
            QVERIFY((*it)->data(0, Qt::UserRole).toString().startsWith(root.chopped(1)));

        // setFocus() takes effect only in an active window, so activation comes first.
        QVERIFY(QTest::qWaitForWindowActive(favorites));
        tree->setFocus();
        // The top item is current at first: Down lands on its first child, Sub, and Up returns to
        // it. Folder and file list follow the move alone, without Enter or a click.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(favorites->folderPath(), root + "Sub");
        QCOMPARE(favorites->File1->item(0)->text(), QString("Inner.url"));
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(favorites->folderPath() + "/", root);
        QVERIFY(!favorites->File1->findItems("Top.url", Qt::MatchExactly).isEmpty());
        CloseAndWait(window);
    }

    void addingShowsInTheOpenFavoritesWindowAtOnce()
    {
        auto *window = new frmTabs;
        window->show();
        window->WB->Navigate2(server.url("/one").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - One: a/b"), 20000);
        frmFavorites *favorites = frmFavorites::ShowFor(window->WB);
        QVERIFY(favorites->File1->findItems("One_ a_b.url", Qt::MatchExactly).isEmpty());
        // The favorites window just shown may have taken activation, and the key press below is
        // meant for the browser window. If the first wait fails, the comma expression asks for
        // activation and then waits again.
        QVERIFY(QTest::qWaitForWindowActive(window) || (window->activateWindow(), QTest::qWaitForWindowActive(window)));
        // Set in the handler but checked after the dialog is gone: a QVERIFY failing in there
        // would return before OK is clicked and leave the dialog open.
        bool fixed = false, wideEnough = false;
        OnNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<AddFavoriteDialog *>(modal);
            QVERIFY(dialog);
            // A fixed border, wide enough for a typical title.
            fixed = dialog->minimumSize() == dialog->maximumSize()
                && !(dialog->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
            const QString typical = "Kestrova Vantorell - Download Manager and Page Tools Guide";
            // Measured in the field's own font, with more than 8 pixels of its width left over.
            wideEnough = dialog->txtName->fontMetrics().horizontalAdvance(typical) < dialog->txtName->width() - 8;
            FindButton<QPushButton>(dialog, "OK")->click();
        });
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(!favorites->File1->findItems("One_ a_b.url", Qt::MatchExactly).isEmpty());
        QVERIFY(fixed);
        QVERIFY(wideEnough);
        QCOMPARE(favorites->minimumSize(), favorites->maximumSize());
        CloseAndWait(window);
    }

    void emptySelectionsAndDeleting()
    {
        const QString path = shortcut("Gone.url", server.url("/one").toString());
        frmFavorites *favorites = frmFavorites::ShowFor(nullptr);
        favorites->File1->setCurrentItem(nullptr);
        QString text, title;
        answerBox(QMessageBox::Ok, &text, &title);
        favorites->OpenSelected();
        QCOMPARE(title + ": " + text, QString("Open Farvorites: No favorites selected."));
        answerBox(QMessageBox::Ok, &text, &title);
        favorites->DeleteSelected();
        QCOMPARE(title, QString("Delete Favorite"));

        favorites->selectFile("Gone.url");
        answerBox(QMessageBox::No, &text, &title);
        favorites->DeleteSelected();
        // The plural titles the question before a delete, the singular above the notice that
        // nothing is selected.
        QCOMPARE(title, QString("Delete Favorites"));
        QCOMPARE(text, QString("Are you sure you want to delete: \nGone.url"));
        QVERIFY(QFile::exists(path));
        answerBox(QMessageBox::Yes);
        favorites->DeleteSelected();
        QVERIFY(!QFile::exists(path));
        // Nothing reloads the folder in between, so DeleteSelected() has to take the entry off the
        // list itself.
        QVERIFY(favorites->File1->findItems("Gone.url", Qt::MatchExactly).isEmpty());

        // A link inside the tree that points out of it is refused.
        QTemporaryDir outside;
        const QString target = outside.filePath("precious.txt");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.close();
        QVERIFY(QFile::link(target, root + "Link.url"));
        // The link was made behind the window's back; setting the folder again makes it read the
        // files anew.
        favorites->setFolder(root.left(root.size() - 1));
        favorites->selectFile("Link.url");
        QString refusal;
        // The warning comes up after Yes, while DeleteSelected() is still running. Its handler is
        // therefore armed inside the first one, before the click that leads to it.
        OnNextModal([&](QWidget *modal) {
            OnNextModal([&](QWidget *warning) {
                refusal = qobject_cast<QMessageBox *>(warning)->text();
                qobject_cast<QMessageBox *>(warning)->button(QMessageBox::Ok)->click();
            });
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
        });
        favorites->DeleteSelected();
        QVERIFY(refusal.contains("points outside your Favorites"));
        QVERIFY(QFile::exists(target));
        QVERIFY(QFileInfo(root + "Link.url").isSymLink());
    }

    void hostileFilesInTheFolderNeitherBlockNorRun()
    {
        // A pipe named like a shortcut would hold any reader until someone writes to it.
        QVERIFY(::mkfifo(QFile::encodeName(root + "Pipe.url").constData(), 0600) == 0);
        shortcut("Script.url", "javascript:document.title='ran'");
        QTemporaryDir local;
        QFile page(local.filePath("mine.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>Mine</title></head><body></body></html>");
        page.close();
        shortcut("Local.url", QUrl::fromLocalFile(page.fileName()).toString());

        auto *window = new frmTabs;
        window->show();
        window->WB->Navigate2(server.url("/two").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->WB->title(), QString("Two"), 20000);
        frmFavorites *favorites = frmFavorites::ShowFor(window->WB);
        QVERIFY(favorites->File1->findItems("Pipe.url", Qt::MatchExactly).isEmpty());
        QCOMPARE(ShortcutURL(root + "Pipe.url"), QString("about:blank")); // and it returns at once

        favorites->selectFile("Script.url");
        QTest::mouseClick(favorites->cmdOpen, Qt::LeftButton);
        QVERIFY2(window->SB->currentMessage().startsWith("Not opened: javascript:"), qPrintable(window->SB->currentMessage()));
        // Asks the page for its title by script, so a change the window hasn't been told of would
        // show too.
        QCOMPARE(scriptResult(window->WB, "document.title").toString(), QString("Two"));

        // A shortcut the user made to a file of their own opens.
        favorites->selectFile("Local.url");
        QTest::mouseClick(favorites->cmdOpen, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window->WB->title(), QString("Mine"), 20000);
        CloseAndWait(window);
        QFile::remove(root + "Pipe.url");
    }
};

KV_GUI_TEST_MAIN(TestFavorites)
#include "test_favorites.moc"
