/*
 * Checks how a typed refresh period is read and how ticks are counted up to each refresh. The
 * tests call tick() themselves, so no timer runs and nothing waits. Reading the number and
 * counting the ticks are tested apart from each other.
 */
#include "browser/RefreshCountdown.h"
#include "core/LeadingNumber.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
struct Answer {
    const char *text;
    std::optional<int> seconds; // nothing: no change; -1: refused with the message
};

class CustomPeriodTest : public testing::TestWithParam<Answer> {};

TEST_P(CustomPeriodTest, ReadsTheLeadingNumber)
{
    EXPECT_EQ(CustomRefreshSeconds(GetParam().text), GetParam().seconds) << GetParam().text;
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range of 1 to 3600 is applied
// before rounding, so 3600.4 is refused although it would round to 3600. Zero means no change,
// while a negative number is refused.
INSTANTIATE_TEST_SUITE_P(Answers, CustomPeriodTest,
                         testing::Values(Answer{"2.5", 2}, Answer{"3.5", 4}, Answer{"3600", 3600}, Answer{"  12 seconds", 12},
                                         Answer{"1", 1}, Answer{"3600.4", -1}, Answer{"0.5", -1}, Answer{"-5", -1},
                                         Answer{"", std::nullopt}, Answer{"ten", std::nullopt}, Answer{"0", std::nullopt},
                                         Answer{"1e3", 1000}, Answer{"1e400", -1}, Answer{"-1e400", -1},
                                         Answer{"1e-400", std::nullopt}));

// Ticks until the first refresh, over a run of `ticks` ticks.
std::vector<int> refreshTicks(RefreshCountdown countdown, int ticks)
{
    // The countdown came in by value, so ticking it here leaves the caller's copy as it was.
    std::vector<int> at;
    for (int i = 1; i <= ticks; ++i)
        if (countdown.tick())
            at.push_back(i);
    return at;
}

TEST(RefreshCountdown, PeriodsRefreshOncePerPeriod)
{
    RefreshCountdown fiveSeconds;
    // With one tick per refresh, every tick is due.
    fiveSeconds.choose(5000, 1);
    EXPECT_EQ(refreshTicks(fiveSeconds, 3), (std::vector<int>{1, 2, 3}));

    RefreshCountdown twoMinutes; // three one-minute ticks
    twoMinutes.choose(60000, 3);
    EXPECT_EQ(twoMinutes.tickMs(), 60000);
    EXPECT_EQ(refreshTicks(twoMinutes, 9), (std::vector<int>{3, 6, 9}));

    // A custom period is counted in one-second ticks, so seven seconds take seven of them.
    const RefreshCountdown custom = RefreshCountdown::custom(7);
    EXPECT_EQ(custom.tickMs(), 1000);
    EXPECT_EQ(refreshTicks(custom, 14), (std::vector<int>{7, 14}));
}

TEST(LeadingNumber, ReadsLikeTheOldInputBoxes)
{
    EXPECT_EQ(LeadingNumber("  42abc"), 42);
    EXPECT_EQ(LeadingNumber("-3.5x"), -3.5);
    EXPECT_EQ(LeadingNumber("x42"), 0);
    EXPECT_EQ(LeadingNumber("."), 0);
    // Too big for a double is still a number, and out of every range; too small is 0.
    EXPECT_EQ(LeadingNumber("1e999"), std::numeric_limits<double>::max());
    EXPECT_EQ(LeadingNumber("-1e400x"), -std::numeric_limits<double>::max());
    EXPECT_EQ(LeadingNumber("1e-400"), 0);
}
} // namespace
