#include "PageToolsTab.h"

#include "browser/HtmlView.h"
#include "browser/ToolStrip.h"

#include <QListWidget>

PageToolsTab::PageToolsTab(QWidget *parent)
    : ToolTab(parent)
{
    setObjectName(QStringLiteral("tabPageTools"));
    // From the top the buttons stand in the order 0, 1, 3, 2.
    const QVector<ToolButtonSpec> buttons = {
        {360, QStringLiteral("View all the URL's in the current web page"), QStringLiteral("Links.svg")},
        {1080, QStringLiteral("View all images on the current page"), QStringLiteral("Images.svg")},
        {2520, QStringLiteral("View the content of all HTML tags in the current web page"), QStringLiteral("Tags.svg")},
        {1800, QStringLiteral("View the content of all the META tags in the current web page"), QStringLiteral("Meta.svg")},
    };
    VmnuPageInfo = new ToolStrip(this, QStringLiteral("VmnuPageInfo"), QStringLiteral("VmnuPageToolsMenuItem"),
                                 QStringLiteral("lblPageTools"), buttons);
    connect(VmnuPageInfo, &ToolStrip::commandRequested, this, &PageToolsTab::commandRequested);

    WB2 = new HtmlView(this);
    WB2->setObjectName(QStringLiteral("WB2"));
    lstLinks = new QListWidget(this);
    lstLinks->setObjectName(QStringLiteral("lstLinks"));
    lstLinks->setUniformItemSizes(true);
    lstValues = new QListWidget(this);
    lstValues->setObjectName(QStringLiteral("lstValues"));
    lstValues->hide();
}

void PageToolsTab::layOut(double, double tbWidth, double tbHeight, double sbHeight)
{
    const double stripHeight = tbHeight - 2 * sbHeight;
    place(VmnuPageInfo, StripLeft, StripTop, ToolStrip::WidthTwips, stripHeight);
    const double previewWidth = tbWidth - (2 * StripLeft + ToolStrip::WidthTwips);
    const double previewHeight = (tbHeight - 2 * sbHeight) / 2 + 50;
    place(WB2, WorkLeft, WorkTop, previewWidth, previewHeight);
    place(lstLinks, WorkLeft, WorkTop + previewHeight, previewWidth, previewHeight + 5);
}
