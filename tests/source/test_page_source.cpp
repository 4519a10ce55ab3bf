// The Page Source tab's commands with the real engine, real files and PDF printing.
#include "browser/HtmlView.h"
#include "browser/WindowFixture.h"
#include "core/BuildSetting.h"
#include "core/CommonDialogs.h"
#include "core/SoundCues.h"
#include "core/modPrintTextBox.h"
#include "browser/PictureBox.h"
#include "browser/ToolStrip.h"
#include "source/PageSourceTab.h"
#include "source/Rtf.h"
#include "support/GuiTest.h"
#include "support/LocalHttpServer.h"
#include "support/ModalDriver.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBlock>
#include <QPlainTextEdit>

// Each test starts in init() with a new window and drives the tab through PageSourceCommand(n),
// where the shown uses include 1 open, 2 save, 3 print, 4 find, 5 erase, 6 get source, 7 upload, 8
// colour code, 9 cut and 11 paste. A command that opens a dialog does not return until it is
// answered, so the answer must be set up before the command is given.
class TestPageSource : public QObject {
    Q_OBJECT

    LocalHttpServer server;
    // Shared by all tests and deleted with the test object, so file names must differ between
    // tests.
    QTemporaryDir files;
    // The tab and the editor belong to the window; init() sets all three anew, and the pointers
    // must not be used once that window is gone.
    frmTabs *window = nullptr;
    PageSourceTab *tab = nullptr;
    QPlainTextEdit *editor = nullptr;

    // The next open or save dialog answers with this path (empty: cancelled).
    QStringList fileAnswers;
    // Titles in the order the dialogs were asked for; init() empties the list, so first() is the
    // running test's first dialog.
    QStringList fileTitles;
    void chooseFile(const QString &path) { fileAnswers << path; }
    void answerFileDialogs()
    {
        // Answers are used up in the order they were added. An empty list gives an empty path, so
        // a dialog that a test did not expect counts as cancelled.
        RunFileDialog = [this](QWidget *, const QString &title, const FileFilters &, FileDialogMode) {
            fileTitles << title;
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        };
    }
    static void cancelModal()
    {
        OnNextModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    }
    // Answers the next message box; `then` prepares the answer to the modal after it.
    static void answerBox(QMessageBox::StandardButton button, QString *text = nullptr,
                          std::function<void()> then = {})
    {
        // The handler runs later, inside the command, and holds a copy of the pointer: the string
        // behind `text` must live until the box has been answered.
        OnNextModal([=](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            if (text)
                *text = box->text();
            // This has to come before the click, because the click lets the command go on to its
            // next modal.
            if (then)
                then();
            box->button(button)->click();
        });
    }
    static void answerFind(const QString &text, QString *offered = nullptr)
    {
        OnNextModal([=](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            // Read the offered text first; setTextValue() below overwrites it.
            if (offered)
                *offered = input->textValue();
            input->setTextValue(text);
            input->accept();
        });
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // The file is closed and flushed when `file` goes out of scope here, so a command can read
        // the full bytes as soon as this returns.
        return path;
    }
    QColor colourAt(int position) const
    {
        QTextCursor cursor(editor->document());
        // A cursor reports the format of the character before it, hence the + 1: colourAt(0) puts
        // the cursor at 1 and reads character 0.
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void initTestCase()
    {
        SetAppPathOverride(StageDir());
        server.addPage("/page", "<!DOCTYPE html><html><head><title>Src</title></head>"
                                "<body><p>Hello <b>there</b></p></body></html>");
        // The window's first page comes from this address, so it must be set before init() creates
        // a window; the title "Src" that init() waits for is this page's.
        OverrideBuildSetting(BuildSetting::MakerSiteURL, server.url("/page").toString());
    }

    void init()
    {
        FreshSession();
        // The low byte is red, so 0x0000FF is read back in the tests as QColor(255, 0, 0). Both
        // colours are set before the window exists.
        State().TagColor = 0x0000FF;   // red
        State().FontColor = 0x008000;  // dark green
        window = new frmTabs;
        window->show();
        // The title shows that the engine has started and taken in the page; without this wait a
        // test could ask for the source of a page not yet there.
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Src"), 20000);
        tab = window->pageSourceTab;
        editor = tab->RTBPageSource;
        fileAnswers.clear();
        fileTitles.clear();
        answerFileDialogs();
    }

    void cleanup() { CloseAndWait(window); }

    // A long page comes into the editor whole, with the window going on meanwhile; a
    // command given during the fill acts on the whole text, as it would have before.
    void aLongPageFillsWhileTheWindowGoesOn()
    {
        QByteArray page = "<html><head><title>Long</title></head><body>";
        // Characters beyond 16 bits on some lines: the engine lays each one out slowly here
        // (font fallback), and a few hundred show whether any is cut in two.
        for (int i = 0; i < 40000; ++i)
            page += "<div><span>line " + QByteArray::number(i) + " \xc3\xa9" + (i % 64 ? "" : "\xf0\x9f\x98\x80")
                + "</span></div>\n";
        page += "</body></html>";
        server.addPage("/long", page);
        window->WB->Navigate2(server.url("/long").toString());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Kestrova Vantorell - Long"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->WB->Busy(), 90000); // the title comes before the whole page
        // The expected text is the engine's own serialisation of the same page, so the comparison
        // does not depend on how the engine rewrites the markup.
        const QString expected = scriptResult(window->WB, "document.documentElement.innerHTML", 60000).toString();
        // Some 37 characters times 40,000 lines gives nearly 1.5 million. An unanswered script
        // gives an empty string, which fails here and not as a puzzling mismatch below.
        QVERIFY(expected.size() > 1000000);

        int turns = 0;
        QTimer counter;
        // A timer of 0 ms fires on each pass of the event loop, so `turns` counts how often the
        // loop ran during the fill. A fill that held the loop would leave it near zero.
        counter.setInterval(0);
        connect(&counter, &QTimer::timeout, [&] { ++turns; });
        counter.start();
        QSignalSpy filled(tab, &PageSourceTab::pageSourceFilled);
        tab->PageSourceCommand(6);
        // wait() accepts only a signal that arrives while it waits, so this also shows that the
        // command returned before the fill was over.
        QVERIFY(filled.wait(30000));
        counter.stop();
        QVERIFY2(turns > 5, "events went through while the editor filled");
        QVERIFY(editor->toPlainText() == expected);
        QVERIFY(!editor->isHidden());
        // Position 10 lies inside "<title>" (positions 6 to 12). The font colour there, and not
        // the tag colour, shows that the fill by itself colours no tags.
        QCOMPARE(colourAt(10), QColor(0, 128, 0));

        // Erase while the text still comes, at the first turn of the event loop that shows
        // the fill under way: it acts on the whole text, the fill ends once, and nothing
        // refills.
        bool erased = false;
        QTimer eraser;
        eraser.setInterval(0);
        connect(&eraser, &QTimer::timeout, [&] {
            if (tab->lblProgrss->isHidden() || tab->lblProgrss->text() != "Now Getting the HTML Source...")
                return;
            // Stop first: the message box runs its own event loop, in which this timer would fire
            // again and start a second erase.
            eraser.stop();
            // No means erase without saving, so no file dialog follows.
            answerBox(QMessageBox::No);
            tab->PageSourceCommand(5);
            erased = true;
        });
        eraser.start();
        tab->PageSourceCommand(6);
        QTRY_VERIFY_WITH_TIMEOUT(erased, 20000);
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(!filled.wait(1000)); // nothing more comes in
        // One signal from the first fill and one from the erased one: an interrupted fill still
        // reports its end, and does so once.
        QCOMPARE(filled.count(), 2);
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(!editor->isHidden());
    }

    void getSourceShowsTheRootMarkupColourCoded()
    {
        // With this set, getting the source goes on to a colouring pass by itself, so the test
        // waits for the end of that pass and not for the end of the fill.
        State().AutoColorCode = true;
        QSignalSpy finished(tab, &PageSourceTab::colorCodingFinished);
        tab->PageSourceCommand(6);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const QString text = editor->toPlainText();
        // The text is what lies inside the root element, so neither the doctype nor the <html> tag
        // is in it.
        QVERIFY2(text.startsWith("<head><title>Src</title></head><body>"), qPrintable(text));
        // The closing bracket in the search text keeps it from matching "<body>".
        const int b = int(text.indexOf("<b>"));
        QCOMPARE(colourAt(b), QColor(255, 0, 0));
        QCOMPARE(colourAt(b + 3), QColor(0, 128, 0)); // "there" keeps the font colour
        QCOMPARE(editor->textCursor().position(), 1);
        QVERIFY(!editor->isHidden());
        QVERIFY(!tab->PBColorHTMLTags->isVisible());
    }

    void openColourCodesHtmFilesOnly()
    {
        // Automatic colouring is off, so the red tag below comes from the file's extension, which
        // is matched whatever its case (".HTM").
        State().AutoColorCode = false;
        chooseFile(write("Page.HTM", "<i>x</i>"));
        tab->PageSourceCommand(1);
        QCOMPARE(editor->toPlainText(), QString("<i>x</i>"));
        QCOMPARE(colourAt(0), QColor(255, 0, 0));

        chooseFile(write("notes.txt", "<i>y</i>"));
        tab->PageSourceCommand(1);
        QCOMPARE(editor->toPlainText(), QString("<i>y</i>"));
        QVERIFY(colourAt(0) != QColor(255, 0, 0));

        // RTF keeps its colours.
        chooseFile(write("colours.rtf", "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\cf1 blue\\cf0  plain}"));
        tab->PageSourceCommand(1);
        // One space after a control word belongs to that word. Of the two after \cf0 the second is
        // text, which gives "blue plain" with a single space.
        QCOMPARE(editor->toPlainText(), QString("blue plain"));
        QCOMPARE(colourAt(0), QColor(0, 0, 255));

        // A file that cannot be read: a message, and the editor keeps its text.
        QString message;
        // The folder does not exist, so opening fails.
        chooseFile(files.filePath("missing/none.txt"));
        answerBox(QMessageBox::Ok, &message);
        tab->PageSourceCommand(1);
        QVERIFY(message.contains("could not be opened"));
        QCOMPARE(editor->toPlainText(), QString("blue plain"));

        // An empty path stands for a cancelled dialog; no box is prepared because none should
        // come.
        chooseFile(QString());
        tab->PageSourceCommand(1);
        QCOMPARE(editor->toPlainText(), QString("blue plain"));
        QCOMPARE(fileTitles.first(), QString("Find File to Open"));
    }

    void saveWritesRtfWhenThePathSaysSo()
    {
        editor->setPlainText("<b>saved</b>");
        QDir(files.path()).mkpath("a.rtf.d");
        // The expected values show the rule: ".rtf" anywhere in the path, in either case, gives
        // RTF. So "a.rtf.d/b.txt" is written as RTF although its extension is txt.
        const struct {
            QString name;
            bool rtf;
        } cases[] = {{"one.rtf", true}, {"two.RTF", true}, {"three.html", false}, {"four.txt", false},
                     {"a.rtf.d/b.txt", true}, {"no-extension", false}};
        for (const auto &c : cases) {
            const QString path = files.filePath(c.name);
            chooseFile(path);
            tab->PageSourceCommand(2);
            const QByteArray bytes = readFile(path);
            QCOMPARE(LooksLikeRtf(bytes), c.rtf);
            // Plain saving must give exactly the editor's text, with no line end added.
            if (!c.rtf)
                QCOMPARE(bytes, QByteArray("<b>saved</b>"));
        }
        QString message;
        chooseFile(files.filePath("no/such/folder/x.txt"));
        answerBox(QMessageBox::Ok, &message);
        tab->PageSourceCommand(2);
        QVERIFY(message.contains("could not be saved"));
        QCOMPARE(editor->toPlainText(), QString("<b>saved</b>"));
    }

    // The print dialog's choice holds: "Print to File (PDF)", its copies and its pages.
    void printsWhereTheDialogSaysWithItsCopiesAndPages()
    {
        // "/Type /Pages", the PDF's page tree node, also contains "/Type /Page", so it is counted
        // in the first number and taken off again: 4 pages and 1 node give 5 - 1 = 4.
        auto pagesOf = [](const QByteArray &pdf) { return pdf.count("/Type /Page") - pdf.count("/Type /Pages"); };
        QString output;
        int copies = 1, from = 0, to = 0;
        // Holds references to the locals above, so changing them before a click changes what the
        // next "dialog" chooses. It must not be called after this test ends; the cancelling dialog
        // further down takes its place.
        RunPrintDialog = [&](QWidget *, QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            printer->setCopyCount(copies);
            // Zero means no range, so the whole text is printed.
            if (from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(from, to);
            }
            return true;
        };
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines << QString("line %1").arg(i);
        editor->setPlainText(lines.join('\n'));
        // Printed with the mouse on the strip's Print button, as a user does.
        PictureBox *printButton = tab->VmnuPageSource->button(2);
        QCOMPARE(printButton->toolTip(), QString("Print the content"));

        output = files.filePath("one.pdf");
        QTest::mouseClick(printButton, Qt::LeftButton);
        const qsizetype onePass = pagesOf(readFile(output));
        QVERIFY2(onePass > 1, "a long text takes more than one page");

        output = files.filePath("three.pdf");
        copies = 3;
        QTest::mouseClick(printButton, Qt::LeftButton);
        // Copies appear in a PDF as repeated pages, so three copies have three times the pages of
        // one pass.
        QCOMPARE(pagesOf(readFile(output)), 3 * onePass);

        output = files.filePath("page-two.pdf");
        // Page 2 exists because the first print was checked to take more than one page.
        copies = 1, from = 2, to = 2;
        QTest::mouseClick(printButton, Qt::LeftButton);
        QCOMPARE(pagesOf(readFile(output)), 1);

        RunPrintDialog = [](QWidget *, QPrinter *) { return false; };
        output = files.filePath("cancelled.pdf");
        QTest::mouseClick(printButton, Qt::LeftButton);
        QVERIFY(!QFile::exists(output)); // cancelled: nothing printed
    }

    void withoutTheDialogsChoiceThereIsNoPrinter()
    {
        QStringList lines{"some", "text"};
        editor->setPlainText(lines.join('\n'));
        // No printer at all and no file chosen: the user is told, the text stays.
        MakeDefaultPrinter = []() { return std::unique_ptr<QPrinter>(); };
        // Accepts without naming a file or a printer, so nothing is left to print to.
        RunPrintDialog = [](QWidget *, QPrinter *) { return true; };
        QString message;
        answerBox(QMessageBox::Ok, &message);
        tab->PageSourceCommand(3);
        QVERIFY(message.contains("No printer"));
        QCOMPARE(editor->toPlainText(), lines.join('\n'));
    }

    void findWalksThroughTheMatches()
    {
        // Positions: x 0, ABC 1 to 3, y 4, abc 5 to 7. The search ignores case, so "abc" has two
        // matches.
        editor->setPlainText("xABCyabc");
        answerFind("abc");
        tab->PageSourceCommand(4);
        QCOMPARE(editor->textCursor().selectionStart(), 1);
        // The end of the match, 1 + 3 = 4, is where the next search for the same text begins.
        QCOMPARE(tab->FindPosition, 4);
        // The text is remembered in capitals, and that is also what the next dialog offers.
        QCOMPARE(tab->LastFindText, QString("ABC"));
        QString offered;
        answerFind("ABC", &offered);
        tab->PageSourceCommand(4);
        QCOMPARE(offered, QString("ABC"));
        QCOMPARE(editor->textCursor().selectionStart(), 5);
        // This differs from the last text in case alone, so it counts as the same search and goes
        // on from 8; starting again from the top would select position 1.
        answerFind("abc");
        tab->PageSourceCommand(4); // nothing more: the selection and the state stay
        QCOMPARE(editor->textCursor().selectionStart(), 5);
        QCOMPARE(tab->FindPosition, 8);
        answerFind("y");
        tab->PageSourceCommand(4); // a new text starts from the top
        QCOMPARE(editor->textCursor().selectionStart(), 4);
        cancelModal();
        tab->PageSourceCommand(4);
        QCOMPARE(editor->toPlainText(), QString("xABCyabc"));
    }

    void eraseAsksAndSavesFirst()
    {
        // Both switches are turned on so that a cue can be counted; the count stays 0 until
        // something is really erased.
        State().SoundsOn = State().PageSourceSounds = true;
        QSignalSpy cues(&SoundCuePlayer::instance(), &SoundCuePlayer::started);
        editor->setPlainText("keep me");
        answerBox(QMessageBox::Cancel);
        tab->PageSourceCommand(5);
        QCOMPARE(editor->toPlainText(), QString("keep me"));

        // Yes means save first. A cancelled save must also stop the erase, or the text would be
        // lost.
        chooseFile(QString()); // the save dialog is cancelled
        answerBox(QMessageBox::Yes);
        tab->PageSourceCommand(5);
        QCOMPARE(editor->toPlainText(), QString("keep me"));
        QCOMPARE(cues.count(), 0);

        const QString path = files.filePath("before-erase.txt");
        chooseFile(path);
        answerBox(QMessageBox::Yes);
        tab->PageSourceCommand(5);
        QCOMPARE(readFile(path), QByteArray("keep me"));
        QCOMPARE(editor->toPlainText(), QString());
        QVERIFY(cues.last().first().toString().endsWith("/eraseCode.wav"));

        editor->setPlainText("gone");
        // No file answer is waiting, so a save dialog here would count as cancelled and keep the
        // text; the empty editor shows that none stood in the way.
        answerBox(QMessageBox::No);
        tab->PageSourceCommand(5);
        QCOMPARE(editor->toPlainText(), QString());
    }

    void uploadPutsTheTextIntoTheBodyAsMarkup()
    {
        // Quotes, a backslash and a closing "');" would each end or alter a script string if the
        // text went into one unescaped.
        const QString tricky = "<p id=\"t\">\"quotes\" \\ back</p><script>window.ran=1</script>'); alert(1); ('";
        editor->setPlainText(tricky);
        tab->PageSourceCommand(7);
        QString body;
        // The upload takes effect some time after the command returns, so the body is read again
        // and again until the text shows up. Each read is itself answered later and gets up to 5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            bool read = false;
            window->WB->bodyInnerHTML([&](QString b) {
                body = b;
                read = true;
            });
            return QTest::qWaitFor([&] { return read; }, 5000) && body.contains("quotes");
        }(), 10000);
        QVERIFY(body.contains("<p id=\"t\">\"quotes\" \\ back</p>"));
        QVERIFY(body.contains("'); alert(1); ('"));
        QVariant ran;
        bool done = false;
        window->WB->page()->runJavaScript("window.ran === undefined", [&](const QVariant &v) { ran = v; done = true; });
        QTRY_VERIFY(done);
        QVERIFY(ran.toBool()); // inserted scripts never run
    }

    void clipboardCommands()
    {
        QApplication::clipboard()->setText("before");
        editor->setPlainText("abc");
        // setPlainText() leaves nothing selected.
        tab->PageSourceCommand(10); // nothing selected: clipboard untouched
        tab->PageSourceCommand(9);
        QCOMPARE(QApplication::clipboard()->text(), QString("before"));
        QTextCursor cursor(editor->document());
        // Anchor at 1 and position at 3 select characters 1 and 2, "bc".
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        tab->PageSourceCommand(9);
        QCOMPARE(QApplication::clipboard()->text(), QString("bc"));
        QCOMPARE(editor->toPlainText(), QString("a"));
        // The cut left the cursor after "a", so pasting there restores "abc".
        tab->PageSourceCommand(11);
        QCOMPARE(editor->toPlainText(), QString("abc"));
    }

    void aLongPassStaysResponsiveAndStopsWithItsWindow()
    {
        // Long enough that a pass has to let events through at least once.
        QString text;
        // arg() replaces both %1 markers with the same number.
        for (int i = 0; i < 150000; ++i)
            text += QString("<td class=\"c%1\">cell %1</td>\n").arg(i);
        editor->setPlainText(text);
        // A command given during the pass runs inside it.
        bool ranInside = false;
        // This can fire only when the pass lets events through, and the visible progress bar then
        // proves that the pass is still under way.
        QTimer::singleShot(0, [&] { ranInside = !tab->PBColorHTMLTags->isHidden(); });
        QSignalSpy finished(tab, &PageSourceTab::colorCodingFinished);
        tab->PageSourceCommand(8);
        QVERIFY(ranInside);
        // No wait is needed: command 8 returns only after the pass has ended.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(colourAt(int(text.lastIndexOf("</td>"))), QColor(255, 0, 0));

        // Closing the window in the middle ends the pass without touching it further.
        QTimer::singleShot(0, window, [this] { window->close(); });
        tab->PageSourceCommand(8);
        // The count is still 1 because a pass cut short by closing does not report that it
        // finished.
        QCOMPARE(finished.count(), 1);
        QPointer<frmTabs> guard(window);
        // Turning the event loop lets the closed window be deleted, which sets the guarded pointer
        // to null.
        QTRY_VERIFY(guard.isNull());
        window = new frmTabs; // for cleanup
    }
};

KV_GUI_TEST_MAIN(TestPageSource)
#include "test_page_source.moc"
