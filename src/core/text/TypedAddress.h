// Words typed into the address bar that are no address go to the search address.
#pragma once

#include <optional>
#include <string>

// What a typed or command line text becomes as an address: a path becomes a file address
// (one in the working folder too), a text without a scheme an http one; the rest is left
// as it is.
std::string PageAddressFor(const std::string &typed, const std::string &workingFolder = std::string());
// Whether a page may make the program open this address (banners, new windows, downloads).
bool IsAllowedPageAddress(const std::string &uri);
// The scheme of an address, in lower case ("" when it has none).
std::string UriScheme(const std::string &uri);

// What a new user's search address is: any https address with %s for the words.
extern const char *const DefaultSearchAddress;

// Whether typed text is words rather than an address: it has spaces and no scheme, or it
// is one word without a dot, colon or slash that is no known host ("localhost").
bool LooksLikeWords(const std::string &typed);

// The search address for the words; nothing when the template is empty (the user turned
// searching off) or not an http(s) address with %s.
std::optional<std::string> SearchAddressFor(const std::string &words, const std::string &searchTemplate);
