// The two words the version check hands the upgrade downloader: where the release is and
// how large it is. Both ends check them the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct UpgradeArguments {
    std::string url;
    int16_t sizeKb = 0;
};

// The largest release accepted, in kilobytes (the size travels as 16 bits).
constexpr int MaxUpgradeSizeKb = 32767;

// The address and size exactly as the version check hands them over: an absolute http or
// https address with a host and no blanks, and a whole number of kilobytes from 1 to
// MaxUpgradeSizeKb, digits only (no sign, no blank, no line break). Anything else is
// refused, so the version page can never choose how a program starts.
std::optional<UpgradeArguments> CheckUpgradeArguments(const std::string &url, const std::string &sizeKb);
// Why CheckUpgradeArguments refuses them, in words that follow "It cannot be downloaded
// from here: "; nothing when it accepts them.
std::optional<std::string> UpgradeArgumentsProblem(const std::string &url, const std::string &sizeKb);

// The upgrader's own arguments (without the program name): exactly those two words.
std::optional<UpgradeArguments> ReadUpgradeArguments(const std::vector<std::string> &arguments);
