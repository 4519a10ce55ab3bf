#include "TypedAddress.h"

#include "core/desktop/AppPath.h"
#include "Text.h"

#include <glib.h>

const char *const DefaultSearchAddress = "https://duckduckgo.com/?q=%s";

namespace {
// A colon alone is not enough: "note: buy milk" has no "://" and is neither about nor data, so
// LooksLikeWords goes on and counts it as words.
bool startsWithScheme(const std::string &t)
{
    size_t i = 0;
    while (i < t.size() && (g_ascii_isalnum(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.'))
        ++i;
    return i > 0 && g_ascii_isalpha(t[0]) && i < t.size() && t[i] == ':'
        && (t.compare(i, 3, "://") == 0 || text::AsciiLower(t.substr(0, i)) == "about" || text::AsciiLower(t.substr(0, i)) == "data");
}
}

bool LooksLikeWords(const std::string &typedIn)
{
    const std::string typed = text::Trimmed(typedIn);
    if (typed.empty() || typed[0] == '/' || typed[0] == '.' || typed[0] == '~' || startsWithScheme(typed))
        return false;
    // This comes before the punctuation test, so "what is 3.5" is words despite its dot.
    if (typed.find_first_of(" \t") != std::string::npos)
        return true;
    if (typed.find_first_of(".:/\\") != std::string::npos)
        return false;
    return text::AsciiLower(typed) != "localhost";
}

std::optional<std::string> SearchAddressFor(const std::string &words, const std::string &searchTemplate)
{
    const std::string t = text::Trimmed(searchTemplate);
    const std::string lower = text::AsciiLower(t);
    if (t.find("%s") == std::string::npos || !(lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0))
        return std::nullopt;
    // With no characters exempted and UTF-8 not allowed through, "a&b c" becomes "a%26b%20c" and
    // cannot add a parameter of its own to the query.
    gchar *escaped = g_uri_escape_string(text::Trimmed(words).c_str(), nullptr, FALSE);
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t.compare(i, 2, "%s") == 0) {
            out += escaped;
            // Steps over the "s". The loop reads the template and not the output, so inserted
            // words are never scanned for another placeholder.
            ++i;
        } else {
            out += t[i];
        }
    }
    g_free(escaped);
    return out;
}

namespace {
bool hasScheme(const std::string &t)
{
    const size_t colon = t.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = t[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    // "localhost:8080" is a host and port, not a scheme.
    const std::string rest = t.substr(colon + 1);
    return !(rest.size() && rest[0] >= '0' && rest[0] <= '9');
}
}

std::string UriScheme(const std::string &uri)
{
    const size_t colon = uri.find(':');
    return colon == std::string::npos ? std::string() : text::AsciiLower(uri.substr(0, colon));
}

std::string PageAddressFor(const std::string &typedIn, const std::string &workingFolder)
{
    const std::string typed = text::Trimmed(typedIn);
    if (typed.empty())
        return "about:blank";
    if (typed[0] == '/' || (typed[0] == '.' && !workingFolder.empty())) {
        const std::string path = typed[0] == '/' ? typed : workingFolder + "/" + typed;
        gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        // When GLib cannot convert the path, the typed text is returned unchanged.
        std::string out = uri ? uri : typed;
        g_free(uri);
        return out;
    }
    // An existing file wins over a host of the same name. The inner call passes no working folder,
    // so it cannot come back to this branch.
    if (!workingFolder.empty() && !hasScheme(typed) && IsFile(workingFolder + "/" + typed))
        return PageAddressFor(workingFolder + "/" + typed);
    if (hasScheme(typed))
        return typed;
    return "http://" + typed;
}

bool IsAllowedPageAddress(const std::string &uri)
{
    const std::string scheme = UriScheme(uri);
    return scheme == "http" || scheme == "https";
}
