// Which parts of an HTML text are tags to colour. Scripts are left alone, a stray ">"
// before a tag is stepped over, and an unfinished tag or script ends the pass. The
// scanner works in steps so a pass can let events through between them; every step moves
// forward, so a whole pass costs time in proportion to the text. Positions are byte
// offsets into UTF-8 text: only ASCII characters decide where a tag starts and ends.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct TagSpan {
    size_t start;
    size_t length;
    bool operator==(const TagSpan &o) const { return start == o.start && length == o.length; }
};

class TagScanner {
public:
    enum class Step { Tag, Skipped, Stop };

    // One turn of the pass over the text. On Tag, range() is the tag to colour.
    Step step(std::string_view text);
    TagSpan range() const { return m_range; }
    size_t scanPosition() const { return m_scan; }

private:
    size_t m_scan = 0;
    bool m_stopped = false;
    bool m_nextOpenKnown = false;
    size_t m_nextOpen = 0; // where the next "<" is (npos: none)
    TagSpan m_range{0, 0};
};

// The whole pass over a fixed text.
std::vector<TagSpan> TagSpans(std::string_view text);

// Counts characters (code points) of UTF-8 text as a pass goes forward through it: each
// call costs the distance moved since the last.
class CharacterCounter {
public:
    explicit CharacterCounter(std::string_view text) : m_text(text) {}
    size_t at(size_t byteOffset);

private:
    std::string_view m_text;
    size_t m_byte = 0;
    size_t m_chars = 0;
};

// Where an editor shows the long lines of a UTF-8 text broken up, for display only: a line,
// or the stretch between two breaks that already stand (kept), longer than longLine
// characters is broken every piece characters, and its last piece is always longer than a
// quarter of one. Breaks are counts of the characters before them, in order; only the new
// ones are returned, and their byte offsets put in bytes when it is given.
std::vector<int> LongLineBreaks(std::string_view text, const std::vector<int> &kept, int longLine, int piece,
                                std::vector<size_t> *bytes = nullptr);
