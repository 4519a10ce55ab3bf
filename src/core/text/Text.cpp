/*
 * Converts between UTF-8 bytes and code points, and offers byte-wise helpers for trimming, ASCII
 * case, splitting, joining and replacing. CodePointCount, Left and Right go through Decode, so
 * they measure in code points at the cost of a full copy; Left and Right then rebuild bytes
 * through Encode, which hands each code point to Append. The trimming and case helpers change
 * ASCII bytes only, and those never occur inside a multi-byte UTF-8 sequence, so longer characters
 * stay whole. No state is kept between calls.
 */
#include "Text.h"

#include <algorithm>

namespace text {

namespace {
// Length of the valid sequence starting at s[i], or 0.
size_t sequenceLength(std::string_view s, size_t i, char32_t &cp)
{
    // Where char is signed, a byte such as 0xC3 would be negative and pass the ASCII test below.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t n = 0;
    // The smallest code point that needs this length. It lets the last check refuse overlong
    // forms, such as C0 80 for 0.
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused here, before the loop reads past it.
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
}

std::u32string Decode(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const size_t n = sequenceLength(utf8, i, cp);
        if (n == 0) {
            out.push_back(static_cast<unsigned char>(utf8[i]));
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found.
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

void Append(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits, then two groups of six.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string Encode(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        Append(out, cp);
    return out;
}

size_t CodePointCount(std::string_view utf8)
{
    return Decode(utf8).size();
}

std::string Left(std::string_view utf8, size_t n)
{
    const std::u32string cps = Decode(utf8);
    return Encode(std::u32string_view(cps).substr(0, n));
}

std::string Right(std::string_view utf8, size_t n)
{
    const std::u32string cps = Decode(utf8);
    // The size test keeps the unsigned subtraction from wrapping when n exceeds the count; the
    // whole text is returned then.
    return Encode(std::u32string_view(cps).substr(cps.size() > n ? cps.size() - n : 0));
}

bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The result points into the caller's bytes, so it must not outlive them.
std::string_view TrimAscii(std::string_view t)
{
    while (!t.empty() && IsAsciiSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && IsAsciiSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

std::string Trimmed(std::string_view t)
{
    return std::string(TrimAscii(t));
}

std::string AsciiLower(std::string_view t)
{
    std::string out(t);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool StartsWith(std::string_view t, std::string_view p)
{
    return t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
}

bool EndsWith(std::string_view t, std::string_view s)
{
    return t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
}

std::vector<std::string> Split(std::string_view t, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = t.find(sep, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is a part even when empty: "a,,b" gives three
            // parts and an empty text gives one.
            parts.emplace_back(t.substr(start));
            return parts;
        }
        parts.emplace_back(t.substr(start, at - start));
        start = at + 1;
    }
}

std::string Join(const std::vector<std::string> &parts, std::string_view sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

std::string ReplaceAll(std::string t, std::string_view from, std::string_view to)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (from.empty())
        return t;
    size_t at = 0;
    while ((at = t.find(from, at)) != std::string::npos) {
        t.replace(at, from.size(), to);
        // Continuing behind the inserted text keeps a replacement that contains the pattern from
        // being replaced again: "a" to "aa" ends after one step.
        at += to.size();
    }
    return t;
}

std::string HtmlEscaped(std::string_view t)
{
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace text
