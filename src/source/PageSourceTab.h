// The Page Source tab: an editor for the page's markup beside its tool strip.
#pragma once

#include "browser/ToolTab.h"

#include <QTextCharFormat>

class HtmlView;
class QLabel;
class QProgressBar;
class QPlainTextEdit;
class ToolStrip;

class PageSourceTab : public ToolTab {
    Q_OBJECT
public:
    PageSourceTab(QWidget *parent, HtmlView *pageView);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    // 1 Open, 2 Save, 3 Print, 4 Find, 5 Erase, 6 Get source, 7 Upload, 8 Colour code,
    // 9 Cut, 10 Copy, 11 Paste; any other number does nothing.
    void PageSourceCommand(int command);

    // Fetches the shown page's markup into the editor; stops silently on failure.
    void GetPageSource();

    // Paints every tag of the editor's text in the tag colour, scripts left alone. The
    // window stays responsive meanwhile; commands given during the pass run inside it.
    void ColorCodeTags();

    // Case-insensitive search from start; selects the match and returns its position,
    // or -1 leaving the selection as it was.
    int Find(const QString &text, int start);

    ToolStrip *VmnuPageSource = nullptr;
    QPlainTextEdit *RTBPageSource = nullptr;
    QProgressBar *PBColorHTMLTags = nullptr;
    QLabel *lblProgrss = nullptr;

    int FindPosition = 0;
    QString LastFindText;

signals:
    // A colour-coding pass has finished (or stopped), however it ended.
    void colorCodingFinished();
    // The fetched source is all in the editor (or the fill was given up for newer text).
    void pageSourceFilled();

private:
    void open();
    void save(bool withHtmlFilter);
    bool saveTo(const QString &path);
    void print();
    void find();
    void erase();
    void upload();
    // The fetched markup goes into the editor in slices as its pieces come, letting
    // events through between them.
    void showProgress(const QString &caption, int maximum);
    void hideProgress();
    void beginFill(qsizetype total);
    void addPiece(const QString &piece, bool last);
    void pumpFill();
    // Puts text in for about the given time (-1: all that has come); true when it stopped
    // for want of text.
    bool fillSome(int milliseconds);
    // A command while the editor fills: the rest goes in at once, then the command runs.
    void finishFilling();

    HtmlView *m_pageView;
    int m_passes = 0;
    // The fill in progress, if any: the pieces not yet all in (each kept as it came, so
    // nothing is copied into one long text first), how much of the first is in, how much
    // is in altogether, and its number.
    QList<QString> m_fillPieces;
    qsizetype m_fillDone = 0;
    qsizetype m_fillInserted = 0;
    int m_fetchGeneration = 0;
    int m_fillGeneration = 0;
    int m_pumpGeneration = 0;   // the fill a slice loop is working on
    int m_filledGeneration = 0; // the last fill that got all its text in
    bool m_filling = false;
    bool m_fillAllArrived = false;
    bool m_finishFillNow = false;
    bool m_fillBig = false;
    bool m_fillUndo = true;
    QTextCharFormat m_fillColour;
};
