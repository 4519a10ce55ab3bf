// The Download Manager tab: the window's download list beside its tool strip.
#pragma once

#include "browser/ToolTab.h"

class DownloadListView;
class HtmlView;
class ToolStrip;

class DownloadManagerTab : public ToolTab {
    Q_OBJECT
public:
    explicit DownloadManagerTab(QWidget *parent);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    // The view that receives downloads started here (the window's Page Tools view).
    void setDownloadView(HtmlView *view) { m_downloadView = view; }

    // 1 download the selected file, 2 add a URL, 3 delete the selected entry, 4 delete all.
    void DownloadManagerAction(int command);

    ToolStrip *VmnuDM = nullptr;
    DownloadListView *lstDownloadList = nullptr;

private:
    void downloadSelected();
    void addUrl();
    void deleteSelected();
    void deleteAll();
    void downloadNow(const QString &address);

    HtmlView *m_downloadView = nullptr;
};
