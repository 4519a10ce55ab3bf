/*
 * Turns the text of a whole page into a lookup from element number to inner markup, by keeping
 * start and end offsets into one string. One way in strips numbered marker comments out of the
 * text and notes where they stood; the other reads plain serialised markup tag by tag with a stack
 * of open elements. Both number elements from 0 in document order, so innerHTML() serves either
 * result. The tag reader gives up when the text is in doubt, and its caller then needs the marker
 * way.
 */
#include "MarkupSnapshot.h"

#include <QUrl>

// Copies the text in pieces and leaves each marker out, so the offset to record is the length of
// the output so far. With nonce N, "<p><!--N0s-->hi<!--N0e--></p>" becomes "<p>hi</p>" and element
// 0 gets the range 3 to 5.
MarkupSnapshot MarkupSnapshot::fromMarked(const QString &marked, const QString &nonce, int elementCount)
{
    MarkupSnapshot snapshot;
    snapshot.m_ranges.fill(qMakePair(-1, -1), qMax(0, elementCount));
    snapshot.m_markup.reserve(marked.size());
    const QString opening = QStringLiteral("<!--") + nonce;
    qsizetype copied = 0;
    qsizetype at = marked.indexOf(opening);
    while (at >= 0) {
        const qsizetype digits = at + opening.size();
        if (digits < marked.size() && marked[digits] == QLatin1Char('r')) {
            // Raw text carried in the marker, percent-encoded, in place of the marker.
            const qsizetype close = marked.indexOf(QLatin1String("-->"), digits);
            if (close < 0)
                break;
            snapshot.m_markup.append(QStringView(marked).mid(copied, at - copied));
            // The script's encoding writes ">" as %3E, so the "-->" found above is the marker's
            // own end. The decoded text goes straight to the output and is not searched for
            // markers.
            snapshot.m_markup.append(QUrl::fromPercentEncoding(marked.mid(digits + 1, close - digits - 1).toUtf8()));
            copied = close + 3;
            at = marked.indexOf(opening, copied);
            continue;
        }
        qsizetype cursor = digits;
        qint64 index = 0;
        // Ten digits at most fit easily in 64 bits, and the number is compared with elementCount
        // before it is narrowed to int.
        while (cursor < marked.size() && marked[cursor].isDigit() && cursor - digits < 10)
            index = index * 10 + marked[cursor++].digitValue();
        const bool isStart = marked.mid(cursor, 4) == QLatin1String("s-->");
        const bool isEnd = marked.mid(cursor, 4) == QLatin1String("e-->");
        if (cursor == digits || (!isStart && !isEnd)) {
            // copied stays where it is, so the lookalike is kept as ordinary text with the next
            // piece.
            at = marked.indexOf(opening, digits);
            continue; // not one of ours after all
        }
        snapshot.m_markup.append(QStringView(marked).mid(copied, at - copied));
        copied = cursor + 4;
        if (index < elementCount) {
            auto &range = snapshot.m_ranges[int(index)];
            (isStart ? range.first : range.second) = int(snapshot.m_markup.size());
        }
        at = marked.indexOf(opening, copied);
    }
    snapshot.m_markup.append(QStringView(marked).mid(copied));
    snapshot.m_markup.squeeze();
    return snapshot;
}

QString MarkupSnapshot::innerHTML(int index) const
{
    if (index < 0 || index >= m_ranges.size())
        return QString();
    const auto &range = m_ranges[index];
    // An end that never came is still -1 and so below any start: a half-marked element reads as
    // empty.
    if (range.first < 0 || range.second < range.first)
        return QString();
    return m_markup.mid(range.first, range.second - range.first);
}

namespace {
// Elements the serialiser writes without an end tag and without their children.
bool isVoidElement(QStringView name)
{
    // These get no entry on the stack of open elements. One left out here would wait for an end
    // tag that never comes, and the next end tag would fail to match it.
    static const char *const names[] = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                                        "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements whose text the serialiser writes as it is, so "<" inside means nothing.
bool isRawTextElement(QStringView name)
{
    // The selector in ListingScript names the same eight elements when it looks for raw text
    // holding its own end tag; the two lists must change together.
    static const char *const names[] = {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext", "noscript"};
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNameChar(QChar c)
{
    return !(c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('>') || c == QLatin1Char('<'));
}
}

// Each listed start tag takes the next number; its end tag fixes where the inner markup stops. For
// "<p>a<br>b</p>" and a count of 2, names become P and BR, P gets the range 3 to 9 ("a<br>b") and
// BR an empty one at 8. On failure names may hold the elements read so far, so the caller must not
// use them.
std::optional<MarkupSnapshot> MarkupSnapshot::fromSerialization(const QString &markup, int elementCount,
                                                                QStringList &names)
{
    struct Open {
        qsizetype nameStart;
        qsizetype nameLength;
        int index;   // -1: inside a template's content, which the page's element list leaves out
        bool hidden; // its children are template content
    };
    MarkupSnapshot snapshot;
    snapshot.m_markup = markup;
    snapshot.m_ranges.reserve(qMax(0, elementCount));
    names.clear();
    names.reserve(qMax(0, elementCount));
    QVector<Open> open;
    const QChar *text = markup.constData();
    const qsizetype length = markup.size();
    const auto nameAt = [&](qsizetype start, qsizetype size) { return QStringView(text + start, size); };
    qsizetype pos = 0;
    while (pos < length) {
        if (text[pos] != QLatin1Char('<')) {
            pos = markup.indexOf(QLatin1Char('<'), pos);
            if (pos < 0)
                break;
            continue;
        }
        if (QStringView(markup).mid(pos, 4) == QLatin1String("<!--")) {
            const qsizetype end = markup.indexOf(QLatin1String("-->"), pos + 4);
            if (end < 0)
                return std::nullopt;
            pos = end + 3;
            continue;
        }
        if (pos + 1 < length && text[pos + 1] == QLatin1Char('/')) {
            // An end tag closes the innermost open element, which must have that name.
            const qsizetype nameStart = pos + 2;
            qsizetype cursor = nameStart;
            while (cursor < length && isNameChar(text[cursor]))
                ++cursor;
            if (open.isEmpty() || cursor >= length || text[cursor] != QLatin1Char('>'))
                return std::nullopt;
            const Open top = open.takeLast();
            if (nameAt(nameStart, cursor - nameStart).compare(nameAt(top.nameStart, top.nameLength), Qt::CaseInsensitive) != 0)
                return std::nullopt;
            if (top.index >= 0)
                snapshot.m_ranges[top.index].second = int(pos);
            pos = cursor + 1;
            continue;
        }
        // A start tag: its name, then attributes whose values are always in double quotes.
        const qsizetype nameStart = pos + 1;
        qsizetype cursor = nameStart;
        while (cursor < length && isNameChar(text[cursor]))
            ++cursor;
        const qsizetype nameLength = cursor - nameStart;
        if (nameLength == 0)
            return std::nullopt;
        bool selfClosing = false;
        for (;;) {
            while (cursor < length && text[cursor].isSpace())
                ++cursor;
            if (cursor >= length)
                return std::nullopt;
            if (text[cursor] == QLatin1Char('>'))
                break;
            if (text[cursor] == QLatin1Char('/') && cursor + 1 < length && text[cursor + 1] == QLatin1Char('>')) {
                selfClosing = true; // how an XML document writes an empty element
                ++cursor;
                break;
            }
            // An attribute name, which may stand without a value. If it stops at "/>", neither
            // branch below applies and the next round ends the tag.
            while (cursor < length && text[cursor] != QLatin1Char('=') && text[cursor] != QLatin1Char('>')
                   && !text[cursor].isSpace() && text[cursor] != QLatin1Char('/'))
                ++cursor;
            if (cursor < length && text[cursor] == QLatin1Char('=')) {
                if (cursor + 1 >= length || text[cursor + 1] != QLatin1Char('"'))
                    return std::nullopt;
                // Jumping to the closing quote keeps a ">" inside the value from ending the tag.
                cursor = markup.indexOf(QLatin1Char('"'), cursor + 2);
                if (cursor < 0)
                    return std::nullopt;
                ++cursor;
            } else if (cursor < length && text[cursor] == QLatin1Char('/') && !(cursor + 1 < length && text[cursor + 1] == QLatin1Char('>'))) {
                return std::nullopt;
            }
        }
        const qsizetype innerStart = cursor + 1;
        const QStringView name = nameAt(nameStart, nameLength);
        // A template is itself listed, but nothing below it is: its children see hidden set, get
        // -1, and pass the mark on to deeper levels.
        const bool inTemplateContent = !open.isEmpty() && (open.last().hidden || open.last().index < 0);
        int index = -1;
        if (!inTemplateContent) {
            index = int(snapshot.m_ranges.size());
            if (index >= elementCount)
                return std::nullopt;
            // Start and end begin equal, so an element that gets no end tag, such as BR, has empty
            // markup.
            snapshot.m_ranges.append(qMakePair(int(innerStart), int(innerStart)));
            names.append(name.toString().toUpper());
        }
        pos = innerStart;
        if (selfClosing || isVoidElement(name))
            continue;
        if (isRawTextElement(name)) {
            // Its text runs to the first end tag of its name.
            const qsizetype end = markup.indexOf(QLatin1String("</") + name.toString(), innerStart, Qt::CaseInsensitive);
            if (end < 0)
                return std::nullopt;
            // The end tag is left for the main loop, which checks its name and closes the element.
            pos = end;
        }
        const bool isTemplate = name.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
        open.append({nameStart, nameLength, index, isTemplate || inTemplateContent});
    }
    // Too few elements is as much a failure as too many: the numbers would no longer match the
    // page's own list.
    if (!open.isEmpty() || snapshot.m_ranges.size() != elementCount)
        return std::nullopt;
    return snapshot;
}
