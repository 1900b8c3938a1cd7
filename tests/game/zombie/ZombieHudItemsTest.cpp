// The zombie level's item bar and power-up button as a player meets them: a pickup lights its
// button, a press uses the item and counts for the quests, energy pickups arm the power-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/SettingsInMatchDialog.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using engine::GameObject;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

constexpr const char* kBar = "UIZombieMatch/ZombieUIMatchController/ListItemInMatchRoot/";
constexpr const char* kQuietWave = R"([{"ListSequence":[{"Time":1000,"ZombieID":"Walker","Amount":1}]}])";

ZombieUIMatchController* Screen() { return ZombieUIMatchController::Instance(); }

// Loads the items and achievements before the level starts, because the tests read both tables
// through the helpers below.
struct ItemLevel : ZombieLevel {
    ItemLevel() : ZombieLevel(TestLevel(300, kQuietWave)) {
        auto use = Use();
        economy::ItemDataController::Instance()->GetAndSetData();
        Load([](auto ok, auto fail) { liveops::AchievementDataController::Instance()->GetAndSetData(ok, fail); });
        W().Step(2);
    }
    CharacterControllerInMatch* Own() { return Director()->characterController.Get(); }
    // Looks the button up by item ID, which is also its object's name, and gives nullptr when the
    // bar has no such child.
    ItemInMatchUI* Button(const std::string& id) {
        engine::Transform* t = Screen()->assignObjects.listItemInMatchRoot->GetTransform().Find(id);
        return t ? t->GetGameObject().GetComponent<ItemInMatchUI>() : nullptr;
    }
    // An item without data counts as none held.
    int Held(const std::string& id) {
        auto r = economy::ItemDataController::Instance()->GetItemDataByID(id);
        return r ? r->Quantity : 0;
    }
    // Progress of an achievement, or -1 when the list has no such ID, which keeps a missing entry
    // apart from one that stands at 0.
    int Achievement(const std::string& id) {
        for (const auto& e : liveops::AchievementDataController::Instance()->dataOnServer.ListAchievementItem)
            if (e.ID == id) return e.ProgressValue;
        return -1;
    }
    // A pickup dropped under the own fighter, stepped until it is taken.
    bool PickUp(const std::string& itemID) {
        GameObject* pickup = ItemShowInMatchController::SpawnItem(itemID, Own()->GetTransform().Position());
        if (!pickup) return false;
        // The pickup is destroyed when taken, so it is watched through a Ref, which then reads
        // null; the raw pointer would dangle.
        engine::Ref<GameObject> ref(pickup);
        return W().RunUntil([&] { return !ref.Get(); }, 60);
    }
};

}  // namespace

// Follows the health item from pickup to the last unit: held goes 0, 1, 2 with the pickups and 1,
// 0 with the presses, while the achievement rises by one for each unit used.
TEST(ZombieHudItems, AHealthPickupLightsItsButtonAndAPressHealsTakesTheUnitAndCountsForTheQuests) {
    ItemLevel z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    // Every match item but energy has a button bound to it; the level's start reset them, so
    // all are grey.
    std::vector<std::string> ids;
    for (engine::Transform* t : Screen()->assignObjects.listItemInMatchRoot->GetTransform().Children()) {
        ids.push_back(t->GetGameObject().Name());
        auto* b = t->GetGameObject().GetComponent<ItemInMatchUI>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->itemID, t->GetGameObject().Name());
        EXPECT_EQ(b->assignObjects.icon->SpriteName(), b->itemID + "_Icon");
        EXPECT_TRUE(b->isDisabled) << b->itemID;
    }
    // Compares the order as well as the names, so moving a button within the bar fails here.
    EXPECT_EQ(ids, (std::vector<std::string>{"Item_Health", "Item_Shield", "Item_Magnet", "Item_Bomb", "Item_Rocket"}));
    ItemInMatchUI* health = z.Button("Item_Health");
    // Later checks are relative to this value, so they don't depend on the progress the player
    // starts with.
    const int before = z.Achievement("Achievement_UsingItem_Health");
    ASSERT_GE(before, 0) << "the shipped achievements count health items";
    ASSERT_TRUE(z.PickUp("Item_Health"));
    EXPECT_FALSE(health->isDisabled) << "the pickup refreshed its button";
    EXPECT_EQ(health->quantity, 1);
    EXPECT_EQ(health->assignObjects.quantity->GetText(), "1");
    // A second pickup of another item keeps the first button and binds the new one.
    ASSERT_TRUE(z.PickUp("Item_Shield"));
    ASSERT_TRUE(z.PickUp("Item_Health"));
    // The same component must still be there: a refresh updates the existing button, and the
    // `health` pointer used further down relies on that.
    EXPECT_EQ(z.Button("Item_Health"), health);
    EXPECT_EQ(health->quantity, 2);
    ASSERT_NE(z.Button("Item_Shield"), nullptr);
    EXPECT_EQ(z.Button("Item_Shield")->quantity, 1);
    EXPECT_TRUE(z.Button("Item_Bomb")->isDisabled) << "the other buttons stay as they were";

    // Health is lowered first so that the heal has room to show.
    z.Own()->data->CurrentHealth = 10;
    ASSERT_TRUE(z.Press(std::string(kBar) + "Item_Health"));
    EXPECT_GT(z.Own()->data->CurrentHealth, 10);
    EXPECT_EQ(z.Held("Item_Health"), 1);
    EXPECT_EQ(z.Achievement("Achievement_UsingItem_Health"), before + 1);
    // Uses the last unit, which takes held from 1 to 0 and turns the button grey again.
    z.Press(std::string(kBar) + "Item_Health");
    EXPECT_EQ(z.Held("Item_Health"), 0);
    EXPECT_TRUE(z.Button("Item_Health")->isDisabled);
    EXPECT_EQ(z.Achievement("Achievement_UsingItem_Health"), before + 2);
    // A grey button does nothing.
    z.Own()->data->CurrentHealth = 10;
    z.Press(std::string(kBar) + "Item_Health");
    // Exact equality, because even a small heal would mean the grey button acted.
    EXPECT_FLOAT_EQ(z.Own()->data->CurrentHealth, 10);
    EXPECT_EQ(z.Achievement("Achievement_UsingItem_Health"), before + 2);
}

// Takes the button through its states: Alert while energy is short of the maximum, Highlight when
// full, in use after the press, and No-Animation with an empty bar once the power-up ends.
TEST(ZombieHudItems, EnergyPickupsArmThePowerUpButtonAPressPowersUpAndTheEndResetsIt) {
    ItemLevel z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    PowerUpButtonController* button = PowerUpButtonController::Instance();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetTransform().Parent(), &Screen()->GetTransform());
    CharacterControllerInMatch* own = z.Own();
    const int max = own->data->MaxEnergyToPowerUp;
    ASSERT_GT(max, 0);
    auto energy = economy::ItemDataController::Instance()->GetItemDataByID("Item_Energy");
    ASSERT_TRUE(energy);
    // The energy one pickup gives, read from the item's data so that the sums below follow the
    // table.
    const int step = int(energy->FirstParameter());
    ASSERT_GT(step, 0);

    // The first pickups fill the bar but leave the button off.
    own->data->CurrentEnergy = std::max(0, max - step - 1);
    ASSERT_TRUE(z.PickUp("Item_Energy"));
    EXPECT_EQ(own->data->CurrentEnergy, max - 1);
    EXPECT_EQ(button->animation, "Alert");
    EXPECT_FALSE(button->Pressable());
    EXPECT_NEAR(button->energyProgressBar->FillAmount(), float(max - 1) / float(max), 1e-5f);
    // Press succeeds here although the button isn't Pressable, so its result says nothing about
    // the power-up; the fighter's status has to be checked separately.
    ASSERT_TRUE(z.Press("UIZombieMatch/ZombieUIMatchController/PowerUpButton"));
    EXPECT_FALSE(own->status.UsingPowerUp) << "one below the maximum";

    // Energy stops at the maximum: in the example above, 99 + 10 gives 100, not 109.
    ASSERT_TRUE(z.PickUp("Item_Energy"));
    EXPECT_EQ(own->data->CurrentEnergy, max);
    EXPECT_EQ(button->animation, "Highlight");
    EXPECT_TRUE(button->Pressable());
    ASSERT_TRUE(z.Press("UIZombieMatch/ZombieUIMatchController/PowerUpButton"));
    EXPECT_TRUE(own->status.UsingPowerUp);
    EXPECT_TRUE(button->isUsingPowerUp);
    // A running power-up can't be started again, even though the button was pressable a moment
    // ago.
    EXPECT_FALSE(button->Pressable());

    const int seconds = character::CharacterDataController::Instance()->baseData.PowerUpTime;
    ASSERT_GT(seconds, 0);
    // Halfway through, the bar should be near 0.5; the tolerance of 0.1 absorbs the time between
    // the press and the steps.
    z.W().StepSeconds(float(seconds) / 2);
    EXPECT_NEAR(button->energyProgressBar->FillAmount(), 0.5f, 0.1f) << "the bar runs down";
    // The extra half second carries the clock past the end. For a PowerUpTime of 10, the steps are
    // 5 s and 5.5 s.
    z.W().StepSeconds(float(seconds) / 2 + 0.5f);
    EXPECT_FALSE(own->status.UsingPowerUp);
    EXPECT_FALSE(button->isUsingPowerUp) << "the end reset the button";
    EXPECT_EQ(button->animation, "No-Animation");
    EXPECT_FLOAT_EQ(button->energyProgressBar->FillAmount(), 0);
}

// Started with two fighters so that the number shown has to come from this level's setting; the
// name "Test" is the LevelName in TestLevel's table.
TEST(ZombieHudItems, TheSettingsButtonShowsTheLevelsNameAndItsNumberOfFighters) {
    ItemLevel z;
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    ASSERT_TRUE(z.Press("UIZombieMatch/ZombieUIMatchController/SettingButton"));
    z.W().StepSeconds(0.5f);
    auto* dialog = z.W()->FindObjectOfType<SettingsInMatchDialog>();
    ASSERT_NE(dialog, nullptr);
    const auto& a = dialog->assignObjects;
    // The dialog holds one information block for zombie levels and one for other matches, and just
    // the first may be visible here.
    EXPECT_TRUE(a.zombieMatchInfo.root->ActiveSelf());
    EXPECT_FALSE(a.matchInfo.root->ActiveSelf());
    EXPECT_EQ(a.zombieMatchInfo.map->GetText(), "Test");
    EXPECT_EQ(a.zombieMatchInfo.players->GetText(), "2");
}
