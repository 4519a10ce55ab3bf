// The Page Tools tab: a preview view over the list of the page's links, images or tags.
#pragma once

#include "MarkupSnapshot.h"
#include "browser/ToolTab.h"

#include <QStringList>

class HtmlView;
class QListWidget;
class ToolStrip;

// The values that belong to the entries of lstLinks, entry for entry: the markup of each
// listed element. Never shown.
class PageToolValues {
public:
    void clear();
    void setSnapshot(MarkupSnapshot snapshot);
    void setTexts(QStringList texts);
    int count() const { return m_texts.isEmpty() ? m_snapshot.size() : int(m_texts.size()); }
    QString value(int index) const;

private:
    MarkupSnapshot m_snapshot;
    QStringList m_texts;
};

class PageToolsTab : public ToolTab {
    Q_OBJECT
public:
    PageToolsTab(QWidget *parent, HtmlView *pageView);

    void layOut(double clientWidth, double tbWidth, double tbHeight, double sbHeight) override;

    // 1 links, 2 images, 3 all elements, 4 META elements.
    void PageToolsCommand(int command);
    // What a click on the list does: preview the selected entry.
    void previewSelected();

    ToolStrip *VmnuPageInfo = nullptr;
    HtmlView *WB2 = nullptr;
    QListWidget *lstLinks = nullptr;
    PageToolValues lstValues;

signals:
    // A listing has filled the lists (or found nothing to list).
    void listingFinished(int command);

private:
    void runListing(int command, bool marking);
    void showListing(int command, const QVariant &result, const QString &nonce);
    void fillList(int command, const QStringList &entries);

    HtmlView *m_pageView;
};
