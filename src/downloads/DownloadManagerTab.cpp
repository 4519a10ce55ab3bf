#include "DownloadManagerTab.h"

#include "DownloadListView.h"
#include "browser/ToolStrip.h"

DownloadManagerTab::DownloadManagerTab(QWidget *parent)
    : ToolTab(parent)
{
    setObjectName(QStringLiteral("tabDownloadManager"));
    // From the top the buttons stand in the order 0, 2, 3, 1.
    const QVector<ToolButtonSpec> buttons = {
        {360, QStringLiteral("Download the currently selected file"), QStringLiteral("Download.svg")},
        {2520, QStringLiteral("Add a URL for download"), QStringLiteral("AddUrl.svg")},
        {1080, QStringLiteral("Delete the selected file"), QStringLiteral("Delete.svg")},
        {1800, QStringLiteral("Delete all the files in the list"), QStringLiteral("DeleteAll.svg")},
    };
    VmnuDM = new ToolStrip(this, QStringLiteral("VmnuDM"), QStringLiteral("VmnuDMMenuItem"),
                           QStringLiteral("lblDownloadManager"), buttons);
    connect(VmnuDM, &ToolStrip::commandRequested, this, &DownloadManagerTab::commandRequested);
    lstDownloadList = new DownloadListView(this);
}

void DownloadManagerTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double height = tbHeight - 2 * sbHeight;
    place(VmnuDM, StripLeft, StripTop, ToolStrip::WidthTwips, height);
    place(lstDownloadList, WorkLeft, WorkTop, tbWidth - (2 * StripLeft + ToolStrip::WidthTwips), height);
}
