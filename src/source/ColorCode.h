// Which parts of an HTML text are tags to colour. Scripts are left alone, a stray ">"
// before a tag is stepped over, and an unfinished tag or script ends the pass. The
// scanner works in steps so a pass can let events through between them; every step
// moves forward, so a whole pass costs time in proportion to the text.
#pragma once

#include <QStringView>
#include <vector>

struct TagRange {
    int start;
    int length;
    bool operator==(const TagRange &o) const { return start == o.start && length == o.length; }
};

class ColorCodeScanner {
public:
    enum class Step { Tag, Skipped, Stop };

    // One turn of the pass over the current text. On Tag, range() is the tag to colour.
    Step step(QStringView text);
    TagRange range() const { return m_range; }
    int scanPosition() const { return m_scan; }

    // The text changed under the scanner: forget what was found in the old one.
    void textChanged() { m_nextOpen = -2; }

private:
    int nextOpen(QStringView text);

    int m_scan = 0;
    bool m_stopped = false;
    int m_nextOpen = -2; // cached position of the next "<" (-2: not known)
    TagRange m_range{0, 0};
};

// The whole pass over a fixed text.
std::vector<TagRange> ColorCodeRanges(QStringView text);
