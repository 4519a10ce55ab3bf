#include "PageSourceTab.h"

#include "ColorCode.h"
#include "Rtf.h"
#include "browser/HtmlView.h"
#include "browser/ToolStrip.h"
#include "core/CommonDialogs.h"
#include "core/MessageBox.h"
#include "core/SoundCues.h"
#include "core/modDefenitions.h"
#include "core/modPrintTextBox.h"
#include "core/WholeFile.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QPalette>
#include <QPlainTextEdit>

namespace {
const FileFilters SaveFilters = {{QStringLiteral("Text Files"), QStringLiteral("*.txt")},
                                 {QStringLiteral("Rich Text Files"), QStringLiteral("*.rtf")},
                                 {QStringLiteral("HTML Document"), QStringLiteral("*.htm*")}};

// How long the colour coding works before it lets the window's events through.
constexpr int PassSliceMs = 10;
constexpr qsizetype FillSliceChars = 16384;
constexpr int FetchPieceChars = 1 << 19; // about 5 ms of hand-over each

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QStringDecoder(QStringDecoder::Latin1).decode(bytes);
}
}

PageSourceTab::PageSourceTab(QWidget *parent, HtmlView *pageView)
    : ToolTab(parent)
    , m_pageView(pageView)
{
    setObjectName(QStringLiteral("tabPageSource"));
    QVector<ToolButtonSpec> buttons = {
        {0, QStringLiteral("Open a file"), QStringLiteral("Open.svg")},
        {0, QStringLiteral("Save the content to a file"), QStringLiteral("Save.svg")},
        {0, QStringLiteral("Print the content"), QStringLiteral("Print.svg")},
        {0, QStringLiteral("Find a string in the current file"), QStringLiteral("Find.svg")},
        {0, QStringLiteral("Erase the content"), QStringLiteral("Erase.svg")},
        {0, QStringLiteral("Get the source code"), QStringLiteral("GetSource.svg")},
        {0, QStringLiteral("Upload the source code to the current web browser"), QStringLiteral("Upload.svg")},
        {0, QStringLiteral("Color code the html source"), QStringLiteral("ColorCode.svg")},
    };
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i].topTwips = 360 + 600 * i;
    VmnuPageSource = new ToolStrip(this, QStringLiteral("VmnuPageSource"), QStringLiteral("VmnuPageSourceMenuItem"),
                                   QStringLiteral("lblPageSource"), buttons);
    connect(VmnuPageSource, &ToolStrip::commandRequested, this, &PageSourceTab::PageSourceCommand);

    RTBPageSource = new QPlainTextEdit(this);
    RTBPageSource->setObjectName(QStringLiteral("RTBPageSource"));
    RTBPageSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The chosen text and tag colours are meant for a white page, whatever the desktop's
    // theme: a dark theme's base would leave black text on near-black.
    QPalette paper = RTBPageSource->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    RTBPageSource->setPalette(paper);
    RTBPageSource->document()->setDefaultFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));

    PBColorHTMLTags = new QProgressBar(this);
    PBColorHTMLTags->setObjectName(QStringLiteral("PBColorHTMLTags"));
    PBColorHTMLTags->hide();
    lblProgrss = new QLabel(this);
    lblProgrss->setObjectName(QStringLiteral("lblProgrss"));
    lblProgrss->setAlignment(Qt::AlignCenter);
    lblProgrss->setAutoFillBackground(true);
    lblProgrss->setStyleSheet(QStringLiteral("background: #8080ff;"));
    lblProgrss->setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    lblProgrss->hide();
}

void PageSourceTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double editorWidth = tbWidth - (2 * StripLeft + ToolStrip::WidthTwips);
    const double editorHeight = tbHeight - 2 * sbHeight;
    place(RTBPageSource, WorkLeft, WorkTop, editorWidth, editorHeight);
    place(VmnuPageSource, StripLeft, StripTop, ToolStrip::WidthTwips, editorHeight);
}

void PageSourceTab::PageSourceCommand(int command)
{
    finishFilling();
    switch (command) {
    case 1: open(); break;
    case 2: save(true); break;
    case 3: print(); break;
    case 4: find(); break;
    case 5: erase(); break;
    case 6:
        window()->setCursor(Qt::BusyCursor);
        GetPageSource();
        window()->unsetCursor();
        break;
    case 7: upload(); break;
    case 8: ColorCodeTags(); break;
    case 9:
        if (RTBPageSource->textCursor().hasSelection())
            RTBPageSource->cut();
        break;
    case 10:
        if (RTBPageSource->textCursor().hasSelection())
            RTBPageSource->copy();
        break;
    case 11:
        RTBPageSource->textCursor().insertText(QApplication::clipboard()->text());
        break;
    default:
        break;
    }
}

void PageSourceTab::GetPageSource()
{
    PlayCue(SoundCategory::PageSource, QStringLiteral("/getSource.wav"));
    // The markup comes in pieces and goes into the editor in slices, so a long page holds
    // nothing up; a newer fetch takes over from an older one.
    QPointer<PageSourceTab> guard(this);
    const int generation = ++m_fetchGeneration;
    m_pageView->rootInnerHTMLInPieces(
        FetchPieceChars,
        [guard, generation](qsizetype total) {
            if (guard && generation == guard->m_fetchGeneration && total >= 0)
                guard->beginFill(total); // unreadable: stop quietly, the editor keeps its text
        },
        [guard, generation](const QString &piece, bool last) {
            if (guard && generation == guard->m_fetchGeneration)
                guard->addPiece(piece, last);
        });
}

void PageSourceTab::beginFill(qsizetype total)
{
    ++m_fillGeneration;
    QTextDocument *document = RTBPageSource->document();
    if (!m_filling)
        m_fillUndo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    m_fillColour = QTextCharFormat();
    m_fillColour.setForeground(ColourFromValue(State().FontColor));
    RTBPageSource->setCurrentCharFormat(m_fillColour);
    document->clear();
    m_fillPieces.clear();
    m_fillDone = 0;
    m_fillInserted = 0;
    m_fillAllArrived = false;
    m_fillBig = total > FillSliceChars;
    m_filling = true;
    m_pumpGeneration = 0;
    if (m_fillBig) {
        // Both scroll bars stay while the hidden editor fills. One appearing meanwhile
        // resizes the editor while hidden, and a hidden resize is replayed on show as a
        // change of width: the editor would then lay out every line anew in one go.
        RTBPageSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        RTBPageSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // As during a colour-coding pass.
        showProgress(QStringLiteral("Now Getting the HTML Source..."), int(qMin<qsizetype>(total, INT_MAX)));
    }
}

void PageSourceTab::showProgress(const QString &caption, int maximum)
{
    // The editor steps aside for a label and a progress bar.
    const QRectF editor = twipsRect(RTBPageSource);
    RTBPageSource->hide();
    place(lblProgrss, editor.left() + 100, 1080, editor.width() - 1000, 375);
    lblProgrss->setText(caption);
    lblProgrss->show();
    place(PBColorHTMLTags, editor.left() + 100, 1440, editor.width() - 1000, 375);
    PBColorHTMLTags->setRange(0, maximum);
    PBColorHTMLTags->setValue(0);
    PBColorHTMLTags->show();
}

void PageSourceTab::hideProgress()
{
    RTBPageSource->show();
    PBColorHTMLTags->hide();
    lblProgrss->hide();
}

void PageSourceTab::addPiece(const QString &piece, bool last)
{
    if (!m_filling)
        return;
    // A piece that ended on the first half of a surrogate pair waits for the second.
    if (!m_fillPieces.isEmpty() && !m_fillPieces.constLast().isEmpty() && m_fillPieces.constLast().back().isHighSurrogate())
        m_fillPieces.last() += piece;
    else if (!piece.isEmpty())
        m_fillPieces.append(piece);
    m_fillAllArrived = last;
    if (!m_finishFillNow && m_pumpGeneration != m_fillGeneration) {
        // The slices go in from a turn of the event loop of their own. From inside the
        // engine's answer, no further answer (the next piece) could come in meanwhile, and
        // a command given during the fill would wait for it in vain.
        m_pumpGeneration = m_fillGeneration;
        QMetaObject::invokeMethod(this, &PageSourceTab::pumpFill, Qt::QueuedConnection);
    }
}

void PageSourceTab::pumpFill()
{
    if (!m_filling) {
        m_pumpGeneration = 0;
        return;
    }
    const int generation = m_fillGeneration;
    m_pumpGeneration = generation;
    QPointer<PageSourceTab> guard(this);
    for (;;) {
        const bool starved = fillSome(PassSliceMs);
        if (!m_filling || starved)
            break; // all in, or waiting for the next piece
        PBColorHTMLTags->setValue(int(qMin<qsizetype>(m_fillInserted, PBColorHTMLTags->maximum())));
        QCoreApplication::processEvents();
        if (!guard || window()->property("unloaded").toBool())
            return;
        if (generation != m_fillGeneration)
            return; // newer text took the editor meanwhile
        // A command may have put the rest in meanwhile: the next slice then finds nothing.
    }
    if (m_pumpGeneration == generation)
        m_pumpGeneration = 0;
    if (!m_filling && m_filledGeneration == generation && State().AutoColorCode)
        ColorCodeTags();
}

bool PageSourceTab::fillSome(int milliseconds)
{
    if (!m_filling)
        return true;
    QElapsedTimer slice;
    slice.start();
    QTextCursor end(RTBPageSource->document());
    // In an edit block the move to the end does not lay out the last line to find the
    // caret's place on screen.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    bool starved = false;
    while (milliseconds < 0 || slice.elapsed() < milliseconds) {
        if (m_fillPieces.isEmpty()) {
            starved = true;
            break;
        }
        const QString &text = m_fillPieces.constFirst();
        // Slices end after a line break (or between the halves of no surrogate pair).
        qsizetype size = qMin<qsizetype>(FillSliceChars, text.size() - m_fillDone);
        if (m_fillDone + size < text.size()) {
            const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), m_fillDone + size - 1);
            if (lineEnd >= m_fillDone)
                size = lineEnd + 1 - m_fillDone;
            else if (text.at(m_fillDone + size - 1).isHighSurrogate())
                --size;
        } else if (!m_fillAllArrived && m_fillPieces.size() == 1 && text.at(m_fillDone + size - 1).isHighSurrogate()) {
            --size; // its other half comes with the next piece
        }
        if (size <= 0) {
            starved = true;
            break;
        }
        end.insertText(size == text.size() ? text : text.mid(m_fillDone, size), m_fillColour);
        m_fillDone += size;
        m_fillInserted += size;
        if (m_fillDone == text.size()) {
            m_fillPieces.removeFirst();
            m_fillDone = 0;
        }
    }
    end.endEditBlock();
    if (!m_fillAllArrived || !m_fillPieces.isEmpty())
        return starved;
    // All in: the editor as it was, the caret at the start.
    m_filling = false;
    m_filledGeneration = m_fillGeneration;
    QTextDocument *document = RTBPageSource->document();
    document->setUndoRedoEnabled(m_fillUndo);
    RTBPageSource->setTextCursor(QTextCursor(document));
    if (m_fillBig && m_passes == 0)
        hideProgress();
    // Shown again, the bars come and go as the text needs.
    RTBPageSource->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RTBPageSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    emit pageSourceFilled();
    return true;
}

void PageSourceTab::finishFilling()
{
    // A command while the editor fills: the rest goes in at once (once it has all come),
    // then the command runs on the whole text, as it would have without slices.
    if (!m_filling)
        return;
    const int generation = m_fillGeneration;
    m_finishFillNow = true;
    QPointer<PageSourceTab> guard(this);
    QElapsedTimer waited;
    waited.start();
    while (guard && m_filling && !m_fillAllArrived && generation == m_fillGeneration && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (!guard)
        return;
    m_finishFillNow = false;
    if (m_filling && generation == m_fillGeneration) {
        m_fillAllArrived = true; // what has come is what there is
        fillSome(-1);
    }
}

void PageSourceTab::ColorCodeTags()
{
    PlayCue(SoundCategory::PageSource, QStringLiteral("/colorCode.wav"));
    QTextDocument *document = RTBPageSource->document();
    showProgress(QStringLiteral("Now ColorCoding HTML Source..."), qMax(0, document->characterCount() - 1));
    window()->repaint();

    ++m_passes;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false); // a pass is not something to undo tag by tag
    QTextCharFormat tagFormat;
    tagFormat.setForeground(ColourFromValue(State().TagColor));
    QPointer<PageSourceTab> guard(this);
    // Each slice of the pass is one edit block: the document takes in the slice's
    // changes at once instead of after every tag.
    QTextCursor batch(document);
    ColorCodeScanner scanner;
    QElapsedTimer slice;
    // The text is read line by line in slices too: at several megabytes, reading it in one
    // go would hold the window up as long as a slice of colouring a hundred times over.
    QString text;
    int revision = 0;
    for (bool complete = false; !complete;) {
        text.clear();
        text.reserve(document->characterCount());
        revision = document->revision();
        complete = true;
        slice.start();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block != document->begin())
                text += QLatin1Char('\n');
            text += block.text();
            if (slice.elapsed() < PassSliceMs)
                continue;
            QCoreApplication::processEvents();
            if (!guard || window()->property("unloaded").toBool())
                return;
            if (document->revision() != revision) { // edited meanwhile: read it again
                complete = false;
                break;
            }
            slice.start();
        }
    }
    bool running = true;
    while (running) {
        slice.start();
        batch.beginEditBlock();
        while (slice.elapsed() < PassSliceMs) {
            const ColorCodeScanner::Step step = scanner.step(text);
            if (step == ColorCodeScanner::Step::Stop) {
                running = false;
                break;
            }
            if (step == ColorCodeScanner::Step::Tag) {
                batch.setPosition(scanner.range().start);
                batch.setPosition(scanner.range().start + scanner.range().length, QTextCursor::KeepAnchor);
                batch.mergeCharFormat(tagFormat);
            }
        }
        batch.endEditBlock();
        // Our own colours count as changes of the document too; only what others change
        // while events go through means reading the text again.
        revision = document->revision();
        PBColorHTMLTags->setValue(qMin(scanner.scanPosition(), PBColorHTMLTags->maximum()));
        if (!running)
            break;
        QCoreApplication::processEvents();
        // A closed window ends the pass at once; nothing more is touched.
        if (!guard || window()->property("unloaded").toBool())
            return;
        if (document->revision() != revision) {
            // Someone edited meanwhile: go on over the text as it is now.
            text = document->toPlainText();
            revision = document->revision();
            scanner.textChanged();
        }
    }
    document->setUndoRedoEnabled(undo);
    QTextCursor caret(document);
    caret.setPosition(qMin(1, document->characterCount() - 1));
    RTBPageSource->setTextCursor(caret);
    hideProgress();
    --m_passes;
    emit colorCodingFinished();
}

int PageSourceTab::Find(const QString &text, int start)
{
    if (text.isEmpty())
        return -1;
    const int found = int(RTBPageSource->toPlainText().indexOf(text, qMax(0, start), Qt::CaseInsensitive));
    if (found < 0)
        return -1;
    QTextCursor cursor(RTBPageSource->document());
    cursor.setPosition(found);
    cursor.setPosition(found + int(text.size()), QTextCursor::KeepAnchor);
    RTBPageSource->setTextCursor(cursor);
    return found;
}

void PageSourceTab::open()
{
    const QString path = ShowOpenFileDialog({{QStringLiteral("All Files"), QStringLiteral("*")}},
                                            QStringLiteral("Find File to Open"), window());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(window(), QStringLiteral("The file %1 could not be opened.\n%2").arg(path, file.errorString()),
                    QStringLiteral("Open File"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const QByteArray bytes = file.readAll();
    RTBPageSource->setCurrentCharFormat(QTextCharFormat()); // no colour carried over
    if (LooksLikeRtf(bytes))
        ReadRtf(bytes, RTBPageSource->document());
    else
        RTBPageSource->setPlainText(decodeText(bytes));
    if (path.toUpper().contains(QLatin1String(".HTM")))
        ColorCodeTags();
}

bool PageSourceTab::saveTo(const QString &path)
{
    const QByteArray bytes = path.toUpper().contains(QLatin1String(".RTF"))
        ? WriteRtf(*RTBPageSource->document())
        : RTBPageSource->toPlainText().toUtf8();
    if (const std::optional<QString> failure = WriteWholeFile(path, bytes)) {
        ShowMessage(window(), QStringLiteral("The file %1 could not be saved.\n%2").arg(path, *failure),
                    QStringLiteral("Save File"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    return true;
}

void PageSourceTab::save(bool withHtmlFilter)
{
    const FileFilters filters = withHtmlFilter ? SaveFilters : SaveFilters.mid(0, 2);
    const QString path = ShowSaveFileDialog(filters, QStringLiteral("Save File As..."), window());
    if (!path.isEmpty())
        saveTo(path);
}

void PageSourceTab::print()
{
    ShowPrintDialog(window());
    const PrintDialogResult &result = State().PrintDialog;
    if (!result.Accepted)
        return;
    // Where the dialog said (a printer, or a PDF file), with its copies and pages.
    const QString failure = PrintRichText(*RTBPageSource->document(), 0, 0, 0, 0, PrintDialogPrinter());
    if (!failure.isEmpty())
        ShowMessage(window(), QStringLiteral("The text could not be printed.\n%1").arg(failure), QStringLiteral("Print"),
                    QMessageBox::Ok, QMessageBox::Warning);
}

void PageSourceTab::find()
{
    bool ok = false;
    const QString answer = QInputDialog::getText(window(), QStringLiteral("Find a string"),
                                                 QStringLiteral("Enter a string to search for:"), QLineEdit::Normal,
                                                 LastFindText, &ok);
    if (!ok || answer.isEmpty())
        return; // nothing to look for: the text and the search stay as they are
    if (answer.toUpper() != LastFindText.toUpper())
        FindPosition = 0;
    if (Find(answer, FindPosition) < 0)
        return;
    const QTextCursor selection = RTBPageSource->textCursor();
    FindPosition = selection.selectionStart() + int(selection.selectedText().size());
    LastFindText = selection.selectedText();
}

void PageSourceTab::erase()
{
    const QMessageBox::StandardButton answer =
        ShowMessage(window(), QStringLiteral("Would you like to save your work before clearing?"),
                    QStringLiteral("Clear all text"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QMessageBox::Warning);
    if (answer == QMessageBox::Cancel)
        return;
    if (answer == QMessageBox::Yes) {
        const QString path = ShowSaveFileDialog(SaveFilters.mid(0, 2), QStringLiteral("Save File As..."), window());
        if (path.isEmpty() || !saveTo(path))
            return; // nothing is lost: the text stays
    }
    PlayCue(SoundCategory::PageSource, QStringLiteral("/eraseCode.wav"));
    RTBPageSource->clear();
}

void PageSourceTab::upload()
{
    PlayCue(SoundCategory::PageSource, QStringLiteral("/seeCodeBrowser.wav"));
    QPointer<PageSourceTab> guard(this);
    // The text goes to the page as a value, never as script.
    m_pageView->setBodyInnerHTML(RTBPageSource->toPlainText(), [guard](bool ok) {
        if (!ok && guard)
            ShowMessage(guard->window(), QStringLiteral("The page has no body to take the source."),
                        QStringLiteral("Upload Source"), QMessageBox::Ok, QMessageBox::Warning);
    });
}
