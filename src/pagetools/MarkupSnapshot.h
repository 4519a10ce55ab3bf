// The markup of every element of a page as it was when a listing ran, kept as one text
// with the place of each element's inner markup in it, rather than one copy per element
// (which for nested pages would grow with the square of the page).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class MarkupSnapshot {
public:
    // From the root's serialisation with a start and an end marker comment
    // ("<!--" nonce index "s-->" / "e-->") around the children of every element.
    // Elements whose markers are missing get an empty value.
    static MarkupSnapshot fromMarked(const QString &marked, const QString &nonce, int elementCount);

    // From the root's own serialisation, read back tag by tag: the names of the elements
    // in document order go into names, and each element's inner markup is the text
    // between its start tag and its end tag. Nothing when the text does not read as the
    // engine's serialisation of exactly elementCount elements (the caller marks instead).
    static std::optional<MarkupSnapshot> fromSerialization(const QString &markup, int elementCount, QStringList &names);

    int size() const { return int(m_ranges.size()); }
    QString innerHTML(int index) const;
    const QString &markup() const { return m_markup; }

private:
    QString m_markup;
    QVector<QPair<int, int>> m_ranges; // start, end in m_markup
};
