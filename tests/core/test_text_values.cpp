// The small readers of typed and stored text: leading numbers, stored numbers, file types,
// dotted addresses.
#include "core/downloads/FileTypeTable.h"
#include "core/settings/RefreshCountdown.h"
#include "core/text/LeadingNumber.h"
#include "core/settings/SettingsValues.h"
#include "core/settings/Twips.h"
#include "core/settings/modDefenitions.h"
#include "core/desktop/modIPUtilities.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {
TEST(LeadingNumber, ReadsTheNumberATypedAnswerStartsWith)
{
    // Reading stops at the first character that cannot continue the number: "1e" gives 1 because
    // no digits follow the exponent, and "3..4" gives 3.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"", 0}, {"abc", 0}, {"  12 seconds", 12}, {"\t-5", -5}, {"2.5", 2.5}, {".5x", 0.5}, {"1e3", 1000},
                 {"1e", 1}, {"+7", 7}, {"3..4", 3}, {"1e-400", 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
    // Too large a number becomes the largest double, not infinity.
    EXPECT_EQ(LeadingNumber("1e400"), std::numeric_limits<double>::max());
}

// There are three outcomes: a number of seconds, -1 for a number out of range, and nullopt when
// there is no number or it is zero.
TEST(CustomRefreshSeconds, TakesOneToAnHourRoundedHalfToEven)
{
    EXPECT_EQ(CustomRefreshSeconds("2.5"), 2);
    EXPECT_EQ(CustomRefreshSeconds("3.5"), 4);
    EXPECT_EQ(CustomRefreshSeconds("3600"), 3600);
    // 3600.4 would round to 3600 and is refused all the same, so the range is checked before
    // rounding.
    for (const char *refused : {"3600.4", "0.5", "-5", "1e400"})
        EXPECT_EQ(CustomRefreshSeconds(refused), -1) << refused;
    for (const char *nothing : {"", "soon", "0"})
        EXPECT_EQ(CustomRefreshSeconds(nothing), std::nullopt) << nothing;
}

TEST(StoredValues, IntegersStayInsideTheirType)
{
    EXPECT_EQ(ReadInt16("32767"), 32767);
    // One above the largest 16-bit value gives nothing; it does not wrap round to -32768.
    EXPECT_EQ(ReadInt16("32768"), std::nullopt);
    EXPECT_EQ(ReadInt16(" -2.5 "), -2);
    EXPECT_EQ(ReadInt32("inf"), std::nullopt);
    EXPECT_EQ(ReadInt32("0x10"), std::nullopt);
    EXPECT_EQ(FixedWidthFileType("ünï"), "ünï       ");
    EXPECT_EQ(FixedWidthFileType(".averyverylong"), ".averyvery");
}

TEST(FileTypes, MatchTheEndOfTheWholeAddressInAnyCase)
{
    // The file types are part of the global state, so types left by another test have to go first.
    ResetState();
    ReplaceAllFileTypes({".zip", ".EXE"});
    EXPECT_TRUE(MatchesFileType("http://127.0.0.1/a.ZIP"));
    EXPECT_TRUE(MatchesFileType("http://127.0.0.1/setup.exe"));
    // The query belongs to the address, which therefore ends in "?x=1" and not in ".zip".
    EXPECT_FALSE(MatchesFileType("http://127.0.0.1/a.zip?x=1"));
    ReplaceAllFileTypes({"   "}); // an all-blank type matches everything
    EXPECT_TRUE(MatchesFileType("anything"));
}

TEST(DottedToAddress, FourPartsOnlyWithTheLowEightBits)
{
    // The first part goes into the lowest byte: 127 is 0x7F at the low end and the final 1 is 0x01
    // at the top.
    EXPECT_EQ(DottedToAddress("127.0.0.1"), 0x0100007Fu);
    // 300 keeps only its low eight bits: 300 - 256 = 44, which is 0x2C.
    EXPECT_EQ(DottedToAddress("300.0.0.1"), 0x0100002Cu);
    for (const char *name : {"a.b", "1.2.3", "1.2.3.4.5", ""})
        EXPECT_EQ(DottedToAddress(name), 0u) << name;
    // With four parts the count is right, so each is converted, and text that is no number throws
    // instead of giving 0.
    EXPECT_THROW(DottedToAddress("a.b.c.d"), std::invalid_argument);
}

TEST(PingHost, ASizeOfZeroBecomesTenAndAnUnknownHostFails)
{
    std::string roundTrip;
    bool matched = false;
    int32_t size = 0;
    // Takes the place of the real echo, so the test needs no network; this one returns the data
    // unchanged.
    EchoTransport = [](uint32_t, const std::string &data, int) {
        EchoReply reply;
        reply.replies = 1;
        reply.data = data;
        return reply;
    };
    EXPECT_EQ(PingHost("127.0.0.1", roundTrip, matched, size, 200), 0);
    EXPECT_EQ(size, 10);
    EXPECT_TRUE(matched);
    EchoTransport = [](uint32_t, const std::string &data, int) {
        EchoReply reply;
        reply.replies = 1;
        reply.data = data.substr(1); // a reply whose data differs
        return reply;
    };
    matched = false;
    // The result is still 0 because a reply came; differing data shows only in matched.
    EXPECT_EQ(PingHost("127.0.0.1", roundTrip, matched, size, 200), 0);
    EXPECT_FALSE(matched);
    // The transport is global, so the real one has to be put back.
    EchoTransport = SystemEcho;
}
} // namespace

namespace {
TEST(RefreshCountdown, RefreshesOncePerPeriodStartingOnePeriodAfterTheChoice)
{
    RefreshCountdown twoMinutes;
    // The first argument is the length of a tick in milliseconds, the second the number of ticks
    // per refresh, so ticks 3 and 6 refresh.
    twoMinutes.choose(60000, 3); // three one-minute ticks, not two
    std::vector<bool> refreshes;
    for (int i = 0; i < 7; ++i)
        refreshes.push_back(twoMinutes.tick());
    EXPECT_EQ(refreshes, (std::vector<bool>{false, false, true, false, false, true, false}));
    RefreshCountdown custom = RefreshCountdown::custom(2);
    EXPECT_EQ(custom.tickMs(), 1000);
    EXPECT_FALSE(custom.tick());
    EXPECT_TRUE(custom.tick());
}
} // namespace

TEST(PositionBoxes, ShowPixelsAndTakeTypedPixelsBackAsWholeTwips)
{
    SetDotsPerInch(96); // 15 twips per pixel
    EXPECT_EQ(PixelsText(1500), "100");
    // 1508 / 15 is 100.5333..., shown with six significant digits.
    EXPECT_EQ(PixelsText(1508), "100.533");
    EXPECT_EQ(PixelsText(-30), "-2");
    // Pixels times 15 are rounded half to even: 100.5 gives 1507.5 and so 1508, 100.3 gives 1504.5
    // and so 1504. 2185 would give 32775, past the 16-bit limit of 32767. The whole text must be a
    // number, so "12px" is refused.
    const struct {
        const char *typed;
        std::optional<int16_t> twips;
    } cases[] = {{"100", 1500}, {"100.5", 1508}, {" 100.5 ", 1508}, {"100.3", 1504}, {"-2", -30}, {"2184.4", 32766},
                 {"2185", std::nullopt}, {"", std::nullopt}, {"x", std::nullopt}, {"12px", std::nullopt},
                 {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e9", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(TwipsFromPixelsText(c.typed), c.twips) << c.typed;
}
