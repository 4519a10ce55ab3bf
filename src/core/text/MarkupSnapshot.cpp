/*
 * Keeps a page's markup as one string plus a start and end position for each element, so an
 * element's inner markup is cut out on request instead of being stored many times over. FromMarked
 * takes the positions from marker comments that it removes; FromSerialization works them out by
 * walking plain markup, and gives nothing when the nesting or the element count does not fit.
 * PageToolValues serves values by index from either a snapshot or a list of texts, and setting one
 * drops the other.
 */
#include "MarkupSnapshot.h"

#include "Text.h"

#include <glib.h>

#include <cstring>

namespace {
bool equalsIgnoringCase(std::string_view a, const char *b)
{
    return text::EqualsIgnoringAsciiCase(a, b);
}

// Elements the serialiser writes without an end tag and without their children.
bool isVoidElement(std::string_view name)
{
    static const char *const names[] = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                                        "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
    for (const char *n : names)
        if (equalsIgnoringCase(name, n))
            return true;
    return false;
}

// Elements whose text the serialiser writes as it is, so "<" inside means nothing.
bool isRawTextElement(std::string_view name)
{
    static const char *const names[] = {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"};
    for (const char *n : names)
        if (equalsIgnoringCase(name, n))
            return true;
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c)
{
    return !(isSpace(c) || c == '/' || c == '>' || c == '<');
}

// The first place of needle at or after from, ignoring ASCII case.
size_t findIgnoringCase(const std::string &haystack, const std::string &needle, size_t from)
{
    // Only places with an opening angle bracket are tried, so the needle must start with one.
    const std::string lowerNeedle = text::AsciiLower(needle);
    for (size_t at = haystack.find('<', from); at != std::string::npos; at = haystack.find('<', at + 1))
        if (at + needle.size() <= haystack.size() && text::AsciiLower(std::string_view(haystack).substr(at, needle.size())) == lowerNeedle)
            return at;
    return std::string::npos;
}
} // namespace

// A marker is a comment holding the nonce, then an element number with "s" for start or "e" for
// end, or an "r" with raw text. "ab", start 0, "hi", end 0, "cd" becomes "abhicd", with 2 to 4 as
// the range of element 0.
MarkupSnapshot MarkupSnapshot::FromMarked(const std::string &marked, const std::string &nonce, size_t elementCount)
{
    MarkupSnapshot snapshot;
    snapshot.m_ranges.assign(elementCount, {-1, -1});
    snapshot.m_markup.reserve(marked.size());
    const std::string opening = "<!--" + nonce;
    // Everything before this place in the input has been dealt with. Text is carried over only
    // once a marker is confirmed, so a comment that merely looks like one stays in the markup.
    size_t copied = 0;
    size_t at = marked.find(opening);
    while (at != std::string::npos) {
        const size_t digits = at + opening.size();
        if (digits < marked.size() && marked[digits] == 'r') {
            // Raw text carried in the marker, percent-encoded, in place of the marker.
            const size_t close = marked.find("-->", digits);
            if (close == std::string::npos)
                break;
            snapshot.m_markup.append(marked, copied, at - copied);
            const std::string encoded = marked.substr(digits + 1, close - digits - 1);
            // Gives null for a broken escape or an encoded zero byte; the marker then leaves no
            // text behind.
            gchar *decoded = g_uri_unescape_string(encoded.c_str(), nullptr);
            snapshot.m_markup.append(decoded ? decoded : "");
            g_free(decoded);
            copied = close + 3;
            at = marked.find(opening, copied);
            continue;
        }
        size_t cursor = digits;
        unsigned long long index = 0;
        // Ten digits at most keep the number well inside its type; an eleventh makes the test for
        // "s" or "e" fail, and the comment is left as it is.
        while (cursor < marked.size() && g_ascii_isdigit(marked[cursor]) && cursor - digits < 10)
            index = index * 10 + unsigned(marked[cursor++] - '0');
        const bool isStart = marked.compare(cursor, 4, "s-->") == 0;
        const bool isEnd = marked.compare(cursor, 4, "e-->") == 0;
        if (cursor == digits || (!isStart && !isEnd)) {
            at = marked.find(opening, digits);
            continue; // not one of ours after all
        }
        snapshot.m_markup.append(marked, copied, at - copied);
        copied = cursor + 4;
        // A marker numbered past the element count is still removed; it just sets no range.
        // Positions are measured in the output, after the text before the marker has been added.
        if (index < elementCount) {
            auto &range = snapshot.m_ranges[size_t(index)];
            (isStart ? range.first : range.second) = long(snapshot.m_markup.size());
        }
        at = marked.find(opening, copied);
    }
    snapshot.m_markup.append(marked, copied, std::string::npos);
    snapshot.m_markup.shrink_to_fit();
    return snapshot;
}

std::string MarkupSnapshot::InnerHtml(size_t index) const
{
    if (index >= m_ranges.size())
        return {};
    const auto &range = m_ranges[index];
    // Covers an element whose start or end marker never came, since that side is still -1, as well
    // as a pair in the wrong order.
    if (range.first < 0 || range.second < range.first)
        return {};
    return m_markup.substr(size_t(range.first), size_t(range.second - range.first));
}

// Walks the markup once with a stack of open elements. Numbers are given out as start tags appear,
// so names and ranges with the same index belong to the same element. When nothing is returned,
// names may already be partly filled.
std::optional<MarkupSnapshot> MarkupSnapshot::FromSerialization(std::string markup, size_t elementCount,
                                                                std::vector<std::string> &names)
{
    struct Open {
        size_t nameStart;
        size_t nameLength;
        long index;  // -1: inside a template's content, which the page's element list leaves out
        bool hidden; // its children are template content
    };
    MarkupSnapshot snapshot;
    snapshot.m_markup = std::move(markup);
    // Refers to the moved-in string, so positions found here fit m_markup. The name does not get
    // in the way of the text namespace, because lookup before a double colon passes over
    // variables.
    const std::string &text = snapshot.m_markup;
    snapshot.m_ranges.reserve(elementCount);
    names.clear();
    names.reserve(elementCount);
    std::vector<Open> open;
    const size_t length = text.size();
    const auto nameAt = [&](size_t start, size_t size) { return std::string_view(text).substr(start, size); };
    size_t pos = 0;
    while (pos < length) {
        if (text[pos] != '<') {
            pos = text.find('<', pos);
            if (pos == std::string::npos)
                break;
            continue;
        }
        if (text.compare(pos, 4, "<!--") == 0) {
            const size_t end = text.find("-->", pos + 4);
            if (end == std::string::npos)
                return std::nullopt;
            pos = end + 3;
            continue;
        }
        if (pos + 1 < length && text[pos + 1] == '/') {
            // An end tag closes the innermost open element, which must have that name.
            const size_t nameStart = pos + 2;
            size_t cursor = nameStart;
            while (cursor < length && isNameChar(text[cursor]))
                ++cursor;
            if (open.empty() || cursor >= length || text[cursor] != '>')
                return std::nullopt;
            const Open top = open.back();
            open.pop_back();
            if (!text::EqualsIgnoringAsciiCase(nameAt(nameStart, cursor - nameStart), nameAt(top.nameStart, top.nameLength)))
                return std::nullopt;
            // The inner markup stops where the end tag begins. Elements inside template content
            // have no range to set.
            if (top.index >= 0)
                snapshot.m_ranges[size_t(top.index)].second = long(pos);
            pos = cursor + 1;
            continue;
        }
        // A start tag: its name, then attributes whose values are always in double quotes.
        const size_t nameStart = pos + 1;
        size_t cursor = nameStart;
        while (cursor < length && isNameChar(text[cursor]))
            ++cursor;
        const size_t nameLength = cursor - nameStart;
        if (nameLength == 0)
            return std::nullopt;
        bool selfClosing = false;
        for (;;) {
            while (cursor < length && isSpace(text[cursor]))
                ++cursor;
            if (cursor >= length)
                return std::nullopt;
            if (text[cursor] == '>')
                break;
            if (text[cursor] == '/' && cursor + 1 < length && text[cursor + 1] == '>') {
                selfClosing = true; // how an XML document writes an empty element
                ++cursor;
                break;
            }
            while (cursor < length && text[cursor] != '=' && text[cursor] != '>' && !isSpace(text[cursor]) && text[cursor] != '/')
                ++cursor;
            if (cursor < length && text[cursor] == '=') {
                if (cursor + 1 >= length || text[cursor + 1] != '"')
                    return std::nullopt;
                // Jumping to the closing quote keeps an angle bracket or slash inside a value from
                // being taken for the end of the tag.
                cursor = text.find('"', cursor + 2);
                if (cursor == std::string::npos)
                    return std::nullopt;
                ++cursor;
            } else if (cursor < length && text[cursor] == '/' && !(cursor + 1 < length && text[cursor + 1] == '>')) {
                return std::nullopt;
            }
        }
        const size_t innerStart = cursor + 1;
        const std::string_view name = nameAt(nameStart, nameLength);
        // A template itself gets a number; what it contains does not, at any depth, because -1 and
        // hidden are passed on to each child. Counting those would shift the numbers of the
        // elements that follow.
        const bool inTemplateContent = !open.empty() && (open.back().hidden || open.back().index < 0);
        long index = -1;
        if (!inTemplateContent) {
            index = long(snapshot.m_ranges.size());
            if (size_t(index) >= elementCount)
                return std::nullopt;
            // Start and end are equal at first, so an element that never reaches the end tag
            // branch, such as a line break, has empty inner markup.
            snapshot.m_ranges.emplace_back(long(innerStart), long(innerStart));
            std::string upper(name);
            for (char &c : upper)
                c = g_ascii_toupper(c);
            names.push_back(std::move(upper));
        }
        pos = innerStart;
        // Skips the push below: with no end tag to remove it, such an element would stay on the
        // stack and make the next end tag mismatch.
        if (selfClosing || isVoidElement(name))
            continue;
        if (isRawTextElement(name)) {
            // Its text runs to the first end tag of its name.
            const size_t end = findIgnoringCase(text, "</" + std::string(name), innerStart);
            if (end == std::string::npos)
                return std::nullopt;
            // Stops on the end tag instead of after it, so the end tag branch closes the element
            // pushed below and sets its range.
            pos = end;
        }
        const bool isTemplate = equalsIgnoringCase(name, "template");
        open.push_back({nameStart, nameLength, index, isTemplate || inTemplateContent});
    }
    // An element left open or a count that differs from the page's would tie numbers to the wrong
    // elements, so the whole result is dropped.
    if (!open.empty() || snapshot.m_ranges.size() != elementCount)
        return std::nullopt;
    return snapshot;
}

void PageToolValues::clear()
{
    m_snapshot = MarkupSnapshot();
    m_texts.clear();
}

// The texts have to go, because value() prefers them whenever there are some.
void PageToolValues::setSnapshot(MarkupSnapshot snapshot)
{
    m_texts.clear();
    m_snapshot = std::move(snapshot);
}

void PageToolValues::setTexts(std::vector<std::string> texts)
{
    m_snapshot = MarkupSnapshot();
    m_texts = std::move(texts);
}

// An empty list of texts falls through to the snapshot, which setTexts has emptied, so the answer
// is an empty string then too, as it is for an index past the end.
std::string PageToolValues::value(size_t index) const
{
    if (m_texts.empty())
        return m_snapshot.InnerHtml(index);
    return index < m_texts.size() ? m_texts[index] : std::string();
}
