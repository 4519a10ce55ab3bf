/*
 * Reads, lists, names and writes the shortcut files kept below the user's Favorites folder. An
 * address leaves a file in two stages: ShortcutURL picks its text out after ShortcutText has
 * settled the encoding, and ShortcutTarget then decides whether that text may be opened and in
 * what form. ShortcutURL does no such check, so its result has to pass through ShortcutTarget
 * before it is opened. InsideFavorites asks the disk where a path really leads, while
 * ConfinedFolder works on the text of the path alone.
 */
#include "Favorites.h"

#include "AppPath.h"
#include "core/text/Text.h"
#include "WholeFile.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr size_t MaxShortcutBytes = 1 << 20;

bool NameLess(const std::string &a, const std::string &b)
{
    // Names that differ only in case are ordered by their bytes, so "A" comes before "a" and a
    // sort gives the same result whatever order the disk listed them in.
    const std::string la = text::AsciiLower(a), lb = text::AsciiLower(b);
    return la != lb ? la < lb : a < b;
}

std::string FromUtf16(std::string_view bytes, bool little)
{
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes go through uint8_t first, since a signed char above 0x7f would spread its sign
        // over the upper bits.
        char32_t unit = little ? char32_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)
                               : char32_t(uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1]));
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < bytes.size()) {
            const char32_t low = little ? char32_t(uint8_t(bytes[i + 2]) | uint8_t(bytes[i + 3]) << 8)
                                        : char32_t(uint8_t(bytes[i + 2]) << 8 | uint8_t(bytes[i + 3]));
            if (low >= 0xdc00 && low < 0xe000) {
                // 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 = 0x1f600; the extra step of 2
                // then passes over the low half.
                unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (unit >= 0xd800 && unit < 0xe000)
            unit = 0xfffd; // half a pair
        text::Append(out, unit);
    }
    return out;
}

std::string ShortcutText(const std::string &bytes)
{
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xff\xfe") == 0 || bytes.compare(0, 2, "\xfe\xff") == 0))
        return FromUtf16(std::string_view(bytes).substr(2), bytes[0] == '\xff'); // with its byte order mark
    if (g_utf8_validate(bytes.data(), gssize(bytes.size()), nullptr))
        return bytes;
    // Each byte becomes the character of the same number, 0xe9 giving U+00E9, so this last resort
    // cannot fail.
    std::string latin; // an older file in the local code page
    for (const char c : bytes)
        text::Append(latin, char32_t(uint8_t(c)));
    return latin;
}

std::string SchemeOf(const std::string &address)
{
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || !g_ascii_isalpha(address[0]))
        return {};
    // A host with a port passes too: "example.org:8080" yields "example.org", which ShortcutTarget
    // sorts out by the dot before the colon.
    for (size_t i = 0; i < colon; ++i)
        if (!g_ascii_isalnum(address[i]) && address[i] != '+' && address[i] != '-' && address[i] != '.')
            return {};
    return text::AsciiLower(address.substr(0, colon));
}

std::string Normalised(const std::string &path)
{
    return fs::path(path).lexically_normal().string();
}
} // namespace

std::string FavoritesFolder()
{
    const std::string data = DataHome();
    if (data.empty())
        return {};
    const std::string folder = data + "/kestrova-vantorell/Favorites";
    if (!MakePath(folder, 0700) || !IsFolder(folder))
        return {};
    return folder + "/";
}

std::string ShortcutURL(const std::string &path)
{
    const std::string blank = "about:blank";
    const std::optional<std::string> bytes = ReadSmallFile(path, MaxShortcutBytes);
    if (!bytes)
        return blank;
    bool inShortcut = false;
    for (const std::string &rawLine : text::Split(ShortcutText(*bytes), '\n')) {
        const std::string line = text::Trimmed(rawLine);
        if (!line.empty() && line[0] == '[') {
            inShortcut = text::EqualsIgnoringAsciiCase(line, "[InternetShortcut]");
            continue;
        }
        const size_t equals = line.find('=');
        if (inShortcut && equals != std::string::npos && equals > 0
            && text::EqualsIgnoringAsciiCase(text::Trimmed(line.substr(0, equals)), "URL")) {
            const std::string address = text::Trimmed(line.substr(equals + 1));
            return address.empty() ? blank : address;
        }
    }
    return blank;
}

std::optional<std::string> ShortcutTarget(const std::string &address)
{
    const std::string trimmed = text::Trimmed(address);
    if (trimmed == "about:blank")
        return trimmed;
    // In "example.org:8080/page" the dot at 7 stands before the colon at 11, so it is taken as
    // http; "javascript:a.b" has its dot after the colon, keeps its scheme and is refused below.
    std::string scheme = SchemeOf(trimmed);
    std::string target = trimmed;
    // "www.example.org" or "example.org:8080/page" in an old shortcut is a web address.
    if (scheme.empty() || (trimmed.find("://") == std::string::npos && scheme != "file" && trimmed.find('.') < trimmed.find(':'))) {
        target = "http://" + trimmed;
        scheme = "http";
    }
    // The length 4 keeps the NUL in the set, which a plain literal would end at.
    if (target.find_first_of(std::string("\r\n\t\0", 4)) != std::string::npos)
        return std::nullopt;
    if (scheme == "file")
        return text::StartsWith(target, "file:///") || text::StartsWith(target, "file://localhost/") ? std::optional(target) : std::nullopt;
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    GUri *uri = g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr);
    const bool withHost = uri && g_uri_get_host(uri) && *g_uri_get_host(uri);
    if (uri)
        g_uri_unref(uri);
    return withHost ? std::optional(target) : std::nullopt;
}

std::string ShortcutRefusal(const std::string &address)
{
    const std::string trimmed = text::Trimmed(address);
    const std::string shown = text::CodePointCount(trimmed) > 80 ? text::Left(trimmed, 80) + "..." : trimmed;
    return "Not opened: " + shown + " (shortcuts open only http, https and file addresses)";
}

std::string FavoriteFileName(const std::string &title)
{
    std::u32string name;
    for (const char32_t c : text::Decode(text::Trimmed(title))) {
        const bool direction = (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f;
        // The c < 128 test must come before the cast: U+012F cut to a char would be 0x2f, a slash.
        const bool refused = c < 32 || c == 127 || direction
            || (c < 128 && std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos);
        name += refused ? U'_' : c;
    }
    for (size_t i = 0; i < name.size() && name[i] == U'.'; ++i)
        name[i] = U'_'; // no hidden files, no "." or ".."
    // A file name holds 255 bytes, ".url" included: cut by bytes, between characters.
    constexpr size_t MaxNameBytes = 255 - 4;
    std::string out = text::Encode(name);
    // Eighty-four characters of three bytes make 252, one over the limit of 251, so one goes and
    // 249 bytes remain.
    while (out.size() > MaxNameBytes) {
        name.pop_back();
        out = text::Encode(name);
    }
    return out;
}

std::optional<std::string> WriteShortcut(const std::string &path, const std::string &address)
{
    return WriteWholeFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
}

bool InsideFavorites(const std::string &path)
{
    const std::string root = FavoritesFolder();
    if (root.empty())
        return false;
    std::error_code error;
    // canonical fails on a path that does not exist, so such a path counts as outside.
    const fs::path top = fs::canonical(root, error);
    if (error)
        return false;
    const fs::path target = fs::canonical(path, error);
    if (error)
        return false;
    // The slash keeps a neighbour such as "Favorites2" from matching, and the Favorites folder
    // itself as well.
    const std::string prefix = top.string() + "/";
    return text::StartsWith(target.string(), prefix);
}

std::string ConfinedFolder(const std::string &path)
{
    const std::string root = FavoritesFolder();
    if (root.empty())
        return Normalised(path);
    const std::string top = root.substr(0, root.size() - 1);
    std::string folder = Normalised(path); // "Favorites/.." is the parent, not a subfolder
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Only the tree below the Favorites folder may be browsed; anything else, the Favorites
    // folder itself included, lands on the Favorites folder.
    if (folder.size() <= root.size() || !text::EqualsIgnoringAsciiCase(folder.substr(0, root.size()), root))
        return top;
    return folder;
}

std::vector<std::string> FavoriteFolders(const std::string &root, size_t limit)
{
    std::vector<std::string> folders;
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    // The limit cuts in the order the disk lists entries, before the sort, so past it the choice
    // of folders follows no name order.
    for (; !error && it != end && folders.size() < limit; it.increment(error)) {
        std::error_code typeError;
        // is_directory follows links, so the link test has to come first.
        if (!it->is_symlink(typeError) && it->is_directory(typeError))
            folders.push_back(it->path().string());
        if (it.depth() > 32)
            it.disable_recursion_pending();
    }
    // Parents before their children: compare path by path, each part ignoring case.
    std::sort(folders.begin(), folders.end(), [](const std::string &a, const std::string &b) {
        // As whole strings "a b" would fall between "a" and "a/c", because a blank sorts before a
        // slash.
        const std::vector<std::string> pa = text::Split(a, '/'), pb = text::Split(b, '/');
        for (size_t i = 0; i < pa.size() && i < pb.size(); ++i)
            if (pa[i] != pb[i])
                return NameLess(pa[i], pb[i]);
        return pa.size() < pb.size();
    });
    return folders;
}

std::vector<std::string> FavoriteFiles(const std::string &folder, size_t limit)
{
    std::vector<std::string> files;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end && files.size() < limit; it.increment(error)) {
        std::error_code typeError;
        // Links are followed here, so a link to a regular file is listed.
        if (it->is_regular_file(typeError)) // pipes, sockets and devices are never shortcuts
            files.push_back(it->path().filename().string());
    }
    std::sort(files.begin(), files.end(), NameLess);
    return files;
}
