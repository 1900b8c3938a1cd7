// The menu's badges: the button badges on their 1.5 s check, the stand badges when the menu
// begins and after each return home, and the refreshes the weapon and gemstone code call.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/CharacterDataController.h"
#include "game/character/GemstoneDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/WeaponRows.h"

using namespace game;

namespace {

// The tests set the data controllers' fields by hand, then either call a check directly or step
// the simulated clock past the point where one runs, and read the result off the scene: a pulsing
// stand for the guns and the character, an active Alert object for the side buttons.
class MenuBadgeTest : public vtest::MenuFixture {
protected:
    // Counts exact matches over the whole log, which also holds lines from before the call, so a
    // caller takes the difference of two counts.
    int Lines(const std::string& text) {
        int n = 0;
        for (const auto& l : g.W().Log().Lines()) n += l.text == text;
        return n;
    }
    // One gun the player could unlock, and one frag box, free now or not.
    void GunState(bool boxFree, bool unlockable) {
        // Both lists are replaced, so boxes and guns loaded at set-up cannot light the badge in a
        // test's place.
        auto* guns = weapons::GunDataController::Instance();
        weapons::GunDataController::FragsBoxData box;
        box.TimeToFree = 3600;
        // Zero seconds left is what makes the box free; 600 of 3600 leaves it waiting.
        box.TimeRemainingToFreeOpen = boxFree ? 0 : 600;
        guns->listFragsBox = {box};
        auto gun = std::make_shared<weapons::GunDataController::GunData>();
        gun->ID = "Gun_01";
        gun->IsUnlocked = false;
        gun->Price = 5;
        // The price is 5 frags: 5 reach it and 4 fall one short.
        gun->Frags = unlockable ? 5 : 4;
        guns->listGunData = {gun};
    }
};

TEST_F(MenuBadgeTest, TheGunBadgeAsksItsConditionsInOrderAndStopsAtTheFirstThatHolds) {
    OpenMenu();
    auto use = g.Use();
    struct Case {
        bool boxFree, unlockable, on;
        int unlockAsked;
    } cases[] = {
        {true, true, true, 0},  // the free box decides; the unlock is never asked
        {false, true, true, 1},
        {false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boxFree << c.unlockable);
        GunState(c.boxFree, c.unlockable);
        int before = Lines("IsCanUnlockAnyGun");
        // The check both returns the badge's state and applies it to the stand, so the two have to
        // agree.
        EXPECT_EQ(Alerts()->CheckGun(), c.on);
        EXPECT_EQ(StandPulses("GunShowRoot"), c.on);
        // The table's count applies only to a lit badge, so the three rows expect 0, 1 and 0 new
        // lines.
        EXPECT_EQ(Lines("IsCanUnlockAnyGun") - before, c.on ? c.unlockAsked : 0);
    }
}

TEST_F(MenuBadgeTest, AnUnspentPointLightsTheCharacterStandAtTheBeginAndAfterEachReturnHome) {
    auto use = g.Use();
    // Set before the menu opens, because the check at its begin reads this value.
    character::CharacterDataController::Instance()->dataOnServer.Points = 1;
    OpenMenu();
    EXPECT_TRUE(StandPulses("CharacterShowRoot"));
    Menu()->HomeToCharacterPanel();
    EXPECT_FALSE(StandPulses("CharacterShowRoot")) << "a panel opening stops the stand badges";
    g.W().StepSeconds(1);
    Menu()->GoToHome();
    // The two waits bracket the arrival: 1.2 s after the press the stand is still dark, and at 1.4
    // s in all it pulses again.
    g.W().StepSeconds(1.2f);
    EXPECT_FALSE(StandPulses("CharacterShowRoot"));
    g.W().StepSeconds(0.2f);
    EXPECT_TRUE(StandPulses("CharacterShowRoot"));

    character::CharacterDataController::Instance()->dataOnServer.Points = 0;
    EXPECT_FALSE(Alerts()->CheckCharacter());
    EXPECT_FALSE(StandPulses("CharacterShowRoot"));
}

TEST_F(MenuBadgeTest, AFragBoxFreedWhileAPanelIsOpenLightsTheGunStandOnlyOnTheWayHome) {
    OpenMenu();
    auto use = g.Use();
    GunState(false, false);
    // Starts from a dark badge, so a later pulse can come only from the freed box.
    ASSERT_FALSE(Alerts()->CheckGun());
    Menu()->HomeToSecondWeaponPanel();
    g.W().StepSeconds(1.5f);
    GunState(true, false);
    weapons::WeaponSeams::S().gun.checkMenuBadge();  // what the frag box's timer calls
    EXPECT_FALSE(StandPulses("GunShowRoot"));
    Menu()->GoToHome();
    weapons::WeaponSeams::S().gun.checkMenuBadge();  // on the way home it still waits
    EXPECT_FALSE(StandPulses("GunShowRoot"));
    // The box is not touched again: the check made on arrival finds it free.
    g.W().StepSeconds(1.4f);
    EXPECT_TRUE(StandPulses("GunShowRoot"));

    // At home the refresh lights or clears it at once.
    GunState(false, false);
    weapons::WeaponSeams::S().gun.checkMenuBadge();
    EXPECT_FALSE(StandPulses("GunShowRoot"));
}

TEST_F(MenuBadgeTest, TheRankingBadgeFollowsTheClaimWithinACheck) {
    OpenMenu();
    auto use = g.Use();
    auto* ranking = liveops::RankingDataController::Instance();
    g.W().StepSeconds(0.5f);
    EXPECT_FALSE(Active("MenuCanvas/Left/RankingButton/Alert"));
    ranking->isCanGetRankingRewardsZombie = true;
    // A little longer than the 1.5 s between checks, so one falls inside wherever the interval
    // began.
    g.W().StepSeconds(1.6f);
    EXPECT_TRUE(Active("MenuCanvas/Left/RankingButton/Alert"));
    ranking->isCanGetRankingRewardsZombie = false;  // claimed
    g.W().StepSeconds(1.6f);
    EXPECT_FALSE(Active("MenuCanvas/Left/RankingButton/Alert"));

    // Without its controller the badges stand still: nothing checks any more.
    g.W()->DestroyImmediate(Alerts());
    ranking->isCanGetRankingRewardsPVP = true;
    g.W().StepSeconds(3);
    EXPECT_FALSE(Active("MenuCanvas/Left/RankingButton/Alert"));
}

TEST_F(MenuBadgeTest, TheGemstoneBadgeFollowsTheGemstoneRefreshAtHome) {
    OpenMenu();
    auto use = g.Use();
    auto* gems = character::GemstoneDataController::Instance();
    // The loaded records decide the state at opening, so it is compared with the conditions
    // themselves and not with a fixed value.
    EXPECT_EQ(Active("MenuCanvas/Right/GemstoneButton/Alert"),
              gems->IsCanOpenAnyGemstoneChest() || gems->IsCanUpgradeAnyGemstone());
    struct Case {
        bool chestFree, upgradable, on;
    } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chestFree << c.upgradable);
        // Every chest is set alike, so a leftover timer cannot decide the row.
        for (auto& chest : gems->listGemstoneChest) {
            chest.TimeToFree = 3600;
            chest.TimeRemainingToFreeOpen = c.chestFree ? 0 : 100;
        }
        // With no chests the loop above would set nothing and the first row would prove nothing.
        ASSERT_FALSE(gems->listGemstoneChest.empty());
        gems->listGemstoneNotSet.clear();
        if (c.upgradable) {
            character::GemstoneDataController::GemstoneData stack;
            stack.Quantity = 3;
            // A stack of 3 against a price of 3 just reaches the upgrade.
            stack.PriceForNextUpgrade = 3;
            gems->listGemstoneNotSet.push_back(stack);
        }
        character::GemstoneDataController::S().checkMenuBadge();
        EXPECT_EQ(Active("MenuCanvas/Right/GemstoneButton/Alert"), c.on);
    }
}

}  // namespace
