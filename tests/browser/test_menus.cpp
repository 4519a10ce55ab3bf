// Menu commands of a browser window against the real engine.
#include "WindowFixture.h"
#include "accessories/modHelpFiles.h"
#include "browser/Dialog.h"
#include "browser/HtmlView.h"
#include "core/BuildSetting.h"
#include "core/CommonDialogs.h"
#include "source/PageSourceTab.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QClipboard>
#include <QHelpContentWidget>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QXmlStreamReader>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include "core/modPrintTextBox.h"
#include <QPushButton>
#include <QStatusBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>

// Runs each test on a fresh session with one shown window that has finished opening the local
// page. Commands are given by key, by menu action or by direct call, and dialogs are answered by
// handlers set beforehand. The server, the application path and the maker site address are set
// once for the whole class, so a test that changes one of them has to put it back.
class TestMenus : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    frmTabs *window = nullptr;

    // Gives the first window in the list that is not the one passed, or null if there is none.
    // That is the newly opened window only while two windows are open.
    static frmTabs *newest(frmTabs *except)
    {
        for (frmTabs *w : browserWindows())
            if (w != except)
                return w;
        return nullptr;
    }
    // Keys go to the active window; after a dialog the window is made active again, as a
    // click on it would.
    void openFileMenu()
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
        // The callers send their next key to the active popup, so the menu has to be up before
        // this returns.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    }
    // Call this before the command that opens the dialog: the command does not return until the
    // dialog is closed, so the answer has to be waiting. The text is filled in for Cancel too,
    // which lets a test show that a cancelled address is ignored.
    static void answerOpenDialog(const QString &text, bool ok)
    {
        OnNextModal([=](QWidget *modal) {
            auto *dialog = qobject_cast<Dialog *>(modal);
            QVERIFY(dialog);
            dialog->txtURL->setText(text);
            (ok ? dialog->OKButton : dialog->CancelButton)->click();
        });
    }
    // The same order holds for the input box: set the answer first, then give the command that
    // asks for it.
    static void answerInput(const QString &text, bool ok)
    {
        OnNextModal([=](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            QVERIFY(input);
            input->setTextValue(text);
            ok ? input->accept() : input->reject();
        });
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/page", "<html><head><title>Page</title></head><body><p id=p>some text</p></body></html>");
        server.addPage("/other", "<html><head><title>Other</title></head><body>other</body></html>");
        // The title is how the test sees a key arrive inside the page, because the window caption
        // follows it.
        server.addPage("/listens", "<html><head><title>Listens</title></head><body>listens<script>"
                                   "document.addEventListener('keydown', function (e) {"
                                   "  if (e.key === 'Escape') document.title = 'Esc reached the page'; });"
                                   "</script></body></html>");
        // A request for this address stays unanswered, which keeps the browser loading for as long
        // as a test needs.
        server.addSilence("/silent");
        LocalHttpServer::FileBehaviour html;
        html.contentType = "text/html; charset=utf-8"; // with a Last-Modified header
        server.addFile("/dated", "<html><head><title>Dated</title></head><body>dated</body></html>", html);
        // This has to be set before the first window is made, since init waits for a new window to
        // show this page without navigating it there.
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/page").toString());
    }

    void init()
    {
        FreshSession();
        window = new frmTabs;
        window->show();
        // Waiting for the title means that no test starts while the first page is still on its
        // way.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Page"), 20000);
    }
    void cleanup() { FreshSession(); }

    void theMenuTreeHasItsEntries()
    {
        QCOMPARE(window->menuAction("mnuFileOpen")->shortcut(), QKeySequence("Ctrl+O"));
        QCOMPARE(window->menuAction("mnuActionRefresh2Minutes")->text(), QString("Every &2 Minutes"));
        QVERIFY(window->menuAction("mnuViewTextStandard")->isChecked());
        QVERIFY(window->menuAction("mnuActionRefreshNotAutomaticly")->isChecked());
        QVERIFY(window->menuAction("mnuViewToolBarOn")->isChecked());
        QCOMPARE(window->menuAction("mnuViewPageTools")->shortcut(), QKeySequence("Ctrl+F4"));
    }

    // Every key of the window does one thing: shortcuts, and the Alt+letter of the menu
    // bar, of each menu's entries and of the window's own controls.
    void noKeyIsAmbiguous()
    {
        QHash<QKeySequence, QString> windowKeys;
        // Records who owns a key and fails on a second owner, naming both. An empty sequence is no
        // key and is passed over. A failed check leaves only the lambda, so the loops go on and
        // can report further clashes.
        auto claim = [&](const QKeySequence &keys, const QString &by) {
            if (keys.isEmpty())
                return;
            QVERIFY2(!windowKeys.contains(keys), qPrintable(QString("%1 is both %2 and %3")
                                                                  .arg(keys.toString(), windowKeys.value(keys), by)));
            windowKeys.insert(keys, by);
        };
        // Finds the letter after the first single '&', in upper case, or a null character if there
        // is none. A doubled '&&' is a literal sign, so both are skipped: "A&&B &Copy" passes over
        // the pair at 1 and 2 and gives C.
        auto mnemonic = [](const QString &text) -> QChar {
            for (int i = 0; i + 1 < text.size(); ++i) {
                if (text[i] != '&')
                    continue;
                if (text[i + 1] != '&')
                    return text[i + 1].toUpper();
                ++i;
            }
            return {};
        };
        for (QAction *action : window->findChildren<QAction *>())
            for (const QKeySequence &keys : action->shortcuts())
                claim(keys, action->objectName() + " " + action->text());
        for (QAction *top : window->menuBar()->actions()) {
            const QChar letter = mnemonic(top->text());
            QVERIFY2(!letter.isNull(), qPrintable(top->text()));
            claim(QKeySequence(QString("Alt+") + letter), "the menu " + top->text());
        }
        // Buttons share the Alt+letter space with the menu bar, so they go into the same table.
        // Those in a modal window are left out, because their keys do not compete with the
        // window's while it is open.
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (const QChar letter = mnemonic(button->text()); !letter.isNull() && !button->window()->isModal())
                claim(QKeySequence(QString("Alt+") + letter), "the button " + button->text());
        // Within a menu, each entry's letter picks one entry.
        for (QMenu *menu : window->findChildren<QMenu *>()) {
            // The table starts empty for each menu, since two menus may use the same letter.
            // Hidden entries are skipped because their letter cannot be picked.
            QHash<QChar, QString> letters;
            for (QAction *entry : menu->actions()) {
                const QChar letter = mnemonic(entry->text());
                if (letter.isNull() || !entry->isVisible())
                    continue;
                QVERIFY2(!letters.contains(letter), qPrintable(QString("%1 in %2 and %3 in the menu %4")
                                                                    .arg(letter).arg(letters.value(letter), entry->text(),
                                                                                     menu->title())));
                letters.insert(letter, entry->text());
            }
        }
    }

    void altHGoesHomeAtEveryPress()
    {
        // Qt only warns when two owners share a shortcut, so the warning is turned into a failure
        // here.
        QTest::failOnWarning(QRegularExpression("Ambiguous shortcut"));
        HtmlView::setHomePage(server.url("/other").toString());
        for (int press = 0; press < 2; ++press) {
            // Going back to the first page before each press makes the change of title prove that
            // this very press went home.
            window->WB->Navigate2(server.url("/page").toString());
            QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Page"), 20000);
            QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
            QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Other"), 20000);
            QVERIFY(!QApplication::activePopupWidget()); // no menu opened instead
        }
        // The home page is set through a static call and outlasts this window, so it is set to a
        // blank page at the end.
        HtmlView::setHomePage("about:blank");
    }

    void f10OpensTheMenusForTheArrowKeys()
    {
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget())->title(), QString("&File"));
        // Left from the first menu wraps round to the last: Help, without its own letter clash.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
        QTRY_COMPARE(qobject_cast<QMenu *>(QApplication::activePopupWidget())->title(), QString("Hel&p"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    }

    void escGoesToThePageUnlessOneIsLoading()
    {
        window->WB->Navigate2(server.url("/listens").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Listens"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->WB->Busy(), 20000); // loaded: Esc is the page's now
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The view passes its focus on to another widget, and the key has to go to that one to
        // reach the page's own listener.
        QWidget *page = window->WB->focusProxy();
        QVERIFY(page);
        page->setFocus();
        QTRY_VERIFY(page->hasFocus());
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Esc reached the page"), 10000);

        // While a page loads, Esc stops it.
        window->WB->Navigate2(server.url("/silent").toString());
        // Esc has two meanings, so the load must be seen to run before the key is pressed. Pressed
        // too early, it would not test the stopping at all.
        QTRY_VERIFY_WITH_TIMEOUT(window->WB->Busy(), 10000);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window->WB->Busy(), 10000);
    }

    void editFollowsTheTabInFront()
    {
        // Web Browser tab: Copy takes the address bar's selection first.
        window->txtURL->setText("typed address");
        // Five characters from the start select "typed" out of "typed address", so the clipboard
        // shows that only the selection was copied. It is cleared afterwards so that the next Copy
        // has to turn to the page.
        window->txtURL->setSelection(0, 5);
        window->EditCommand(frmTabs::EditCopy);
        QCOMPARE(QApplication::clipboard()->text(), QString("typed"));
        window->txtURL->deselect();
        window->EditCommand(frmTabs::EditCopy); // nothing selected in the page
        QCOMPARE(window->SB->currentMessage(), QString("Cannot perform this action at the moment."));
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->WB->setFocus();
        window->EditCommand(frmTabs::EditSelectAll);
        // Selecting in the page takes effect some time after the command returns. Copying before
        // the page reports Copy as enabled would meet the same refusal as above.
        QTRY_VERIFY_WITH_TIMEOUT(window->WB->QueryStatusWB(OLECMDID_COPY) & OLECMDF_ENABLED, 10000);
        window->EditCommand(frmTabs::EditCopy);
        QTRY_COMPARE(QApplication::clipboard()->text(), QString("some text"));

        // Page Source tab: the editor.
        window->SelectTab(1);
        QPlainTextEdit *editor = window->pageSourceTab->RTBPageSource;
        editor->setPlainText("source text");
        window->EditCommand(frmTabs::EditSelectAll);
        QCOMPARE(editor->textCursor().selectedText(), QString("source text"));
        // Cut empties the editor and Paste has to bring the same text back, so the pair also shows
        // that Cut filled the clipboard.
        window->EditCommand(frmTabs::EditCut);
        QCOMPARE(editor->toPlainText(), QString());
        window->EditCommand(frmTabs::EditPaste);
        QCOMPARE(editor->toPlainText(), QString("source text"));

        // Download Manager and Page Tools: nothing happens.
        for (int tab : {2, 3}) {
            window->SelectTab(tab);
            // Both markers are set again for each tab. A command that acted would overwrite
            // "kept", and one that refused aloud would replace "before", so two unchanged values
            // mean that nothing happened.
            QApplication::clipboard()->setText("kept");
            window->SB->showMessage("before");
            for (auto kind : {frmTabs::EditCut, frmTabs::EditCopy, frmTabs::EditPaste, frmTabs::EditSelectAll})
                window->EditCommand(kind);
            QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
            QCOMPARE(window->SB->currentMessage(), QString("before"));
        }
    }

    void refreshChoicesArePerWindow()
    {
        // The second window is never given a choice. It has to keep its defaults while the first
        // one changes, which shows that timer, check marks and text size are not shared.
        auto *second = new frmTabs;
        window->menuAction("mnuActionRefresh2Minutes")->trigger();
        QCOMPARE(window->tmrRefresh->interval(), 60000);
        QVERIFY(window->tmrRefresh->isActive());
        QVERIFY(window->menuAction("mnuActionRefresh2Minutes")->isChecked());
        QVERIFY(!window->menuAction("mnuActionRefreshNotAutomaticly")->isChecked());
        QVERIFY(!second->tmrRefresh->isActive());
        QVERIFY(second->menuAction("mnuActionRefreshNotAutomaticly")->isChecked());

        // Three ticks to a refresh; the timer is driven by hand here.
        QTRY_VERIFY_WITH_TIMEOUT(!window->WB->Busy(), 20000);
        // The spy is made only once the page is idle, so a load that was already running cannot
        // pass for the refresh.
        QSignalSpy loads(window->WB, &HtmlView::DownloadBegin);
        QCOMPARE(window->refreshCountdown().countdown(), 2);
        // The count starts at 2, and two ticks take it through 1 to 0 without a load. The next
        // tick finds 0, refreshes and sets it back to 2.
        window->onRefreshTick();
        window->onRefreshTick();
        QCOMPARE(window->refreshCountdown().countdown(), 0);
        window->onRefreshTick(); // the third tick refreshes
        QCOMPARE(window->refreshCountdown().countdown(), 2);
        QVERIFY(loads.wait(20000));

        window->menuAction("mnuActionRefresh5Seconds")->trigger();
        QCOMPARE(window->tmrRefresh->interval(), 5000);
        QVERIFY(!window->menuAction("mnuActionRefresh2Minutes")->isChecked());
        // With the five second choice a single tick is enough. The wait asks for a new load
        // signal, so the one from the earlier refresh does not satisfy it.
        window->onRefreshTick();
        QVERIFY(loads.wait(20000));

        window->menuAction("mnuActionRefreshNotAutomaticly")->trigger();
        QVERIFY(!window->tmrRefresh->isActive());

        // Text size is the window's own too.
        window->menuAction("mnuViewTextLarge")->trigger();
        // Large is level 4 and the standard size is level 2, which the untouched window still has.
        QCOMPARE(window->WB->zoomLevel(), 4);
        QVERIFY(window->menuAction("mnuViewTextLarge")->isChecked());
        QVERIFY(!window->menuAction("mnuViewTextStandard")->isChecked());
        QCOMPARE(second->WB->zoomLevel(), 2);
        QVERIFY(second->menuAction("mnuViewTextStandard")->isChecked());
    }

    void customPeriods()
    {
        answerInput("2.5", true);
        window->CustomRefresh();
        // An entry of 2.5 gives ticks of one second and a count that starts at 1, so one tick
        // brings it to 0 and the one after that refreshes.
        QCOMPARE(window->refreshCountdown().tickMs(), 1000);
        QCOMPARE(window->refreshCountdown().countdown(), 1);
        QVERIFY(window->menuAction("mnuActionRefeshCustom")->isChecked());

        QString message;
        OnNextModal([&](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            input->setTextValue("0.5");
            // The handler for the message box is set inside the first one, before accept lets the
            // command go on and judge the number. Set any later, the box would have nobody to
            // close it and the test would hang.
            OnNextModal([&](QWidget *box) {
                message = qobject_cast<QMessageBox *>(box)->windowTitle() + ": " + qobject_cast<QMessageBox *>(box)->text();
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
            });
            input->accept();
        });
        window->CustomRefresh();
        QCOMPARE(message, QString("Refresh Timer Settings: The value of the number of seconds between each refresh must be "
                                  "between 1 and 3600 seconds."));
        QCOMPARE(window->refreshCountdown().countdown(), 1); // the earlier choice stays
        QVERIFY(window->menuAction("mnuActionRefeshCustom")->isChecked());

        window->menuAction("mnuActionRefresh30Seconds")->trigger();
        answerInput("no number", true);
        // This goes through the menu entry and not through the function, because choosing an entry
        // also concerns its check mark. When the text is no number, both the interval and the mark
        // have to stay with the 30 seconds choice.
        window->menuAction("mnuActionRefeshCustom")->trigger();
        QCOMPARE(window->tmrRefresh->interval(), 30000);
        QVERIFY(window->menuAction("mnuActionRefresh30Seconds")->isChecked());
        QVERIFY(!window->menuAction("mnuActionRefeshCustom")->isChecked());
        // The text is a valid number here, so only the Cancel can be what keeps the old interval.
        answerInput("5", false);
        window->CustomRefresh();
        QCOMPARE(window->tmrRefresh->interval(), 30000);
    }

    // The settings dialog and the Open dialog have fixed borders: no maximise or minimise
    // box, no resizing.
    void fixedDialogsKeepTheirSize_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "Settings and Preferences";
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << "Dialog Caption";
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "Check for Version Updates";
    }
    void fixedDialogsKeepTheirSize()
    {
        QFETCH(int, key);
        QString title;
        bool fixed = false;
        OnNextModal([&](QWidget *modal) {
            title = modal->windowTitle();
            // Equal minimum and maximum sizes leave no room for resizing, and the dialog must
            // already have that size. The window flags are checked as well, because the title bar
            // buttons are a separate matter.
            fixed = modal->minimumSize() == modal->maximumSize() && modal->size() == modal->minimumSize()
                && !(modal->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
            modal->close();
        });
        // The dialog runs inside this key press, so title and fixed are filled in by the time it
        // returns. If no dialog opens they keep their first values and the checks fail.
        QTest::keyClick(window, Qt::Key(key), Qt::ControlModifier);
        QTEST(title, "title");
        QVERIFY(fixed);
    }

    // File > Page Setup (Alt+F, E): the layout chosen holds for the preview and printing.
    void pageSetupHoldsForTheRun()
    {
        bool landscapeChosen = false;
        OnNextModal([&](QWidget *setup) {
            QVERIFY(QTest::qWaitForWindowExposed(setup));
            auto *landscape = setup->findChild<QRadioButton *>("landscape");
            // If the dialog has no such button, landscapeChosen stays false and the check after
            // the key press fails.
            if (landscape) {
                landscape->click(); // the engine's own dialog; what matters is that we keep its answer
                landscapeChosen = landscape->isChecked();
            }
            qobject_cast<QDialog *>(setup)->accept();
        });
        openFileMenu();
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_E);
        QTRY_VERIFY(landscapeChosen);

        // Portrait is the starting value, so a preview that never opens, or is no print preview
        // dialog, cannot pass as landscape.
        QPageLayout::Orientation previewed = QPageLayout::Portrait;
        OnNextModal([&](QWidget *preview) {
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(preview))
                previewed = dialog->printer()->pageLayout().orientation();
            preview->close();
        });
        openFileMenu();
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
        QTRY_COMPARE(previewed, QPageLayout::Landscape);
        // The layout belongs to the session and not to the window, so the landscape choice is
        // cleared here.
        SessionPageLayout() = QPageLayout();
    }

    // File > Page Properties (Alt+F, R) says what the page is.
    void pagePropertiesDescribeThePage()
    {
        // One page comes without a date from the server and the other with one, which covers both
        // forms of the "modified" line.
        for (const bool serverSaysWhen : {false, true}) {
            window->WB->Navigate2(server.url(serverSaysWhen ? "/dated" : "/page").toString());
            QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(),
                                      QString("Kestrova Vantorell - ") + (serverSaysWhen ? "Dated" : "Page"), 20000);
            openFileMenu();
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_R);
            QDialog *properties = nullptr;
            // This dialog does not block the window, so it is looked up among the window's
            // children instead of being answered by a modal handler.
            QTRY_VERIFY((properties = window->findChild<QDialog *>("pageProperties")) != nullptr);
            auto text = [&](const char *name) { return properties->findChild<QLabel *>(name)->text(); };
            // The size reads "..." until it is known. Waiting for it keeps the test from reading a
            // label that is not filled in yet.
            QTRY_VERIFY(text("size") != "...");
            QCOMPARE(text("title"), QString(serverSaysWhen ? "Dated" : "Page"));
            QCOMPARE(text("address"), window->WB->url().toString());
            QVERIFY2(text("type").startsWith("text/html"), qPrintable(text("type")));
            QVERIFY2(text("size").contains(" bytes of markup"), qPrintable(text("size")));
            QCOMPARE(text("secure"), QString("No"));
            if (serverSaysWhen)
                QVERIFY2(text("modified").contains("2026"), qPrintable(text("modified")));
            else
                QCOMPARE(text("modified"), QString("(the server did not say)"));
            // The pointer turns null when the dialog is deleted. Closing has to delete it, or the
            // second round could find the first page's dialog under the same name.
            QPointer<QDialog> guard(properties);
            properties->close();
            QTRY_VERIFY(guard.isNull());
        }
    }

    // Ctrl+O, Browse...: "All Files" lists every file, those without an extension too.
    void browseListsFilesWithoutAnExtension()
    {
        QTemporaryDir folder;
        for (const char *name : {"README", "page.html"}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // The current folder holds for the whole process, and a failed check returns early, so a
        // guard restores it. The guard is declared after the temporary folder and so runs first,
        // which means the process has left the folder before it is removed.
        const auto restore = qScopeGuard([before] { QDir::setCurrent(before); });
        QStringList listed;
        OnNextModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<Dialog *>(modal);
            QVERIFY(dialog);
            // The handler for the file dialog has to be in place before Browse is clicked, because
            // the click does not return until that dialog is closed.
            OnNextModal([&](QWidget *files) {
                auto *fileDialog = qobject_cast<QFileDialog *>(files);
                QVERIFY(fileDialog);
                auto *view = fileDialog->findChild<QListView *>("listView");
                QVERIFY(view);
                // The dialog reads the folder in the background, so the rows are counted until
                // both files are there.
                QVERIFY(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 10000));
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
                fileDialog->reject();
            });
            QTest::mouseClick(dialog->cmdBrowse, Qt::LeftButton);
            dialog->CancelButton->click();
        });
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        // The order of the rows does not matter here. Sorting compares character codes, which puts
        // the capitals of README before page.html.
        listed.sort();
        QCOMPARE(listed, QStringList({"README", "page.html"}));
    }

    void theOpenDialogAndTheNewWindowCommands()
    {
        // "Canceled" typed or Cancel pressed: nothing opens.
        answerOpenDialog("Canceled", true);
        window->NewWebSiteWindow();
        answerOpenDialog(server.url("/other").toString(), false);
        window->NewWebSiteWindow();
        QCOMPARE(browserWindows().size(), 1);

        // Browse... then cancelling the file dialog empties the text box.
        RunFileDialog = [](QWidget *, const QString &title, const FileFilters &, FileDialogMode) {
            // An empty path stands for a cancelled file dialog. A wrong title gives "unexpected"
            // instead, which would end up in the text box and fail the check there.
            return title == "Open a file." ? QString() : QString("unexpected");
        };
        OnNextModal([](QWidget *modal) {
            auto *dialog = qobject_cast<Dialog *>(modal);
            QCOMPARE(dialog->windowTitle(), QString("Dialog Caption"));
            dialog->txtURL->setText("something");
            dialog->cmdBrowse->click();
            QCOMPARE(dialog->txtURL->text(), QString());
            dialog->CancelButton->click();
        });
        window->OpenCommand();
        QCOMPARE(State().OpenDialogResult, QString("Canceled"));

        answerOpenDialog(server.url("/other").toString(), true);
        window->NewWebSiteWindow();
        frmTabs *opened = newest(window);
        QVERIFY(opened);
        QTRY_COMPARE_WITH_TIMEOUT(opened->windowTitle(), QString("Kestrova Vantorell - Other"), 20000);

        // The current page of the window the command is given in: its address bar as typed.
        opened->txtURL->setText(server.url("/page").toString() + "?typed");
        opened->NewCurrentPageWindow();
        QTRY_COMPARE(browserWindows().size(), 3);
        // With three windows open, newest could return either of the other two, so the third is
        // found by leaving out both known ones.
        frmTabs *third = nullptr;
        for (frmTabs *w : browserWindows())
            if (w != window && w != opened)
                third = w;
        QTRY_COMPARE_WITH_TIMEOUT(third->WB->url().query(), QString("typed"), 20000);

        window->NewBlankWindow();
        QTRY_COMPARE(browserWindows().size(), 4);
    }

    // Every menu entry and every dialog has a topic in the help, found in its index and
    // reached from its contents.
    void everyMenuEntryAndDialogHasAHelpTopic()
    {
        // The contents, from the help project the help file is compiled from.
        QFile project(QString(KV_HELP_SOURCE) + "/vantorell.qhp");
        QVERIFY(project.open(QIODevice::ReadOnly));
        QSet<QString> contents;
        QXmlStreamReader xml(&project);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("section"))
                contents << xml.attributes().value("ref").toString();
        // A known topic is looked for first, so a project file that yields no sections fails here
        // and not as a long list of missing words.
        QVERIFY(contents.contains("settings.html"));

        // The index, from the compiled help file as the program shows it.
        QTemporaryDir cache;
        // The collection file lives in a temporary folder because registering the help file writes
        // to it. For the same reason the engine is taken out of its read-only mode before it is
        // set up.
        QHelpEngineCore help(cache.filePath("collection.qhc"));
        help.setReadOnly(false);
        QVERIFY(help.setupData());
        QVERIFY(help.registerDocumentation(StageDir() + "/Vantorell Help.qch"));
        auto topicOf = [&](const QString &word) -> QString {
            const QList<QHelpLink> links = help.documentsForKeyword(word);
            return links.isEmpty() ? QString() : links.first().url.fileName();
        };
        QVERIFY2(help.documentsForKeyword("context 1037").isEmpty(), "no entry the user cannot read");

        QStringList words;
        // Turns an entry's text into its index word: "&Open...  Ctrl+O" loses the '&', is cut at
        // the double space to "Open..." and ends as "Open". The text is a copy, so the menu itself
        // does not change.
        for (QAction *action : window->findChildren<QAction *>())
            if (action->objectName().startsWith("mnu") && !action->text().isEmpty())
                words << action->text().remove('&').split("  ").first().trimmed().remove("...");
        // The dialogs, by their captions.
        words << "Settings and Preferences" << "Queue file in Download Manager" << "New Window Request"
              << "Dialog Caption" << "Internet Options" << "Favorites" << "Add Favorite" << "Check for Version Updates"
              << "Download Kestrova Vantorell Upgrade" << "File Download" << "Page Properties" << "Page Setup"
              << "Print Preview";
        // Misses are collected and reported together, each with its reason, so one run shows every
        // topic that still has to be written or linked.
        QStringList missing;
        for (const QString &word : std::as_const(words)) {
            const QString topic = topicOf(word);
            if (topic.isEmpty() || !contents.contains(topic))
                missing << QString("%1 (%2)").arg(word, topic.isEmpty() ? "not in the index" : topic + " not in the contents");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));

        // Help > Contents (Alt+P, C): the contents open with their first level showing.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_C);
        QHelpContentWidget *tree = nullptr;
        // The help window appears some time after the key, so the search is repeated. It gives
        // null until a visible help window with a contents tree exists.
        QTRY_VERIFY((tree = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "helpWindow" && w->isVisible())
                    return w->findChild<QHelpContentWidget *>();
            return static_cast<QHelpContentWidget *>(nullptr);
        }()) != nullptr);
        QTRY_VERIFY(tree->model()->rowCount() > 0 && tree->isExpanded(tree->model()->index(0, 0)));
        QVERIFY(tree->model()->rowCount(tree->model()->index(0, 0)) >= 15);
    }

    // Help from the modal settings dialog comes up on the screen and takes clicks; closing
    // it goes back to the dialog.
    void helpFromTheSettingsDialogCanBeUsed()
    {
        bool switched = false, onScreen = false, backToTheDialog = false;
        QString topic;
        OnNextModal([&](QWidget *settings) {
            // Help opens without blocking, so this handler goes on and can use the help window
            // while the settings dialog is still modal.
            QTest::mouseClick(FindButton<QPushButton>(settings, "Help"), Qt::LeftButton);
            QWidget *help = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == "helpWindow" && w->isVisible())
                    help = w;
            if (help) {
                auto *page = help->findChild<QTextBrowser *>("helpPage");
                QVERIFY(QTest::qWaitFor([&] { return page->toPlainText().contains("Settings and Preferences"); }, 5000));
                topic = page->source().fileName();
                onScreen = settings->screen()->availableGeometry().contains(help->frameGeometry());
                auto *tabs = help->findChild<QTabWidget *>();
                // The click goes to the middle of the second tab, as a user's would. Setting the
                // index directly would not show that the window takes the mouse.
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
                switched = tabs->currentIndex() == 1;
                help->close();
                backToTheDialog = QApplication::activeModalWidget() == settings;
            }
            // The settings dialog is closed even if no help window was found. Otherwise the key
            // press that opened it would never return and the test would hang instead of failing.
            settings->close();
        });
        QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(topic, QString("settings.html"));
        QVERIFY(switched);
        QVERIFY(onScreen);
        QVERIFY(backToTheDialog);
    }

    void helpOpensTheSettingsTopicAndAMissingFileSaysSo()
    {
        QVERIFY(ShowHelpWindow(window, HelpPage::SettingsDialog));
        QTextBrowser *page = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "helpWindow")
                page = w->findChild<QTextBrowser *>("helpPage");
        QVERIFY(page);
        QTRY_VERIFY(page->toPlainText().contains("Settings and Preferences"));
        QVERIFY(page->source().toString().endsWith("settings.html"));

        // An empty folder stands in for an installation without its help file. The call then has
        // to show a message and return false, and the message box needs its handler set before the
        // call.
        QTemporaryDir empty;
        SetAppPathOverride(empty.path());
        QString message;
        OnNextModal([&](QWidget *modal) {
            message = qobject_cast<QMessageBox *>(modal)->text();
            qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Ok)->click();
        });
        QVERIFY(!ShowHelpWindow(window, HelpPage::Contents));
        QVERIFY(message.contains("could not be found"));
        // The path was set once for the whole class, so the staged folder is put back here.
        SetAppPathOverride(StageDir());
    }
};

KV_GUI_TEST_MAIN(TestMenus)
#include "test_menus.moc"
