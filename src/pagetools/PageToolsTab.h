// The Page Tools tab: a preview view over the list of the page's links, images or tags.
#pragma once

#include "browser/ToolTab.h"

class HtmlView;
class QListWidget;
class ToolStrip;

class PageToolsTab : public ToolTab {
    Q_OBJECT
public:
    explicit PageToolsTab(QWidget *parent);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    ToolStrip *VmnuPageInfo = nullptr;
    HtmlView *WB2 = nullptr;
    QListWidget *lstLinks = nullptr;
    QListWidget *lstValues = nullptr; // never shown: values belonging to lstLinks' entries

signals:
    void commandRequested(int command);
};
