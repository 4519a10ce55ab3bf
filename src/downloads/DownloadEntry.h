#pragma once

#include <QString>
#include <QVector>

// One queued download, as the list shows it and the store keeps it.
struct DownloadEntry {
    QString Priority;
    QString URL;
    QString AddedAt;
    QString AttemptedAt;

    bool operator==(const DownloadEntry &other) const
    {
        return Priority == other.Priority && URL == other.URL && AddedAt == other.AddedAt
            && AttemptedAt == other.AttemptedAt;
    }
};

using DownloadEntries = QVector<DownloadEntry>;
