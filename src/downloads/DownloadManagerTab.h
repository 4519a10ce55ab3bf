// The Download Manager tab: the window's download list beside its tool strip.
#pragma once

#include "browser/ToolTab.h"

class DownloadListView;
class ToolStrip;

class DownloadManagerTab : public ToolTab {
    Q_OBJECT
public:
    explicit DownloadManagerTab(QWidget *parent);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    ToolStrip *VmnuDM = nullptr;
    DownloadListView *lstDownloadList = nullptr;

signals:
    void commandRequested(int command);
};
