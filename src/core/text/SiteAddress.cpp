/*
 * Compares addresses and checks their ports as text and parsed parts alone; nothing is loaded and
 * no state is kept.
 */
#include "SiteAddress.h"

#include "core/settings/SitePermissions.h"

#include <algorithm>
#include <glib.h>
#include <iterator>

bool SameAddress(const std::string &a, const std::string &b)
{
    auto bare = [](std::string t) {
        if (!t.empty() && t.back() == '/')
            t.pop_back();
        return t;
    };
    return !a.empty() && bare(a) == bare(b);
}

bool SameSite(const std::string &a, const std::string &b)
{
    const std::string site = SitePermissions::SiteOf(a);
    if (!site.empty())
        return site == SitePermissions::SiteOf(b);
    // Without a site, all before the "#" must be equal; an address without "#" is compared whole.
    return a.substr(0, a.find('#')) == b.substr(0, b.find('#'));
}

bool IsRestrictedPort(const std::string &uri)
{
    GUri *parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed)
        return false;
    const int port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
    static const int ports[] = {0, 1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 69, 77, 79, 87, 95, 101, 102,
                                103, 104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 137, 139, 143, 161, 179, 389, 427, 465,
                                512, 513, 514, 515, 526, 530, 531, 532, 540, 548, 554, 556, 563, 587, 601, 636, 989, 990, 993,
                                995, 1719, 1720, 1723, 2049, 3659, 4045, 4190, 5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668,
                                6669, 6679, 6697, 10080};
    return port >= 0 && std::find(std::begin(ports), std::end(ports), port) != std::end(ports);
}
