// The Page Source tab: an editor for the page's markup beside its tool strip.
#pragma once

#include "browser/ToolTab.h"

class HtmlView;
class QLabel;
class QProgressBar;
class QTextEdit;
class ToolStrip;

class PageSourceTab : public ToolTab {
    Q_OBJECT
public:
    PageSourceTab(QWidget *parent, HtmlView *pageView);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    // Fetches the shown page's markup into the editor; stops silently on failure.
    void GetPageSource();

    ToolStrip *VmnuPageSource = nullptr;
    QTextEdit *RTBPageSource = nullptr;
    QProgressBar *PBColorHTMLTags = nullptr;
    QLabel *lblProgrss = nullptr;

signals:
    void commandRequested(int command);

private:
    HtmlView *m_pageView;
};
