#include "MarkupSnapshot.h"

#include <QUrl>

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
            snapshot.m_markup.append(QUrl::fromPercentEncoding(marked.mid(digits + 1, close - digits - 1).toUtf8()));
            copied = close + 3;
            at = marked.indexOf(opening, copied);
            continue;
        }
        qsizetype cursor = digits;
        qint64 index = 0;
        while (cursor < marked.size() && marked[cursor].isDigit() && cursor - digits < 10)
            index = index * 10 + marked[cursor++].digitValue();
        const bool isStart = marked.mid(cursor, 4) == QLatin1String("s-->");
        const bool isEnd = marked.mid(cursor, 4) == QLatin1String("e-->");
        if (cursor == digits || (!isStart && !isEnd)) {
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
    if (range.first < 0 || range.second < range.first)
        return QString();
    return m_markup.mid(range.first, range.second - range.first);
}
