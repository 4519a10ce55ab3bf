// The table of URL endings whose navigations are queued instead of fetched.
#pragma once

#include <string>
#include <vector>

// Every slot back to the end marker, no types in use.
void ResetFileTypes();

// Slots 0..n-1 take the texts (padded or cut to ten characters), the rest the marker.
// At most 100 texts are taken.
void ReplaceAllFileTypes(const std::vector<std::string> &types);

// The slots in use, up to the first end marker, each with its full ten characters.
std::vector<std::string> ListFileTypes();

// Whether the URL text ends in one of the used types: trimmed, any letter case, over the
// whole text (query and fragment included). An all-blank type matches everything.
bool MatchesFileType(const std::string &url);
