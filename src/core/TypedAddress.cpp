/*
 * Sorts typed text into words and addresses by its first character, scheme, blanks and
 * punctuation, and fills words into a search template. Both functions trim their input and keep no
 * state.
 */
#include "TypedAddress.h"

#include "Text.h"

#include <glib.h>

const char *const DefaultSearchAddress = "https://duckduckgo.com/?q=%s";

namespace {
bool startsWithScheme(const std::string &t)
{
    size_t i = 0;
    while (i < t.size() && (g_ascii_isalnum(t[i]) || t[i] == '+' || t[i] == '-' || t[i] == '.'))
        ++i;
    // A colon alone makes no scheme, except after "about" or "data". So "localhost:8080" is left
    // to the colon test in LooksLikeWords, and "define: owl" still counts as words.
    return i > 0 && g_ascii_isalpha(t[0]) && i < t.size() && t[i] == ':'
        && (t.compare(i, 3, "://") == 0 || text::AsciiLower(t.substr(0, i)) == "about" || text::AsciiLower(t.substr(0, i)) == "data");
}
}

bool LooksLikeWords(const std::string &typedIn)
{
    const std::string typed = text::Trimmed(typedIn);
    // These tests come before the one for blanks, so a path such as "/my files/a.html" is not
    // taken for words.
    if (typed.empty() || typed[0] == '/' || typed[0] == '.' || typed[0] == '~' || startsWithScheme(typed))
        return false;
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
    // With no extra characters allowed, reserved ones are escaped too: "a b&c" becomes "a%20b%26c"
    // and stays inside its query value.
    gchar *escaped = g_uri_escape_string(text::Trimmed(words).c_str(), nullptr, FALSE);
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t.compare(i, 2, "%s") == 0) {
            out += escaped;
            ++i;
        } else {
            out += t[i];
        }
    }
    g_free(escaped);
    return out;
}
