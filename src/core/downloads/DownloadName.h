// Names for downloaded files. Whatever a server or a page says a file is called, it becomes
// one plain file name that cannot leave its folder, hide its real ending or start hidden.
#pragma once

#include <string>

struct DownloadName {
    std::string name;    // always usable as a file name
    std::string message; // set when the offered name could not be used at all
};

// The offered name reduced to a plain file name: no folder part, no control characters or
// direction controls, no leading dots, at most 255 bytes with the ending kept. An empty
// result, "." or ".." becomes "download".
DownloadName SafeFileName(const std::string &offered);

// The name a file at this address would have: the last path segment, unescaped; "download"
// when there is none.
std::string NameFromAddress(const std::string &uri);

// The file name at the end of an address, or the suggested name, matched against the
// queued file types (the whole address is matched as well).
bool IsQueuedFileType(const std::string &uri, const std::string &suggestedName);
