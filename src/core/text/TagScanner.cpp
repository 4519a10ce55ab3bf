#include "TagScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace {
// Case-insensitive (ASCII) search for needle from a position; npos when absent. The first
// character of the needle is not a letter, so memchr finds the candidates.
size_t findNoCase(std::string_view text, std::string_view needle, size_t from)
{
    for (size_t at = from; at + needle.size() <= text.size(); ++at) {
        const void *hit = std::memchr(text.data() + at, needle[0], text.size() - needle.size() + 1 - at);
        if (!hit)
            return std::string_view::npos;
        at = static_cast<const char *>(hit) - text.data();
        if (strncasecmp(text.data() + at, needle.data(), needle.size()) == 0)
            return at;
    }
    return std::string_view::npos;
}
}

TagScanner::Step TagScanner::step(std::string_view text)
{
    if (m_stopped || m_scan >= text.size())
        return Step::Stop;
    // The next "<" is found once and kept while stray ">" and script ends are stepped over.
    if (!m_nextOpenKnown || m_nextOpen < m_scan) {
        m_nextOpen = text.find('<', m_scan);
        m_nextOpenKnown = true;
    }
    const size_t tagStart = m_nextOpen;
    if (tagStart == std::string_view::npos) {
        m_stopped = true;
        return Step::Stop;
    }

    Step result = Step::Skipped;
    size_t tagEnd;
    if (text.size() - tagStart >= 7 && strncasecmp(text.data() + tagStart, "<SCRIPT", 7) == 0) {
        // Scripts keep their colour, tags included; the search starts where the scan is.
        tagEnd = findNoCase(text, "/SCRIPT>", m_scan);
        if (tagEnd == std::string_view::npos) {
            m_stopped = true;
            return Step::Stop;
        }
    } else {
        // Searched from the scan position, not from the "<": a stray ">" before the tag
        // gives a range of no length, which colours nothing.
        tagEnd = text.find('>', m_scan);
        if (tagEnd != std::string_view::npos && tagEnd >= tagStart) {
            m_range = {tagStart, tagEnd - tagStart + 1};
            result = Step::Tag;
        }
    }
    // An unfinished tag (no ">" left) ends the pass, as does the end of the text.
    if (tagEnd == std::string_view::npos) {
        m_stopped = true;
        return result;
    }
    m_scan = tagEnd + 1;
    m_stopped = m_scan >= text.size();
    return result;
}

std::vector<TagSpan> TagSpans(std::string_view text)
{
    std::vector<TagSpan> ranges;
    TagScanner scanner;
    for (;;) {
        const TagScanner::Step step = scanner.step(text);
        if (step == TagScanner::Step::Stop)
            break;
        if (step == TagScanner::Step::Tag)
            ranges.push_back(scanner.range());
    }
    return ranges;
}

size_t CharacterCounter::at(size_t byteOffset)
{
    if (byteOffset < m_byte) { // backwards: count again from the start
        m_byte = 0;
        m_chars = 0;
    }
    for (; m_byte < byteOffset && m_byte < m_text.size(); ++m_byte)
        if ((static_cast<unsigned char>(m_text[m_byte]) & 0xC0) != 0x80)
            ++m_chars;
    return m_chars;
}

namespace {
// Characters of UTF-8 text: its bytes less those that continue a character (10xxxxxx),
// eight bytes at a time.
int countCharacters(std::string_view text)
{
    size_t continuing = 0, at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        continuing += size_t(__builtin_popcountll(word & ~(word << 1) & 0x8080808080808080ULL));
    }
    for (; at < text.size(); ++at)
        continuing += (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    return int(text.size() - continuing);
}
}

std::vector<int> LongLineBreaks(std::string_view text, const std::vector<int> &kept, int longLine, int piece, std::vector<size_t> *bytes)
{
    std::vector<int> breaks;
    const auto stretch = [&](int start, int end) {
        if (end - start > longLine)
            for (int at = start + piece; at + piece / 4 < end; at += piece)
                breaks.push_back(at);
    };
    size_t next = 0;
    int chars = 0; // characters before the line
    for (size_t byte = 0; byte <= text.size();) {
        const size_t end = std::min(text.find('\n', byte), text.size());
        const int lineEnd = chars + countCharacters(text.substr(byte, end - byte));
        int start = chars;
        const size_t first = breaks.size();
        for (; next < kept.size() && kept[next] <= lineEnd; ++next)
            if (kept[next] > start) {
                stretch(start, kept[next]);
                start = kept[next];
            }
        stretch(start, lineEnd);
        if (bytes) // walked to from the line's start: only long lines have breaks
            for (size_t i = first, at = byte, c = size_t(chars); i < breaks.size(); ++i) {
                for (; c < size_t(breaks[i]); ++c)
                    do
                        ++at;
                    while (at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
                bytes->push_back(at);
            }
        chars = lineEnd + 1;
        byte = end + 1;
    }
    return breaks;
}
