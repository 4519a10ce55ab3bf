/*
 * Checks how the program's arguments become the address of the first page. The arguments are
 * quoted into one text, split at blanks into a limited number of words, joined again behind two
 * blanks, and the start address is cut out of the result. The split leaves index 0 empty and the
 * join expects that slot. Two tables cover the splitting and the address rule, and the last test
 * sends one argument list through the whole chain.
 */
#include "core/desktop/CommandLine.h"

#include <gtest/gtest.h>

namespace {
using Words = std::vector<std::string>;

struct SplitCase {
    const char *text;
    // Words past this limit are dropped, not joined to the last one: "a b c" with 2 gives a and b,
    // with 0 nothing.
    int maxWords;
    Words words; // without the empty index 0
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsIntoWordsAfterAnEmptyFirstSlot)
{
    const SplitCase &c = GetParam();
    const Words result = SplitCommandLine(c.text, c.maxWords);
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result.front(), "");
    EXPECT_EQ(Words(result.begin() + 1, result.end()), c.words) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitCommandLineTest,
    testing::Values(SplitCase{"", 20, {}}, SplitCase{"   \t ", 20, {}}, SplitCase{"one", 20, {"one"}},
                    SplitCase{"  one\ttwo   three ", 20, {"one", "two", "three"}},
                    // Quotes are ordinary characters: a quoted path with blanks splits, runs collapse.
                    SplitCase{"\"/home/u/My  Page.html\"", 20, {"\"/home/u/My", "Page.html\""}},
                    SplitCase{"a b c", 2, {"a", "b"}}, SplitCase{"a b c", 0, {}},
                    SplitCase{"ünï cödé", 20, {"ünï", "cödé"}},
                    SplitCase{"1 2 3 4 5 6 7 8 9 10 11", 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

TEST(CommandLine, RebuildsTheShellsQuotedTextAndJoinsAfterTwoBlanks)
{
    EXPECT_EQ(QuotedArgumentText({}), "");
    EXPECT_EQ(QuotedArgumentText({"/tmp/a b.html"}), "\"/tmp/a b.html\"");
    EXPECT_EQ(QuotedArgumentText({"x", "y"}), "\"x\" \"y\"");
    EXPECT_EQ(JoinCommandLineWords({""}), "");
    EXPECT_EQ(JoinCommandLineWords({"", "\"/a", "b\""}), "  \"/a b\"");
}

// Without a quote in the text the fallback address is used. Otherwise the outer blanks go, then
// the first and last characters, whatever they are: ab"cd gives b"c.
struct StartCase {
    const char *commandLineURL;
    const char *expected;
};

class StartAddressTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartAddressTest, FollowsTheQuoteRule)
{
    const StartCase &c = GetParam();
    EXPECT_EQ(StartAddress(c.commandLineURL, "file:///start.html"), c.expected) << c.commandLineURL;
}

// A tab is not trimmed as a blank is, so in the tab case the tab itself is the first character
// dropped and the opening quote stays.
INSTANTIATE_TEST_SUITE_P(Texts, StartAddressTest,
                         testing::Values(StartCase{"", "file:///start.html"},
                                         StartCase{"  http://bare.example/", "file:///start.html"},
                                         StartCase{"  \"/home/u/My Page.html\"", "/home/u/My Page.html"},
                                         StartCase{"  \"/x.html\"   ", "/x.html"},
                                         StartCase{"  ab\"cd", "b\"c"}, StartCase{"  \"", ""},
                                         StartCase{"\t\"/a\"", "\"/a"},
                                         // Characters, not bytes, are dropped.
                                         StartCase{"  ü\"ö", "\""}));

// The limit of 20 drops w21 and w22. Only the outermost quotes are then removed, so those between
// the words stay in the address.
TEST(CommandLine, EndToEndWithMoreThanTwentyWords)
{
    Words args;
    for (int i = 1; i <= 22; ++i)
        args.push_back("w" + std::to_string(i));
    const std::string url = JoinCommandLineWords(SplitCommandLine(QuotedArgumentText(args), 20));
    EXPECT_EQ(StartAddress(url, "m"), "w1\" \"w2\" \"w3\" \"w4\" \"w5\" \"w6\" \"w7\" \"w8\" \"w9\" \"w10\" \"w11\" \"w12\" "
                                      "\"w13\" \"w14\" \"w15\" \"w16\" \"w17\" \"w18\" \"w19\" \"w20");
}
} // namespace
