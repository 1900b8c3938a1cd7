/*
 * Pins the single text form of a server time by parsing and formatting it back, and the day
 * comparison by its edges at midnight.
 */
#include "game/backend/ServerTime.h"

#include <gtest/gtest.h>

namespace {

// A bad literal fails the test here, but a default time is still returned so the caller never
// dereferences an empty optional.
game::ServerDateTime At(const char* text) {
    auto t = game::ParseServerTime(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(game::ServerDateTime{});
}

TEST(ServerTimeTest, TheOneFixedFormReadsBackAndNothingElseDoes) {
    auto t = game::ParseServerTime("02/29/2028 23:59:07");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(game::FormatServerTime(*t), "02/29/2028 23:59:07");
    // Fractions are cut, not rounded: 7.999 seconds still prints as 07.
    EXPECT_EQ(game::FormatServerTime(*t + std::chrono::milliseconds(999)), "02/29/2028 23:59:07");
    EXPECT_EQ(game::FormatServerTime(At("01/01/2027 00:00:00")), "01/01/2027 00:00:00");
    // 02/29/2027 has the right shape but names no real day, since 2027 is not a leap year.
    for (const char* bad : {"", "2/29/2028 23:59:07", "02/29/2027 10:00:00", "13/01/2027 10:00:00",
                            "01/01/2027 24:00:00", "01/01/2027 10:60:00", "01/01/2027 10:00:00Z", "01-01-2027 10:00:00",
                            "01/01/2027T10:00:00", "aa/bb/cccc dd:ee:ff"})
        EXPECT_FALSE(game::ParseServerTime(bad).has_value()) << bad;
    EXPECT_TRUE(game::IsSameServerDay(At("03/14/2026 00:00:00"), At("03/14/2026 23:59:59")));
    EXPECT_FALSE(game::IsSameServerDay(At("03/14/2026 23:59:59"), At("03/15/2026 00:00:00")));
}

}  // namespace
