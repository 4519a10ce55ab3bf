// The answers a person asked to have remembered when a site wanted a permission
// (notifications, location, camera ...): one line per site and kind, in a file of the
// user's own that the Site Permissions window shows and clears.
#pragma once

#include <optional>
#include <string>
#include <vector>

class SitePermissions {
public:
    struct Entry {
        std::string site; // scheme://host[:port]
        std::string kind; // "notifications", "location" ...
        bool allowed = false;
    };

    // The store of the user's data folder.
    static SitePermissions &Stored();
    explicit SitePermissions(std::string path);

    std::optional<bool> answer(const std::string &site, const std::string &kind) const;
    // Each change is written at once; false when the file could not be written.
    bool remember(const std::string &site, const std::string &kind, bool allowed);
    bool forget(const std::string &site, const std::string &kind);
    // Everything, or what one site was given (an empty site forgets everything).
    bool clear();
    const std::vector<Entry> &entries() const { return m_entries; }
    void reload();

    // The site (origin) of an address: "https://example.org", "http://127.0.0.1:8080";
    // empty for addresses that are no site (file:, about:, data:).
    static std::string SiteOf(const std::string &uri);

private:
    bool save();
    std::string m_path;
    std::vector<Entry> m_entries;
};
