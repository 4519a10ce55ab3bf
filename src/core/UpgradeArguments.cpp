/*
 * Accepts an address and a size only when both pass strict checks, and hands them on unchanged in
 * a struct. ReadUpgradeArguments only adds the count check.
 */
#include "UpgradeArguments.h"

#include <glib.h>

std::optional<UpgradeArguments> CheckUpgradeArguments(const std::string &url, const std::string &sizeKb)
{
    // At most five digits means at most 99999, so the sum below cannot overflow an int.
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
    // Read as unsigned, so bytes from 0x80 up are not mistaken for control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    GUri *address = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!address)
        return std::nullopt;
    const char *scheme = g_uri_get_scheme(address);
    const char *host = g_uri_get_host(address);
    // Decided before the unref, because scheme and host belong to the parsed address.
    const bool usable = (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0) && host && *host;
    g_uri_unref(address);
    if (!usable)
        return std::nullopt;
    return UpgradeArguments{url, int16_t(size)};
}

std::optional<UpgradeArguments> ReadUpgradeArguments(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 2)
        return std::nullopt;
    return CheckUpgradeArguments(arguments[0], arguments[1]);
}
