#pragma once

#include <string>
#include <tuple>
#include <vector>

// One queued download, as the list shows it and the store keeps it.
struct DownloadEntry {
    std::string Priority;
    std::string URL;
    std::string AddedAt;
    std::string AttemptedAt;

    bool operator==(const DownloadEntry &o) const
    {
        return Priority == o.Priority && URL == o.URL && AddedAt == o.AddedAt && AttemptedAt == o.AttemptedAt;
    }
    bool operator<(const DownloadEntry &o) const
    {
        return std::tie(Priority, URL, AddedAt, AttemptedAt) < std::tie(o.Priority, o.URL, o.AddedAt, o.AttemptedAt);
    }
};

using DownloadEntries = std::vector<DownloadEntry>;
