// Words typed into the address bar: which go to the search address, and what it becomes.
#include "core/TypedAddress.h"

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
