// Reading the maker's version information page and comparing it with this program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PageElement {
    std::string tag;     // upper case
    std::string content; // the TITLE's inner markup, or a META's content
    std::string name;    // a META's name
};

struct VersionPageResult {
    enum Outcome { Error, NotFound } outcome = NotFound;
    bool valuesFound = false; // one of the five META names was there
    int16_t major = 0, minor = 0, revision = 0;
};

// Walks the elements in document order; FILESIZE and LOCATIONURL go into the two texts
// given (they keep their value when the page lacks them). Throws std::out_of_range on a
// number beyond 16 bits.
VersionPageResult ReadVersionPage(const std::vector<PageElement> &elements, std::string &fileSize,
                                  std::string &locationUrl);

// Newer by precedence: major first, then minor, then revision.
bool IsNewerVersion(int16_t major, int16_t minor, int16_t revision, int16_t runningMajor, int16_t runningMinor,
                    int16_t runningRevision);
// Against this program's own version.
bool IsNewerThanRunning(int16_t major, int16_t minor, int16_t revision);

std::string VersionText(int major, int minor, int revision);
