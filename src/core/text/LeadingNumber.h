// Reading the number a typed answer starts with, as the program always has: leading
// blanks skipped, anything after the number ignored, no number reads as 0.
#pragma once

#include <optional>
#include <string>

double LeadingNumber(const std::string &text);

// The custom refresh period from a typed answer: nothing when the answer changes nothing
// (no number, 0, empty), -1 when it is out of range, else the seconds (1 to 3600).
std::optional<int> CustomRefreshSeconds(const std::string &answer);
