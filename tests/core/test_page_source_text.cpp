// The page-source editor's text work that needs no window: which spans of markup are tags
// to colour, and RTF files written and read back with their text and colours.
#include "core/text/Rtf.h"
#include "core/text/TagScanner.h"

#include <chrono>
#include <glib.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>

namespace {
std::string plain(const std::vector<TextRun> &runs)
{
    std::string text;
    for (const TextRun &run : runs)
        text += run.text;
    return text;
}

// The colour of the character at a byte offset of the runs' text (-1: the editor's own).
long colourAt(const std::vector<TextRun> &runs, size_t offset)
{
    for (const TextRun &run : runs) {
        if (offset < run.text.size())
            return run.coloured ? long(run.colour) : -1;
        offset -= run.text.size();
    }
    return -2;
}
}

TEST(TagScanner, ColoursTheTags)
{
    const struct {
        const char *name;
        std::string text;
        std::vector<TagSpan> spans;
    } cases[] = {
        {"bold", "<b>word</b>", {{0, 3}, {7, 4}}},
        {"script keeps its colour", "<script>if (a<b) x();</script><i>y</i>", {{30, 3}, {34, 4}}},
        {"lower-case and longer script names count", "<scripts>x/script><b>", {{18, 3}}},
        {"script names in any case", "<ScRiPt>a</sCrIpT><b>", {{18, 3}}},
        {"gt inside text", "<p>a > b</p>", {{0, 3}, {8, 4}}},
        {"unfinished tag ends the pass", "<p>word <unfinished", {{0, 3}}},
        {"script without its end", "<b>x</b><SCRIPT>never ends <i>", {{0, 3}, {4, 4}}},
        {"empty", "", {}},
        {"no tags", "plain text", {}},
        // The ">" before the tag is found first: nothing is coloured for it, then the tag is.
        {"stray gt before a tag", "a > b <p>", {{6, 3}}},
        {"tag over several lines", "<a\nhref=x\n>t", {{0, 11}}},
        {"comment with gt inside", "<!-- a > b -->", {{0, 8}}},
        {"text ends right after a tag", "x<br>", {{1, 4}}},
        {"bytes of other letters are counted as bytes", "\xC3\xA9<b>\xE2\x9C\x93</b>", {{2, 3}, {8, 4}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagSpans(c.text), c.spans) << c.name;
}

// Texts built to make a naive scan go back over the same stretch again and again. These end
// at once when the work grows with the text and would run for minutes with its square.
TEST(TagScanner, WorkGrowsWithTheTextNotItsSquare)
{
    std::string strays(200000, '>');
    strays += "<b>";
    const std::vector<TagSpan> spans = TagSpans(strays);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].start, 200000u);
    std::string scripts;
    for (int i = 0; i < 100000; ++i)
        scripts += "/script>";
    scripts += "<script>";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(TagSpans(scripts).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(TagScanner, CharacterCounterTurnsBytesIntoCharacters)
{
    const std::string text = "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80z"; // a é ✓ 😀 z
    CharacterCounter count(text);
    EXPECT_EQ(count.at(0), 0u);
    EXPECT_EQ(count.at(1), 1u);
    EXPECT_EQ(count.at(3), 2u);
    EXPECT_EQ(count.at(10), 4u);
    EXPECT_EQ(count.at(11), 5u);
    EXPECT_EQ(count.at(3), 2u); // backwards too
}

TEST(TagScanner, LongLinesAreBrokenInPiecesWhereNoBreakStands)
{
    // Lines over 10 characters in pieces of 4, counted in characters (é is two bytes), the
    // last piece over 1 long; breaks that stand end a stretch as a line break does.
    const std::string e = "\xC3\xA9";
    const struct {
        std::string text;
        std::vector<int> kept, expected;
    } cases[] = {
        {"short\nlines", {}, {}},
        {std::string(10, 'a'), {}, {}},                                      // not over the limit
        {std::string(11, 'a'), {}, {4, 8}},
        {std::string(14, 'a'), {}, {4, 8, 12}},
        {std::string(13, 'a'), {}, {4, 8}},                                  // last piece over a quarter
        {std::string(12, 'a'), {}, {4, 8}},                                  // no empty last piece
        {"ab\n" + std::string(11, 'x') + "\nc", {}, {7, 11}},                // from its line's start
        {e + e + e + std::string(9, 'a'), {}, {4, 8}},                       // characters, not bytes
        {std::string(11, 'a'), {4, 8}, {}},                                  // broken already
        {std::string(30, 'a'), {3}, {7, 11, 15, 19, 23, 27}},                // after a standing break
        {std::string(24, 'a'), {20}, {4, 8, 12, 16}},                        // before one
        {std::string(11, 'a') + "\n" + std::string(11, 'b'), {2, 17}, {}},  // each stretch short
    };
    for (const auto &c : cases)
        EXPECT_EQ(LongLineBreaks(c.text, c.kept, 10, 4), c.expected) << c.text;
    // Where they stand in bytes, for a text that goes in by bytes.
    std::vector<size_t> bytes;
    EXPECT_EQ(LongLineBreaks("ab\n" + e + e + e + std::string(9, 'a'), {}, 10, 4, &bytes), (std::vector<int>{7, 11}));
    EXPECT_EQ(bytes, (std::vector<size_t>{10, 14}));
}

TEST(Rtf, RoundTripKeepsTextAndColours)
{
    const std::vector<TextRun> runs = {
        {"<b>", true, 0xFF0000},
        {"<html>{braces} back\\slash\ttab \xC3\xA9 \xE2\x9C\x93 \xC3\xBF \xF0\x9F\x98\x80 \xE2\x80\xA8", true, 0x0000FF},
        {"\nsecond line\x01\x0c\x1f", false, 0},
    };
    const std::string rtf = WriteRtf(runs);
    ASSERT_TRUE(LooksLikeRtf(rtf));
    EXPECT_NE(rtf.find("\\colortbl"), std::string::npos);
    const std::vector<TextRun> back = ReadRtf(rtf);
    // U+2028 is written as a line break, which reads back as one.
    std::string expected = plain(runs);
    expected.replace(expected.find("\xE2\x80\xA8"), 3, "\n");
    EXPECT_EQ(plain(back), expected);
    EXPECT_EQ(colourAt(back, 0), 0xFF0000);
    EXPECT_EQ(colourAt(back, 4), 0x0000FF);
    EXPECT_EQ(colourAt(back, plain(back).find("second")), -1);
}

TEST(Rtf, ReadsRtfOfOtherProgramsAsTextWithColours)
{
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                            "{\\colortbl ;\\red0\\green128\\blue0;}{\\*\\generator Writer;}{\\info{\\title T}}"
                            "\\pard\\f0\\fs24 Hello {\\cf1 green} caf\\'e9\\par \\u8364? euro\\tab end}";
    const std::vector<TextRun> runs = ReadRtf(rtf);
    EXPECT_EQ(plain(runs), "Hello green caf\xC3\xA9\n\xE2\x82\xAC euro\tend");
    EXPECT_EQ(colourAt(runs, 6), 0x008000);
    EXPECT_EQ(colourAt(runs, 12), -1); // the group's colour ended with it
}

TEST(Rtf, HyperlinksKeepTheirShownTextAndColour)
{
    const std::string rtf = "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}see "
                            "{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt {\\cf1 the site}}} now}";
    const std::vector<TextRun> runs = ReadRtf(rtf);
    EXPECT_EQ(plain(runs), "see the site now");
    EXPECT_EQ(colourAt(runs, 4), 0x0000FF);
}

TEST(Rtf, DamagedRtfNeverCrashesOrHangs)
{
    const std::string broken[] = {"{\\rtf1", "{\\rtf1 \\'", "{\\rtf1 \\'zz \\u", "{\\rtf1 }}}}}} text",
                                  std::string(5000, '{') + "deep" + std::string(10, '}'),
                                  "{\\rtf1{\\colortbl;\\red999\\green-5;}\\cf77 x}", "{\\rtf1 \\u-4000000000? x}",
                                  "{\\rtf1 \\u55357? x}", "{\\rtf1 \\u56832?\\u55357? x}", "{\\rtf1\\ansicpg99999 \\'e9 x}",
                                  "{\\rtf1 \\'ff\\'fe x}", "{\\rtf1 a\\'00b}", std::string("{\\rtf1 a\0b}", 11),
                                  "{\\rtf1\\ansicpg1252 a\\'00b}"};
    for (const std::string &rtf : broken) {
        const std::string text = plain(ReadRtf(rtf));
        EXPECT_TRUE(g_utf8_validate(text.data(), gssize(text.size()), nullptr)) << rtf.substr(0, 40);
    }
    EXPECT_EQ(plain(ReadRtf("{\\rtf1 \\u55357? x}")), "\xEF\xBF\xBD x"); // a lone half is U+FFFD
    // A NUL, which no text view holds, is U+FFFD too: the text around it still opens.
    EXPECT_EQ(plain(ReadRtf(std::string("{\\rtf1 a\0b\\'00c}", 16))), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        std::string rtf = "{\\rtf1 ";
        static const char alphabet[] = "{}\\'abcdefuc0123456789- ;\n*";
        for (int i = 0; i < 300; ++i)
            rtf += random() % 4 ? alphabet[random() % (sizeof alphabet - 1)] : char(random() % 256);
        const std::string text = plain(ReadRtf(rtf));
        ASSERT_TRUE(g_utf8_validate(text.data(), gssize(text.size()), nullptr));
    }
}

// Each of these took from 45 s to several minutes, or 660 MB, when text went into the
// editor piece by piece. The test's time-out (ctest) is what catches a relapse.
TEST(Rtf, LargeFilesReadInOnePass)
{
    const struct {
        std::string repeated;
        int times;
        std::string expected;
    } cases[] = {
        {"\\u8364?", 80000, "\xE2\x82\xAC"},
        {"\\cf1 a\\cf2 b", 40000, "ab"},
        {"\\par ", 2 * 1024 * 1024 / 5, "\n"},
    };
    for (const auto &c : cases) {
        std::string rtf = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
        for (int i = 0; i < c.times; ++i)
            rtf += c.repeated;
        rtf += "}";
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const std::string text = plain(ReadRtf(rtf));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_EQ(text.size(), c.expected.size() * c.times);
        EXPECT_EQ(text.substr(text.size() - c.expected.size()), c.expected);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 400 * 1024) << "peak memory grew, in KB";
    }
    // Writing is linear too: 2 MB of text in 200,000 runs of two colours.
    std::vector<TextRun> runs;
    for (int i = 0; i < 200000; ++i)
        runs.push_back({"0123456789", true, i % 2 ? 0xFF0000u : 0x0000FFu});
    const std::string rtf = WriteRtf(runs);
    EXPECT_EQ(plain(ReadRtf(rtf)).size(), 2000000u);
}
