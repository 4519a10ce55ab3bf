// The help's contents and index, read from the help project file beside the pages: the
// table of contents (titles and pages, nested) and the keywords of the index.
#pragma once

#include <string>
#include <vector>

struct HelpEntry {
    std::string title;
    std::string page; // a page of the help folder, with its "#part" when it has one
    int depth = 0;    // 0 for the top of the contents
};

struct HelpContents {
    std::vector<HelpEntry> contents;
    std::vector<HelpEntry> index;
    std::string error; // why the file could not be read; empty when it was
};

HelpContents ReadHelpContents(const std::string &path);

// Whether a page reference names a page of the help folder itself ("keys.html",
// "menus.html#file"): no folders, no scheme, nothing outside it.
bool IsHelpPage(const std::string &page);

// The index entries whose keyword holds the typed text, ignoring case; those that start
// with it first, each group in index order.
std::vector<size_t> MatchingKeywords(const HelpContents &help, const std::string &typed);
