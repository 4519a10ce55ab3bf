#include "DownloadName.h"

#include "FileTypeTable.h"
#include "core/text/Text.h"

#include <glib.h>

namespace {
const char *const FallbackName = "download";
constexpr size_t MaxNameBytes = 255;
constexpr size_t MaxEndingBytes = 32; // a longer "ending" is just part of the name

bool isDirectionControl(char32_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// The longest start of s that is whole code points and at most n bytes.
std::string cutAt(const std::string &s, size_t n)
{
    if (s.size() <= n)
        return s;
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}
}

DownloadName SafeFileName(const std::string &offered)
{
    // Only the last part of anything that looks like a path, in either slash.
    std::string last = offered;
    const size_t slash = last.find_last_of("/\\");
    if (slash != std::string::npos)
        last = last.substr(slash + 1);

    std::string kept;
    for (const char32_t c : text::Decode(last)) {
        // A byte that is not UTF-8 decodes as itself and is written back as a character.
        if (isControl(c) || isDirectionControl(c) || c == 0xFEFF)
            continue;
        text::Append(kept, c);
    }

    // No hidden files and no names of only dots and spaces; no trailing spaces or dots.
    size_t start = 0;
    while (start < kept.size() && (kept[start] == '.' || kept[start] == ' '))
        ++start;
    kept = kept.substr(start);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '.'))
        kept.pop_back();

    DownloadName result;
    if (kept.empty()) {
        result.name = FallbackName;
        result.message = "The file's offered name (\"" + text::Encode(text::Decode(last)).substr(0, 64)
            + "\") cannot be used as a file name; it is called \"" + FallbackName + "\" here.";
        return result;
    }
    if (kept.size() > MaxNameBytes) {
        const size_t dot = kept.rfind('.');
        std::string ending = dot != std::string::npos && dot > 0 ? kept.substr(dot) : std::string();
        if (ending.size() > MaxEndingBytes)
            ending.clear();
        const std::string stem = ending.empty() ? kept : kept.substr(0, dot);
        kept = cutAt(stem, MaxNameBytes - ending.size()) + ending;
    }
    result.name = kept;
    return result;
}

std::string NameFromAddress(const std::string &uri)
{
    std::string path = uri;
    const size_t end = path.find_first_of("?#");
    if (end != std::string::npos)
        path = path.substr(0, end);
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const size_t firstSlash = path.find('/', scheme + 3);
        path = firstSlash == std::string::npos ? std::string() : path.substr(firstSlash);
    }
    const size_t slash = path.rfind('/');
    std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
    // An escaped NUL or a broken escape leaves the segment as it came.
    char *decoded = g_uri_unescape_string(segment.c_str(), nullptr);
    const std::string unescaped = decoded ? decoded : segment;
    g_free(decoded);
    return unescaped.empty() ? std::string(FallbackName) : unescaped;
}

bool IsQueuedFileType(const std::string &uri, const std::string &suggestedName)
{
    return MatchesFileType(uri) || MatchesFileType(NameFromAddress(uri))
        || (!suggestedName.empty() && MatchesFileType(suggestedName));
}
