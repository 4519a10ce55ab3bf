// The Page Source tab: an editor for the page's markup beside its tool strip.
#pragma once

#include "browser/ToolTab.h"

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

private:
    void open();
    void save(bool withHtmlFilter);
    bool saveTo(const QString &path);
    void print();
    void find();
    void erase();
    void upload();
    void applyFontColour();

    HtmlView *m_pageView;
    int m_passes = 0;
};
