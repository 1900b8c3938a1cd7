// The bots' records: a scripted draw gives the level (1 plus the offset), stats scaled from the
// player's by the offset, the gun and melee windows around the player's best weapons, and the country.
#include <deque>
#include <fstream>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/backend/GeoDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "support/GameFixture.h"

namespace {

using game::character::CharacterDataController;

// Makes the random draws predictable: values are taken from script in order, while the bounds
// asked for are collected in draws. A test can then check both the bot that results and the ranges
// used.
class CharacterBots : public ::testing::Test {
protected:
    CharacterBots() : use(g.Use()) {
        c = CharacterDataController::Instance();
        // Mixes line endings and a blank line on purpose. Three names should remain, which makes
        // the name draw run from 0 to 2.
        g.tw.W().GetResources().RegisterText("Names", "Ann\r\nBo\n\nCy\n");
        auto& skins = game::character::CharacterSkinDataController::Instance()->baseData.listCharacterSkin;
        // Three skins make the skin draw 0 to 2. Only the last one gets an ID, for the test that
        // draws it.
        skins.resize(3);
        skins[2].ID = "CharacterSkin_03";
        auto& geo = *game::GeoDataController::Instance();
        geo.countries.ListCountry = {{"Viet Nam", "VN"}, {"France", "FR"}};
        CharacterDataController::S().drawInclusive = [this](int min, int max) {
            // Recorded before the script is consulted, so the bounds are known even for a draw
            // that nobody scripted.
            draws.push_back({min, max});
            EXPECT_FALSE(script.empty()) << "an unscripted draw " << min << ".." << max;
            // The failure has been noted by now; returning the lower bound avoids reading an empty
            // queue and lets the bot be finished.
            if (script.empty()) return min;
            int v = script.front();
            script.pop_front();
            EXPECT_GE(v, min);
            EXPECT_LE(v, max);
            return v;
        };
        // A player of level 12 with 200 health, 7 move speed, 200 armor and 10 dodge.
        c->dataOnServer.Level = 12;
        c->SetData(true);
        // Set after SetData so that the value is 10 whatever the rebuild made of it.
        c->currentCharacterDataInMatch.Dodge = 10;
    }
    // The rows stay without IDs, as only their number matters here: a bot's gun ID is formed from
    // the number drawn.
    void Guns(int count) {
        auto* guns = game::weapons::GunDataController::Instance();
        guns->baseData.listGun.resize(size_t(count));
    }

    // The order matters: use is initialised from g, so the world must be declared first, and it
    // then also outlives the scope.
    vtest::GameWorld g;
    engine::World::Scope use;
    CharacterDataController* c = nullptr;
    std::deque<int> script;
    std::vector<std::pair<int, int>> draws;
};

TEST_F(CharacterBots, ADrawInItsOrderWithTheStatsScaledByTheOffset) {
    Guns(12);
    c->currentCharacterData.CountryCode = "DE";
    // ID, name, offset, rank, skin, gun, melee kind, melee number, country roll.
    script = {4242, 1, -5, 7, 2, 3, 2, 2, 4};
    auto bot = c->GetCharacterDataForAI();
    EXPECT_TRUE(script.empty());
    // The offset's upper bound is 9 although the levels are given as a half-open range. Gun and
    // melee numbers count from 1, while names and skins are indexed from 0.
    const std::vector<std::pair<int, int>> expected = {{100, 99998}, {0, 2}, {-5, 9}, {1, 9}, {0, 2},
                                                       {1, 5},       {1, 2}, {1, 3},  {0, 10}};
    EXPECT_EQ(draws, expected) << "inclusive bounds; blank names dropped, CR stripped";
    EXPECT_EQ(bot.ID, "4242");
    EXPECT_EQ(bot.Name, "Bo");
    EXPECT_EQ(bot.Level, 1) << "1 - 5, raised to 1; the player's level 12 plays no part";
    // An offset step is worth 5 percent, so -5 gives 1 - 0.25 = 0.75, and 200 health becomes 150.
    // The same factor turns 10 dodge into 7.5 and a speed of 7 into 5.25.
    EXPECT_EQ(bot.MaxHealth, 150.0f) << "75 %";
    EXPECT_EQ(bot.CurrentHealth, 150.0f);
    EXPECT_EQ(bot.Armor, 150.0f);
    EXPECT_EQ(bot.Dodge, 7.5f);
    EXPECT_FLOAT_EQ(bot.MoveSpeed, 5.25f);
    EXPECT_EQ(bot.AchievementRank, 7);
    EXPECT_EQ(bot.CharacterSkinID, "CharacterSkin_03");
    EXPECT_EQ(bot.EquippedGunID, "Gun_03");
    // Kind 2 is the axe and number 2 follows it, giving Axe_02. In the second bot below, kind 1
    // and number 1 give Sword_01.
    EXPECT_EQ(bot.EquippedSecondWeaponID, "Axe_02");
    EXPECT_EQ(bot.CountryCode, "DE") << "a roll of 4 keeps the player's country";
    EXPECT_EQ(bot.DefaultWeapon, CharacterDataController::WeaponTypes::Gun);
    ASSERT_TRUE(bot.ItemsHaving);
    EXPECT_TRUE(bot.ItemsHaving->empty());
    EXPECT_FALSE(bot.BuffItemsUsing);
    EXPECT_EQ(bot.Team, 1);

    // The top offset: 145 %; a roll above 4 draws a country from the list.
    draws.clear();
    // One value longer than the first script: the country roll of 5 calls for another draw, and
    // its 1 picks the second country, FR.
    script = {100, 0, 9, 1, 0, 1, 1, 1, 5, 1};
    bot = c->GetCharacterDataForAI();
    EXPECT_EQ(bot.Level, 10);
    // 200 * (1 + 9 * 0.05) = 290.
    EXPECT_EQ(bot.MaxHealth, 290.0f);
    EXPECT_FLOAT_EQ(bot.Dodge, 14.5f);
    EXPECT_EQ(bot.Name, "Ann");
    EXPECT_EQ(bot.EquippedSecondWeaponID, "Sword_01");
    EXPECT_EQ(bot.CountryCode, "FR");
    EXPECT_EQ(draws.back(), std::make_pair(0, 1));
}

TEST_F(CharacterBots, BotLevelsAreOnePlusTheOffsetWhateverThePlayersLevel) {
    Guns(12);
    // With the shipped tuning table.
    std::ifstream file(engine::DefaultContentDir() + "/titledata/CharacterBaseData.json");
    const auto shipped = nlohmann::json::parse(file)["AIBaseData"]["LevelDiff"].get<std::vector<int>>();
    ASSERT_EQ(shipped.size(), 2u);
    c->baseData.AIBaseData.LevelDiff = shipped;
    const int low = shipped[0], high = shipped[1];
    for (int playerLevel : {1, 25}) {
        c->dataOnServer.Level = playerLevel;
        c->SetData(true);
        // Stops before high because the table's upper value is exclusive, which is also why the
        // draw is expected to end at high - 1.
        for (int d = low; d < high; ++d) {
            SCOPED_TRACE(testing::Message() << "player level " << playerLevel << ", offset " << d);
            draws.clear();
            // Long enough for the level 1 player, whose gun is drawn a second time. The level 25
            // player skips that draw and leaves one value over, which is why the script is cleared
            // at the end of the round.
            script = {100, 0, d, 1, 0, 1, 1, 1, 1, 1, 0};
            const auto bot = c->GetCharacterDataForAI();
            EXPECT_EQ(draws[2], std::make_pair(low, high - 1));
            // Negative offsets would fall below level 1 and are raised to it: -5 gives max(1, -4)
            // = 1.
            EXPECT_EQ(bot.Level, std::max(1, 1 + d));
            EXPECT_GE(bot.Level, 1);
            EXPECT_LE(bot.Level, 10);
            script.clear();
        }
    }
}

TEST_F(CharacterBots, TheGunWindowFollowsTheCatalogueAndALevelOnePlayerMeetsTheFirstGuns) {
    // No gun owned: low 1, high 5 capped by the catalogue.
    for (auto [count, high] : {std::pair{12, 5}, std::pair{3, 3}}) {
        SCOPED_TRACE(count);
        Guns(count);
        draws.clear();
        script = {100, 0, 0, 1, 0, 1, 1, 1, 0, 0};
        c->GetCharacterDataForAI();
        // Index 5 is the gun draw, after ID, name, offset, rank and skin. Twelve guns leave the
        // bound at 5, and three guns pull it down to 3.
        EXPECT_EQ(draws[5], std::make_pair(1, high));
    }
    // A level-1 player: the gun is redrawn among the first three.
    c->dataOnServer.Level = 1;
    c->SetData(true);
    Guns(12);
    draws.clear();
    // The gun is first drawn as 4 and then redrawn as 2, so Gun_02 shows that the second draw
    // counts. The redraw pushes the melee values one place back.
    script = {100, 0, 3, 1, 0, 4, 2, 1, 1, 2, 0};
    auto bot = c->GetCharacterDataForAI();
    EXPECT_EQ(bot.EquippedGunID, "Gun_02");
    EXPECT_EQ(draws[6], std::make_pair(1, 3));
    EXPECT_EQ(bot.Level, 4);
    EXPECT_EQ(bot.CountryCode, "VN") << "an empty player country draws from the list";
}

}  // namespace

namespace {

TEST_F(CharacterBots, TheMeleeWindowNeverNamesANumberTheCatalogueLacks) {
    Guns(12);
    auto* melee = game::weapons::SecondWeaponDataController::Instance();
    // Two swords and one axe, so the bound has to count the weapons of the drawn kind, not the
    // whole list of three.
    melee->baseData.listSecondWeapon.resize(3);
    melee->baseData.listSecondWeapon[0].ID = "Sword_01";
    melee->baseData.listSecondWeapon[1].ID = "Sword_02";
    melee->baseData.listSecondWeapon[2].ID = "Axe_01";
    c->baseData.AIBaseData.SecondWeaponIndex = {4, 4};  // 4 to 6 before the catalogue's bound
    script = {100, 0, 0, 1, 0, 1, 1, 2, 0, 0};
    auto bot = c->GetCharacterDataForAI();
    // Index 7 is the melee number. A window of 4 to 6 lies entirely above the two swords, so both
    // ends are pulled down to 2.
    EXPECT_EQ(draws[7], std::make_pair(2, 2));
    EXPECT_EQ(bot.EquippedSecondWeaponID, "Sword_02");
}

}  // namespace
