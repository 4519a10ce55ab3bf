// The markup of every element of a page as it was when a listing ran, kept as one text
// with the place of each element's inner markup in it, rather than one copy per element
// (which for nested pages would grow with the square of the page). UTF-8 throughout.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class MarkupSnapshot {
public:
    // From the root's serialisation with a start and an end marker comment
    // ("<!--" nonce index "s-->" / "e-->") around the children of every element, and
    // "<!--" nonce "r" percent-encoded-text "-->" standing for raw text carried as it was.
    // Elements whose markers are missing get an empty value.
    static MarkupSnapshot FromMarked(const std::string &marked, const std::string &nonce, size_t elementCount);

    // From the root's own serialisation, read back tag by tag: the names of the elements in
    // document order (in capitals) go into names, and each element's inner markup is the
    // text between its start tag and its end tag. Nothing when the text does not read as the
    // engine's serialisation of exactly elementCount elements (the caller marks instead).
    static std::optional<MarkupSnapshot> FromSerialization(std::string markup, size_t elementCount, std::vector<std::string> &names);

    size_t size() const { return m_ranges.size(); }
    std::string InnerHtml(size_t index) const;
    const std::string &markup() const { return m_markup; }

private:
    std::string m_markup;
    std::vector<std::pair<long, long>> m_ranges; // start, end in m_markup; -1: not known
};

// The values that belong to the entries of a listing, entry for entry: the markup of each
// listed element, from a snapshot or as texts of their own.
class PageToolValues {
public:
    void clear();
    void setSnapshot(MarkupSnapshot snapshot);
    void setTexts(std::vector<std::string> texts);
    size_t count() const { return m_texts.empty() ? m_snapshot.size() : m_texts.size(); }
    std::string value(size_t index) const;

private:
    MarkupSnapshot m_snapshot;
    std::vector<std::string> m_texts;
};
