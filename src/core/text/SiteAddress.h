// What an address tells of its site, for the web view's rules.
#pragma once

#include <string>

// The same address, give or take the closing slash the engine adds to a bare host.
bool SameAddress(const std::string &a, const std::string &b);

// Whether a document may have moved from one address to the other without a load: within a
// web site, or (for other schemes) to another place in the same document.
bool SameSite(const std::string &a, const std::string &b);

// Whether the address names a port browsers never connect to (the Fetch standard's list:
// mail, news, file sharing ...). The engine replaces such a load with a blank page.
bool IsRestrictedPort(const std::string &uri);
