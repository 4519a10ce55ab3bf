#include "ColorCode.h"

#include <QLatin1String>

int ColorCodeScanner::nextOpen(QStringView text)
{
    if (m_nextOpen == -2 || (m_nextOpen >= 0 && m_nextOpen < m_scan))
        m_nextOpen = int(text.indexOf(QLatin1Char('<'), m_scan));
    return m_nextOpen;
}

ColorCodeScanner::Step ColorCodeScanner::step(QStringView text)
{
    if (m_stopped || m_scan >= text.size())
        return Step::Stop;
    const int tagStart = nextOpen(text);
    if (tagStart < 0) {
        m_stopped = true;
        return Step::Stop;
    }

    Step result = Step::Skipped;
    int tagEnd;
    if (text.mid(tagStart, 7).compare(QLatin1String("<SCRIPT"), Qt::CaseInsensitive) == 0) {
        // Scripts keep their colour, tags included; the search starts where the scan is.
        tagEnd = int(text.indexOf(QLatin1String("/SCRIPT>"), m_scan, Qt::CaseInsensitive));
        if (tagEnd < 0) {
            m_stopped = true;
            return Step::Stop;
        }
    } else {
        // Searched from the scan position, not from the "<": a stray ">" before the tag
        // gives a range of no length, which colours nothing.
        tagEnd = int(text.indexOf(QLatin1Char('>'), m_scan));
        const int length = tagEnd - tagStart + 1;
        if (tagEnd >= 0 && length > 0) {
            m_range = {tagStart, length};
            result = Step::Tag;
        }
    }
    m_scan = tagEnd + 1;
    // The end of the text, or an unfinished tag (no ">" left), ends the pass.
    m_stopped = m_scan >= text.size() || m_scan == 0;
    return result;
}

std::vector<TagRange> ColorCodeRanges(QStringView text)
{
    std::vector<TagRange> ranges;
    ColorCodeScanner scanner;
    for (;;) {
        const ColorCodeScanner::Step step = scanner.step(text);
        if (step == ColorCodeScanner::Step::Stop)
            break;
        if (step == ColorCodeScanner::Step::Tag)
            ranges.push_back(scanner.range());
    }
    return ranges;
}
