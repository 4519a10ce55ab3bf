#pragma once

#include <QHashFunctions>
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

inline size_t qHash(const DownloadEntry &entry, size_t seed = 0)
{
    return qHashMulti(seed, entry.Priority, entry.URL, entry.AddedAt, entry.AttemptedAt);
}

using DownloadEntries = QVector<DownloadEntry>;
