/*
 * Keeps the remembered answers in a list that mirrors a text file of tab-separated lines. The
 * constructor reads the file through reload(); remember(), forget() and clear() change the list
 * first and then rewrite the whole file with save(). Because memory changes first, an answer holds
 * for the running program even when the write fails. SiteOf() gives the form of address used as a
 * site.
 */
#include "SitePermissions.h"

#include "core/desktop/AppPath.h"
#include "core/text/Text.h"
#include "core/desktop/WholeFile.h"

#include <algorithm>
#include <gio/gio.h>
#include <sstream>

namespace {
constexpr size_t MaxFileBytes = 4 * 1024 * 1024;

// Refuses empty fields and control characters, tab and line break among them, since those would
// split a line of the file wrongly. Taking the byte as unsigned lets UTF-8 text through.
bool plainField(const std::string &t)
{
    return !t.empty() && std::none_of(t.begin(), t.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}
}

SitePermissions &SitePermissions::Stored()
{
    // Built, and the file read, on the first call; later calls share the same object.
    static SitePermissions stored(DataHome() + "/kestrova-vantorell/Site Permissions.txt");
    return stored;
}

SitePermissions::SitePermissions(std::string path) : m_path(std::move(path))
{
    reload();
}

void SitePermissions::reload()
{
    m_entries.clear();
    const std::optional<std::string> bytes = ReadSmallFile(m_path, MaxFileBytes);
    if (!bytes)
        return;
    std::istringstream lines(*bytes);
    std::string line;
    while (std::getline(lines, line)) {
        // site <tab> kind <tab> Allow|Deny; anything else is skipped.
        const size_t a = line.find('\t');
        // Without a first tab the second search is skipped, and b becomes npos as well.
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        Entry e{line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1) == "Allow"};
        if (!plainField(e.site) || !plainField(e.kind) || (line.substr(b + 1) != "Allow" && line.substr(b + 1) != "Deny"))
            continue;
        // For a repeated site and kind the first line wins.
        if (!answer(e.site, e.kind))
            m_entries.push_back(e);
    }
}

std::optional<bool> SitePermissions::answer(const std::string &site, const std::string &kind) const
{
    for (const Entry &e : m_entries)
        if (e.site == site && e.kind == kind)
            return e.allowed;
    return std::nullopt;
}

// Gives false for a field that cannot be stored as well as for a failed write. A known pair is
// changed in place, so a pair has one entry.
bool SitePermissions::remember(const std::string &site, const std::string &kind, bool allowed)
{
    if (!plainField(site) || !plainField(kind) || site.find('\t') != std::string::npos)
        return false;
    for (Entry &e : m_entries)
        if (e.site == site && e.kind == kind) {
            e.allowed = allowed;
            return save();
        }
    m_entries.push_back({site, kind, allowed});
    return save();
}

bool SitePermissions::forget(const std::string &site, const std::string &kind)
{
    const auto end = std::remove_if(m_entries.begin(), m_entries.end(),
                                    [&](const Entry &e) { return e.site == site && e.kind == kind; });
    // Nothing matched, so the file already says the right thing and is not written.
    if (end == m_entries.end())
        return true;
    m_entries.erase(end, m_entries.end());
    return save();
}

bool SitePermissions::clear()
{
    m_entries.clear();
    return save();
}

bool SitePermissions::save()
{
    std::string out;
    for (const Entry &e : m_entries)
        out += e.site + "\t" + e.kind + "\t" + (e.allowed ? "Allow" : "Deny") + "\n";
    const size_t slash = m_path.rfind('/');
    if (slash != std::string::npos)
        MakePath(m_path.substr(0, slash), 0700);
    const std::optional<std::string> failed = WriteWholeFile(m_path, out, 0600);
    if (failed)
        ReportWriteFailure(m_path, *failed);
    return !failed;
}

std::string SitePermissions::SiteOf(const std::string &uri)
{
    GUri *parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return std::string();
    const std::string scheme = g_uri_get_scheme(parsed) ? text::AsciiLower(g_uri_get_scheme(parsed)) : "";
    const char *host = g_uri_get_host(parsed);
    std::string site;
    if ((scheme == "http" || scheme == "https") && host && *host) {
        site = scheme + "://" + text::AsciiLower(host);
        const int port = g_uri_get_port(parsed);
        // A default port is left out, so the address with and without it is the same site; GLib
        // reports -1 when none is given.
        if (port > 0 && port != (scheme == "https" ? 443 : 80))
            site += ":" + std::to_string(port);
    }
    // The host pointer belongs to the parsed address, so this must come after its last use.
    g_uri_unref(parsed);
    return plainField(site) ? site : std::string();
}
