/*
 * Shows download entries as rows of four text columns and reads them back from those same texts,
 * so the rows themselves are the data and no second list is kept here. Entries go in singly or as
 * a batch through one row builder, and entry() reads the columns in the order that builder wrote
 * them.
 */
#include "DownloadListView.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {
QTreeWidgetItem *itemFor(const DownloadEntry &entry)
{
    return new QTreeWidgetItem({entry.Priority, entry.URL, entry.AddedAt, entry.AttemptedAt});
}
}

DownloadListView::DownloadListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("lstDownloadList"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderLabels({QStringLiteral("Priority"), QStringLiteral("Download List - URL"),
                     QStringLiteral("Date and Time Added"),
                     QStringLiteral("Date and Time Download Attempted")});
    {
        // Quietly: told of the change, the view would measure its header in a timer of
        // its own, though it has not been shown yet (and does so when it is).
        const QSignalBlocker quiet(header());
        // The fourth column gets no width because a tree view stretches its last section over the
        // space left.
        header()->resizeSection(0, 70);
        header()->resizeSection(1, 380);
        header()->resizeSection(2, 180);
    }
}

void DownloadListView::addEntry(const DownloadEntry &entry)
{
    addTopLevelItem(itemFor(entry));
}

void DownloadListView::addEntries(const DownloadEntries &entries)
{
    QList<QTreeWidgetItem *> items;
    items.reserve(entries.size());
    for (const DownloadEntry &entry : entries)
        items.append(itemFor(entry));
    // One insertion for the whole batch; the tree owns the items from here on.
    addTopLevelItems(items);
}

DownloadEntry DownloadListView::entry(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    // A row out of range yields an entry of four empty strings.
    if (!item)
        return {};
    return {item->text(0), item->text(1), item->text(2), item->text(3)};
}

DownloadEntries DownloadListView::entries() const
{
    DownloadEntries rows;
    rows.reserve(rowCount());
    for (int i = 0; i < rowCount(); ++i)
        rows.append(entry(i));
    return rows;
}

QTreeWidgetItem *DownloadListView::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}
