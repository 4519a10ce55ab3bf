/*
 * Checks a download address and a size, both given as text, before they become an UpgradeArguments
 * value. CheckUpgradeArguments and UpgradeArgumentsProblem rest on the same two helpers, so one
 * accepts exactly when the other has nothing to report. ReadUpgradeArguments adds only the check
 * on the number of words.
 */
#include "UpgradeArguments.h"

#include <glib.h>

namespace {
std::optional<int16_t> sizeOf(const std::string &sizeKb)
{
    // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
    if (sizeKb.empty() || sizeKb.size() > 5)
        return std::nullopt;
    int size = 0;
    for (char c : sizeKb) {
        if (c < '0' || c > '9')
            return std::nullopt;
        size = size * 10 + (c - '0');
    }
    if (size < 1 || size > MaxUpgradeSizeKb)
        return std::nullopt;
    return int16_t(size);
}

bool usableAddress(const std::string &url)
{
    // Read as unsigned, bytes above 0x7F do not turn negative and count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return false;
    GUri *address = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!address)
        return false;
    const char *scheme = g_uri_get_scheme(address);
    const char *host = g_uri_get_host(address);
    // Both strings belong to the parsed address, so they are compared before it is released.
    const bool usable = (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0) && host && *host;
    g_uri_unref(address);
    return usable;
}
}

std::optional<UpgradeArguments> CheckUpgradeArguments(const std::string &url, const std::string &sizeKb)
{
    const std::optional<int16_t> size = sizeOf(sizeKb);
    if (!size || !usableAddress(url))
        return std::nullopt;
    return UpgradeArguments{url, *size};
}

std::optional<std::string> UpgradeArgumentsProblem(const std::string &url, const std::string &sizeKb)
{
    // When both values are bad, the address is the one reported.
    if (!usableAddress(url))
        return std::string("the page gives no download address the upgrader accepts (an http or https address).");
    if (!sizeOf(sizeKb))
        return "the page gives no download size the upgrader accepts (a whole number of kilobytes from 1 to "
            + std::to_string(MaxUpgradeSizeKb) + ").";
    return std::nullopt;
}

std::optional<UpgradeArguments> ReadUpgradeArguments(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 2)
        return std::nullopt;
    return CheckUpgradeArguments(arguments[0], arguments[1]);
}
