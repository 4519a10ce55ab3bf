#include "core/CommandLine.h"

#include <gtest/gtest.h>

namespace {
struct SplitCase {
    const char *text;
    int maxWords;
    QStringList words; // without the empty index 0
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsIntoWordsAfterAnEmptyFirstSlot)
{
    const SplitCase &c = GetParam();
    const QStringList result = SplitCommandLine(QString::fromUtf8(c.text), c.maxWords);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result.first(), QString());
    EXPECT_EQ(result.mid(1), c.words) << c.text;
}

QStringList twentyFiveWords()
{
    QStringList words;
    for (int i = 1; i <= 25; ++i)
        words << QString::number(i);
    return words;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitCommandLineTest,
    testing::Values(
        SplitCase{"", 20, {}},
        SplitCase{"   \t ", 20, {}},
        SplitCase{"one", 20, {"one"}},
        SplitCase{"  one\ttwo   three ", 20, {"one", "two", "three"}},
        // Quotes are ordinary characters: a quoted path with blanks splits, runs collapse.
        SplitCase{"\"/home/u/My  Page.html\"", 20, {"\"/home/u/My", "Page.html\""}},
        SplitCase{"a b c", 2, {"a", "b"}},
        SplitCase{"a b c", 0, {}},
        SplitCase{"1 2 3 4 5 6 7 8 9 10 11", 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

TEST(SplitCommandLine, DropsWordsBeyondTheMaximum)
{
    const QString text = twentyFiveWords().join(QLatin1Char(' '));
    EXPECT_EQ(SplitCommandLine(text, 20).mid(1), twentyFiveWords().mid(0, 20));
    EXPECT_EQ(SplitCommandLine(text).size(), 11); // ten words by default
}

TEST(CommandLine, RebuildsTheShellsQuotedText)
{
    EXPECT_EQ(QuotedArgumentText({}), QString());
    EXPECT_EQ(QuotedArgumentText({"/tmp/a b.html"}), QString("\"/tmp/a b.html\""));
    EXPECT_EQ(QuotedArgumentText({"x", "y"}), QString("\"x\" \"y\""));
}

TEST(CommandLine, JoinsWordsAfterTwoBlanks)
{
    EXPECT_EQ(JoinCommandLineWords({""}), QString());
    EXPECT_EQ(JoinCommandLineWords({"", "\"/a", "b\""}), QString("  \"/a b\""));
}

struct StartCase {
    const char *commandLineURL;
    const char *expected;
};

class StartAddressTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartAddressTest, FollowsTheQuoteRule)
{
    const StartCase &c = GetParam();
    EXPECT_EQ(StartAddress(QString::fromUtf8(c.commandLineURL), "http://maker/"),
              QString::fromUtf8(c.expected))
        << c.commandLineURL;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StartAddressTest,
    testing::Values(StartCase{"", "http://maker/"},
                    StartCase{"  http://bare.example/", "http://maker/"},
                    StartCase{"  \"/home/u/My Page.html\"", "/home/u/My Page.html"},
                    StartCase{"  \"/x.html\"   ", "/x.html"},
                    // A quote anywhere drops the first and last character, whatever they are.
                    StartCase{"  ab\"cd", "b\"c"},
                    StartCase{"  \"", ""},
                    StartCase{"\t\"/a\"", "\"/a"}));

TEST(CommandLine, EndToEndWithMoreThanTwentyWords)
{
    QStringList args;
    for (int i = 1; i <= 22; ++i)
        args << QStringLiteral("w%1").arg(i);
    const QString url = JoinCommandLineWords(SplitCommandLine(QuotedArgumentText(args), 20));
    // Twenty quoted words survive; the last character of what remains is still dropped.
    EXPECT_EQ(StartAddress(url, "m"), QString("w1\" \"w2\" \"w3\" \"w4\" \"w5\" \"w6\" \"w7\" \"w8\" "
                                              "\"w9\" \"w10\" \"w11\" \"w12\" \"w13\" \"w14\" \"w15\" "
                                              "\"w16\" \"w17\" \"w18\" \"w19\" \"w20"));
}
} // namespace
