// Words typed into the address bar: which go to the search address, and what it becomes;
// what an address typed or given on the command line becomes.
#include "core/text/TypedAddress.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(TypedAddress, WordsAreToldFromAddresses)
{
    const struct {
        const char *typed;
        bool words;
    } cases[] = {
        {"cheap flights to lisbon", true}, {"recipes", true}, {"  recipes  ", true}, {"C++ tutorial", true},
        {"example.org", false}, {"localhost", false}, {"LOCALHOST", false}, {"localhost:8080", false},
        {"127.0.0.1", false}, {"http://example.org/a b", false}, {"about:blank", false}, {"file:///tmp/a b.html", false},
        {"/tmp/page.html", false}, {"./page", false}, {"intranet/wiki", false}, {"", false}, {"data:text/html,x y", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LooksLikeWords(c.typed), c.words) << c.typed;
}

TEST(TypedAddress, SearchAddressEscapesTheWordsAndRefusesBadTemplates)
{
    EXPECT_EQ(SearchAddressFor("cheap flights & more?", "http://127.0.0.1:9/search?q=%s"),
              "http://127.0.0.1:9/search?q=cheap%20flights%20%26%20more%3F");
    EXPECT_EQ(SearchAddressFor("a/b#c", "https://s.example/%s/x?again=%s"), "https://s.example/a%2Fb%23c/x?again=a%2Fb%23c");
    EXPECT_EQ(SearchAddressFor("recipes", ""), std::nullopt); // searching is off
    EXPECT_EQ(SearchAddressFor("recipes", "https://s.example/?q="), std::nullopt); // no place for the words
    EXPECT_EQ(SearchAddressFor("recipes", "javascript:alert(%s)"), std::nullopt);
    EXPECT_EQ(SearchAddressFor("recipes", "file:///etc/%s"), std::nullopt);
    EXPECT_TRUE(SearchAddressFor("x", DefaultSearchAddress));
}

TEST(TypedAddress, TypedTextBecomesAnAddressAndOnlyWebAddressesMayBeOpenedByPages)
{
    TempFolder folder;
    const std::string page = folder.file("page one.html");
    std::ofstream(page) << "x";
    const struct {
        std::string typed, folder, address;
    } cases[] = {
        {"", "", "about:blank"},
        {"  example.org/a  ", "", "http://example.org/a"},
        {"localhost:8080", "", "http://localhost:8080"}, // a host and port, not a scheme
        {"https://example.org", "", "https://example.org"},
        {"javascript:alert(1)", "", "javascript:alert(1)"}, // left as it is: whether it opens is decided elsewhere
        {page, "", "file://" + folder.path() + "/page%20one.html"},
        {"page one.html", folder.path(), "file://" + folder.path() + "/page%20one.html"}, // a file of the working folder
        {"./page one.html", folder.path(), "file://" + folder.path() + "/./page%20one.html"},
        {"missing.html", folder.path(), "http://missing.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageAddressFor(c.typed, c.folder), c.address) << c.typed;
    for (const char *allowed : {"http://a.example/", "HTTPS://a.example/"})
        EXPECT_TRUE(IsAllowedPageAddress(allowed)) << allowed;
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "about:blank", "httpx://a", ""})
        EXPECT_FALSE(IsAllowedPageAddress(refused)) << refused;
}
