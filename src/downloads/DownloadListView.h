// The report list of queued downloads on the Download Manager tab.
#pragma once

#include "DownloadEntry.h"

#include <QTreeWidget>

class DownloadListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit DownloadListView(QWidget *parent = nullptr);

    void addEntry(const DownloadEntry &entry);
    void addEntries(const DownloadEntries &entries);
    DownloadEntry entry(int row) const;
    DownloadEntries entries() const;
    int rowCount() const { return topLevelItemCount(); }
    // The row the list reports as selected, or none.
    QTreeWidgetItem *selectedRow() const;
};
