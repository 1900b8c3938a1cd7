// Pickups on the map and the homing rocket.
#include <cmath>

#include "Weapons.h"
#include "engine/physics/Physics.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/UIMatchController.h"
#include "game/economy/ItemDataController.h"

using namespace game;
using engine::Vec3;

namespace fightertest {
namespace {

// The base setup leaves the own fighter at (0, 0, -14), so a pickup spawned at that point is one
// it collects without moving.
class PickupsInMatch : public WeaponsInMatch {
protected:
    void SetUp() override {
        WeaponsInMatch::SetUp();
        // A fatal failure in the base setup returns from that function alone. Without this check
        // the lines below would go on to use an own fighter that may not be there.
        if (HasFatalFailure()) return;
        // The match items' catalogue, and the player's items rebuilt from it (the own fighter's
        // match items are that very list).
        auto* items = economy::ItemDataController::Instance();
        // The fraction in 12.9 is deliberate test data: a pickup worth 12 shows truncation, where
        // rounding would give 13.
        for (auto [id, value] :
             {std::pair{"Item_Energy", 12.9f}, std::pair{"Item_Rocket", 35.0f}, std::pair{"Item_Bomb", 50.0f}}) {
            economy::ItemDataController::ItemBaseData row;
            row.ID = id;
            row.Parameters = std::make_shared<std::vector<float>>(std::vector<float>{value});
            items->baseData.listItem.push_back(row);
        }
        // Has to run after the rows are added, because the player's list is built from them.
        items->SetData();
        // Compares the two pointers, not the contents. The tests below read a pickup through
        // either side, so two equal but separate lists would not do.
        ASSERT_EQ(items->listItem, own->data->ItemsHaving);
    }
    // Gives 0 both when the fighter has no list and when the list lacks the item, so a result of 0
    // does not tell these apart.
    int Held(const CharacterControllerInMatch& f, const std::string& id) {
        if (!f.data->ItemsHaving) return 0;
        for (auto& i : *f.data->ItemsHaving)
            if (i->ID == id) return i->Quantity;
        return 0;
    }
};

TEST_F(PickupsInMatch, ABotsPickupGoesToItsRecordAloneTheOwnPlayersAlsoToTheStoredItems) {
    auto* items = economy::ItemDataController::Instance();
    auto* bot = Bot(own->data->Team + 1, "Bot");
    // Five units from the own fighter, so that the bot alone touches the first bomb.
    Place(*bot, {5, 0, -14});
    ASSERT_NE(ItemShowInMatchController::SpawnItem("Item_Bomb", {5, 0, -14}), nullptr);
    tw.Step(3);
    EXPECT_EQ(Held(*bot, "Item_Bomb"), 1);
    EXPECT_EQ(items->GetItemDataByID("Item_Bomb")->Quantity, 0) << "the player's items are untouched";
    // The pickup must be gone once taken; a leftover one could be collected again and spoil the
    // counts that follow.
    EXPECT_TRUE(tw->FindObjectsOfType<ItemShowInMatchController>().empty());

    ItemShowInMatchController::SpawnItem("Item_Bomb", {0, 0, -14});
    tw.Step(3);
    // The own record and the stored items both read 1 after a single pickup. Since they share one
    // list, adding to each in turn would show up here as 2.
    EXPECT_EQ(Held(*own, "Item_Bomb"), 1);
    ASSERT_NE(items->GetItemDataByID("Item_Bomb"), nullptr);
    EXPECT_EQ(items->GetItemDataByID("Item_Bomb")->Quantity, 1);

    // Names that name no pickup make none.
    EXPECT_EQ(ItemShowInMatchController::SpawnItem("../Item_Bomb", {0, 0, -14}), nullptr);
}

TEST_F(PickupsInMatch, EnergyFillsUpToTheMaximumTruncatedAndSaysWhenFull) {
    own->data->MaxEnergyToPowerUp = 100;
    struct Case {
        int from, to;
        bool poweredUp;
    };
    // Each case is one 12.9 pickup: 0 becomes 12, 90 stops at the cap of 100 instead of reaching
    // 102, 100 stays full, and 40 stays 40 because a running power-up takes in no energy.
    for (Case c : {Case{0, 12, false}, Case{90, 100, false}, Case{100, 100, false}, Case{40, 40, true}}) {
        own->data->CurrentEnergy = c.from;
        // Sets the flag directly instead of calling PowerUp, so no timer or raised stats carry
        // over into the next case.
        own->status.UsingPowerUp = c.poweredUp;
        ItemShowInMatchController::SpawnItem("Item_Energy", {0, 0, -14});
        tw.Step(3);
        EXPECT_EQ(own->data->CurrentEnergy, c.to) << c.from;
        EXPECT_EQ(Held(*own, "Item_Energy"), 0) << "energy never enters the match items";
    }
    // The match screen says so.
    EXPECT_EQ(UIMatchController::Instance()->TextAlertShown(), "Energy Full!");
}

TEST_F(PickupsInMatch, ThePowerUpButtonFillsFromPickupsAndFiresOnlyWhenFull) {
    auto* button = PowerUpButtonController::Instance();
    ASSERT_NE(button, nullptr);
    // A maximum of 25 suits pickups of 12: one from empty leaves the bar part full, and one from
    // 13 lands exactly on the maximum.
    own->data->MaxEnergyToPowerUp = 25;
    own->data->CurrentEnergy = 0;
    auto pickUp = [&] {
        ItemShowInMatchController::SpawnItem("Item_Energy", {0, 0, -14});
        tw.Step(3);
    };
    pickUp();  // 12 of 25
    EXPECT_NEAR(button->energyProgressBar.Get()->FillAmount(), 12.0f / 25, 1e-5);
    EXPECT_EQ(button->animation, "Alert");
    EXPECT_FALSE(button->Pressable());
    own->data->CurrentEnergy = 24;
    button->OnClick();  // one below the maximum
    EXPECT_FALSE(own->status.UsingPowerUp);

    // 13 + 12 = 25, so this proves that reaching the maximum is enough and that it need not be
    // passed.
    own->data->CurrentEnergy = 13;
    pickUp();  // exactly the maximum
    EXPECT_EQ(own->data->CurrentEnergy, 25);
    EXPECT_EQ(button->animation, "Highlight");
    // Fatal, because the rest of the test is about a press that has to be accepted.
    ASSERT_TRUE(button->Pressable());

    // Set before the press so that this power-up runs for ten seconds. Half the bar is then due
    // after five, and the tolerance of 0.03 allows about 0.3 seconds of drift.
    character::CharacterDataController::Instance()->baseData.PowerUpTime = 10;
    button->OnClick();
    EXPECT_TRUE(own->status.UsingPowerUp);
    EXPECT_FALSE(button->Pressable());
    tw.StepSeconds(5);
    EXPECT_NEAR(button->energyProgressBar.Get()->FillAmount(), 0.5f, 0.03f) << "runs down over the power-up's time";
    // Brings the total to 10.3 seconds, just past the end of the ten.
    tw.StepSeconds(5.3f);
    EXPECT_FALSE(own->status.UsingPowerUp);
    EXPECT_FALSE(button->isUsingPowerUp);
    EXPECT_EQ(button->energyProgressBar.Get()->FillAmount(), 0) << "the fighter's energy was emptied";
    EXPECT_EQ(button->animation, "No-Animation");
    EXPECT_FALSE(button->Pressable());
}

TEST_F(PickupsInMatch, APowerUpPressedWhileDeadKeepsTheButtonAndWorksAfterTheRespawn) {
    auto* button = PowerUpButtonController::Instance();
    ASSERT_NE(button, nullptr);
    own->data->MaxEnergyToPowerUp = 25;
    // One pickup of 12 brings this to exactly 25, which lights the button before the fighter dies.
    own->data->CurrentEnergy = 13;
    ItemShowInMatchController::SpawnItem("Item_Energy", {0, 0, -14});
    tw.Step(3);
    ASSERT_TRUE(button->Pressable());
    auto* killer = Bot(own->data->Team + 1, "Killer");
    // Kills the fighter through its own death call with a real opponent's ID, so no weapon or
    // damage is involved.
    own->Dead(killer->data->ID);
    ASSERT_TRUE(own->IsDead());
    button->OnClick();
    EXPECT_FALSE(own->status.UsingPowerUp);
    EXPECT_TRUE(button->Pressable()) << "a refused press leaves the button lit";
    EXPECT_FALSE(button->isUsingPowerUp);
    EXPECT_EQ(own->data->CurrentEnergy, 25) << "and the energy kept";
    // Gives a countdown started by mistake time to show; straight after the press the bar would
    // read full either way.
    tw.StepSeconds(1);
    EXPECT_NEAR(button->energyProgressBar.Get()->FillAmount(), 1, 1e-5) << "the bar does not run down";

    // The respawn comes by itself, so the test waits for it with a limit instead of assuming a
    // fixed delay.
    ASSERT_TRUE(tw.RunUntil([&] { return !own->IsDead(); }, 30 * 20)) << "never respawned";
    // No pickup is spawned in between, so this press can work only on the energy kept through
    // death and respawn.
    button->OnClick();
    EXPECT_TRUE(own->status.UsingPowerUp);
    EXPECT_FALSE(button->Pressable());
}

TEST_F(PickupsInMatch, TheSwitchButtonKeepsTheEnergyAndARunningPowerUp) {
    auto* hud = UIMatchController::Instance();
    ASSERT_NE(hud, nullptr);
    own->data->MaxEnergyToPowerUp = 25;
    own->data->CurrentEnergy = 13;
    // The weapon is switched twice in this test, and the second switch has to come back to this
    // value.
    const auto before = own->data->DefaultWeapon;
    hud->ChangeDefaultWeaponButtonOnClick();
    EXPECT_NE(own->data->DefaultWeapon, before);
    EXPECT_EQ(own->data->CurrentEnergy, 13) << "the energy gathered stays";

    // Read after the first switch but compared after the second, so the comparison at the end
    // expects the same base armour and speed with either weapon as default.
    const float baseArmor = own->data->Armor, baseSpeed = own->data->MoveSpeed;
    own->data->CurrentEnergy = 25;
    character::CharacterDataController::Instance()->baseData.PowerUpTime = 5;
    own->PowerUp();
    ASSERT_TRUE(own->status.UsingPowerUp);
    const float raisedArmor = own->data->Armor, raisedSpeed = own->data->MoveSpeed;
    // Without a real rise here, the later checks that the raised stats survive the switch would
    // pass without proving anything.
    ASSERT_GT(raisedArmor, baseArmor);
    // 7 differs from both the empty and the full value, so a switch or an ending power-up that
    // resets the energy either way is noticed.
    own->data->CurrentEnergy = 7;  // gathered during the power-up
    hud->ChangeDefaultWeaponButtonOnClick();
    EXPECT_EQ(own->data->DefaultWeapon, before);
    EXPECT_TRUE(own->status.UsingPowerUp);
    EXPECT_FLOAT_EQ(own->data->Armor, raisedArmor) << "the power-up's stats stay while it runs";
    EXPECT_FLOAT_EQ(own->data->MoveSpeed, raisedSpeed);
    EXPECT_EQ(own->data->CurrentEnergy, 7);
    // Slightly more than the five seconds set above, so the power-up has ended.
    tw.StepSeconds(5.3f);
    EXPECT_FALSE(own->status.UsingPowerUp);
    EXPECT_FLOAT_EQ(own->data->Armor, baseArmor) << "and the rebuilt ones come back at its end";
    EXPECT_FLOAT_EQ(own->data->MoveSpeed, baseSpeed);
    EXPECT_EQ(own->data->CurrentEnergy, 7);
    // Switching rebuilds the fighter's stats. If that also gave it a copy of the items, later
    // pickups would no longer reach the stored ones.
    EXPECT_EQ(own->data->ItemsHaving, economy::ItemDataController::Instance()->listItem) << "still one list";
}

TEST_F(PickupsInMatch, TheRocketClosesInAtThirtyFiveAndHitsItsTargetOnceUnderPointEight) {
    auto* enemy = Bot(own->data->Team + 1, "Target");
    Place(*enemy, {14, 0, -14});
    const float health = enemy->data->CurrentHealth;
    engine::GameObject* rocket = ItemRocketController::Fire(&enemy->GetGameObject(), own);
    ASSERT_NE(rocket, nullptr);
    // Watches the rocket without keeping it alive and turns false once it is destroyed. The raw
    // pointer must not be used after that point.
    engine::Ref<engine::GameObject> alive(rocket);
    const Vec3 start = rocket->GetTransform().Position();
    // The firer is at x 0 and the target at x 14, so the rocket starts six units short of the
    // target, at the match's overhead height.
    EXPECT_NEAR(start.x, 8, 1e-4f);
    EXPECT_NEAR(start.y, Match()->overHeadPosition.y, 1e-4f);
    tw.Step(1);
    const float flown = glm::length(rocket->GetTransform().Position() - start);
    EXPECT_NEAR(flown, 35 * vtest::kFrame, 1e-3f) << "one frame's flight";
    ASSERT_TRUE(tw.RunUntil([&] { return !alive; }, 60));
    // A single hit takes 35. A rocket that hit again before vanishing would leave the health at 70
    // below the start.
    EXPECT_FLOAT_EQ(enemy->data->CurrentHealth, health - 35);
    EXPECT_EQ(enemy->lastHitByPlayerID, own->data->ID);

    // A target removed in flight: the rocket vanishes without a blast.
    auto* other = Bot(own->data->Team + 1, "Gone");
    Place(*other, {14, 0, -10});
    // Held through the watching reference from the start, since the rocket is expected to
    // disappear while the test still asks about it.
    engine::Ref<engine::GameObject> second(ItemRocketController::Fire(&other->GetGameObject(), own));
    tw.Step(2);
    tw->Destroy(&other->GetGameObject());
    tw.Step(3);
    EXPECT_FALSE(second);
    // A null target is refused with a null result, so callers have to check what they get back.
    EXPECT_EQ(ItemRocketController::Fire(nullptr, own), nullptr);
}

TEST_F(PickupsInMatch, FiringAtAFighterLocksItOnAndLaunchesTwoSecondsLater) {
    auto* enemy = Bot(own->data->Team + 1, "Target");
    Place(*enemy, {14, 0, -14});
    own->FireRocket(enemy->data->ID);
    EXPECT_TRUE(enemy->lockedTarget->ActiveSelf());
    EXPECT_TRUE(enemy->alerts.at("LockedTargetByRocket")->ActiveSelf());
    // The two steps bracket the delay: nothing has been launched at 1.9 seconds, and exactly one
    // rocket exists at 2.1.
    tw.StepSeconds(1.9f);
    EXPECT_TRUE(tw->FindObjectsOfType<ItemRocketController>().empty());
    tw.StepSeconds(0.2f);
    EXPECT_EQ(tw->FindObjectsOfType<ItemRocketController>().size(), 1u);
    // Leaves time for the flight and the hit. The lock is expected to last until then, not just
    // until the launch.
    tw.StepSeconds(2);
    EXPECT_FALSE(enemy->lockedTarget->ActiveSelf()) << "the hit unlocks it";
}

}  // namespace
}  // namespace fightertest
