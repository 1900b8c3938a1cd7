/*
 * Covers three independent helpers: mapping system language names to two-letter codes, shuffling a
 * list in place, and writing a log line. A test creates a world only where the helper reads a
 * service or writes to the log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/foundation/DebugLog.h"
#include "game/foundation/IListExtensions.h"
#include "engine/device/Device.h"
#include "game/foundation/LanguageHelper.h"
#include "tests/support/Harness.h"

using game::LanguageHelper;

TEST(LanguageHelperTest, SystemLanguageCodesAsListed) {
    struct Case {
        const char* language;
        const char* code;
    };
    // The table is fixed as it stands, including the older codes IW and IN for Hebrew and
    // Indonesian. Plain Chinese maps to ZH, but its two script variants fall back to EN, as
    // unknown and empty names do.
    for (Case c : {Case{"Hebrew", "IW"}, Case{"Belarusian", "BY"}, Case{"Indonesian", "IN"},
                   Case{"SerboCroatian", "SH"}, Case{"Serbo-Croatian", "SH"}, Case{"Japanese", "JA"},
                   Case{"Chinese", "ZH"}, Case{"ChineseSimplified", "EN"}, Case{"ChineseTraditional", "EN"},
                   Case{"Klingon", "EN"}, Case{"", "EN"}, Case{"Ukrainian", "UK"}})
        EXPECT_EQ(LanguageHelper::Get2LetterISOCodeFromSystemLanguage(c.language), c.code) << c.language;
}

TEST(LanguageHelperTest, WithoutArgumentsTheDeviceLanguageIsRead) {
    vtest::TestWorld tw;
    auto& device = tw->Service<engine::Device>();
    device.systemLanguage = "Hebrew";
    EXPECT_EQ(LanguageHelper::Get2LetterISOCodeFromSystemLanguage(), "IW");
    // Changing the device between two calls shows that the language is read at each call and not
    // remembered.
    device.systemLanguage = "ChineseSimplified";
    EXPECT_EQ(LanguageHelper::Get2LetterISOCodeFromSystemLanguage(), "EN");
}

TEST(IListExtensionsTest, ShuffleKeepsItemsAndSwapsTwoAboutHalfTheTime) {
    // The fixed seed makes every run draw the same sequence, so the statistical bounds below
    // cannot fail at random.
    engine::Random random(7);
    std::vector<int> empty, one{5};
    game::IListExtensions::Shuffle(empty, random);
    game::IListExtensions::Shuffle(one, random);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{5});

    // A fair shuffle swaps about 1000 of 2000 pairs with a standard deviation near 22, so the
    // limits of 850 and 1150 catch a biased one, such as a shuffle that always swaps.
    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<int> two{1, 2};
        game::IListExtensions::Shuffle(two, random);
        if (two[0] == 2) ++swapped;
    }
    EXPECT_GT(swapped, 850);
    EXPECT_LT(swapped, 1150);

    std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
    game::IListExtensions::Shuffle(many, random);
    // Sorting removes the random order, so the comparison fails only if an item was lost,
    // duplicated or changed.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DebugLogTest, WritesTheLineAsItIs) {
    vtest::TestWorld tw;
    game::DebugLog::Log("OfferWall: closed");
    EXPECT_TRUE(tw.Log().Has(engine::LogLevel::Info, "OfferWall: closed"));
}
