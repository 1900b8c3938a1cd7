/*
 * Drives the dialog that picks a zombie level and difficulty and starts it solo or with a team.
 * Most tests build a ZombieLevel from a JSON level table, open the dialog through
 * DialogController, press buttons by their scene path and then read the dialog's fields, the
 * active objects and the active scene. Waiting is done by stepping the world, so the team search
 * is timed in simulated seconds. The bonus preview test needs no world, because it calls the
 * dialog's static functions directly.
 */
#include <gtest/gtest.h>

#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/menu/character/GemstoneIcon.h"
#include "game/menu/weapons/FragsIcon.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

const std::string kMain = "DialogRoot/ZombieMatchSelectionDialog/Main";
// Parent of SoloButton and TeamButton. The tests also read its active state to tell whether the
// chosen level and difficulty can be started at all.
const std::string kButtons = kMain + "/LevelDetail/Buttons";

// The params are handed to the dialog; the tests below pass a level ID as the first one. The half
// second gives the dialog time to come up before it is looked up, and the result can be null, so
// callers assert it before use. The guard taken here ends with the function, so callers take their
// own afterwards.
ZombieMatchSelectionDialog* Open(ZombieLevel& z, std::vector<std::string> params = {}) {
    auto use = z.Use();
    DialogController::Show("ZombieMatchSelectionDialog", std::move(params));
    z.W().StepSeconds(0.5f);
    return z.Dialog<ZombieMatchSelectionDialog>("ZombieMatchSelectionDialog");
}

// Writes the balance into the same field the test later reads back, so the later checks compare
// against a known start value.
void SetEnergy(ZombieLevel& z, int value) {
    auto use = z.Use();
    economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = value;
}

}  // namespace

TEST(ZombieMatchSelectionDialog, EnergyEqualToTheCostIsEnoughAndLessOffersEnergy) {
    struct Case {
        const char* button;
        int energy;
        bool starts;
    };
    // Solo is tried with exactly its price of 10 and with one less. For a team 14 falls one short
    // of the default price of 15, so a check against the solo price would wrongly pass it.
    const Case cases[] = {{"SoloButton", 10, true}, {"SoloButton", 9, false}, {"TeamButton", 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(c.energy));
        // A new world for each case, so the energy and a started match from one case can't reach
        // the next.
        ZombieLevel z(TestLevel(300, R"([{"ListSequence":[]}])"));
        SetEnergy(z, c.energy);
        ASSERT_TRUE(Open(z));
        auto use = z.Use();
        ASSERT_TRUE(z.Press(kButtons + "/" + c.button));
        // The dialog only checks; the level takes the energy when it starts.
        EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, c.energy);
        z.W().StepSeconds(0.5f);
        EXPECT_EQ(z.Showing({"BuyEnergyDialog", {}}), !c.starts);
        if (c.starts) {
            // Starting loads a scene, so the test waits for the match itself and not for a fixed
            // time. Only then has the price been taken: 10 - 10 leaves 0.
            ASSERT_TRUE(z.W().RunUntil([&] { return MatchContext::IsStarted(); }, 600));
            EXPECT_EQ(z.W()->Scenes().ActiveName(), "Zombie_Map_Forest");
            EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, c.energy - 10);
        }
    }
}

TEST(ZombieMatchSelectionDialog, ACancelledTeamSearchLoadsNothingAndASecondOneStartsTheWaitAgain) {
    ZombieLevel z(TestLevel(300, R"([{"ListSequence":[]}])"));
    auto* dialog = Open(z);
    ASSERT_TRUE(dialog);
    auto use = z.Use();
    ASSERT_TRUE(z.Press(kButtons + "/TeamButton"));
    z.W().StepSeconds(1);
    EXPECT_TRUE(dialog->isFindingTeam);
    ASSERT_TRUE(z.Press("LoadingAlertDialog/Main/CancelButton"));
    // Runs well past the 1.9 seconds checked below, so a wait that outlived the cancel would have
    // the chance to load the scene and fail the test.
    z.W().StepSeconds(5);
    EXPECT_FALSE(dialog->isFindingTeam);
    EXPECT_NE(z.W()->Scenes().ActiveName(), "Zombie_Map_Forest");

    ASSERT_TRUE(z.Press(kButtons + "/TeamButton"));
    // Counted from the second press. If the second spent on the cancelled search still counted,
    // 2.9 seconds would have passed by now.
    z.W().StepSeconds(1.9f);
    EXPECT_NE(z.W()->Scenes().ActiveName(), "Zombie_Map_Forest");
    ASSERT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Zombie_Map_Forest"; }, 300));
    // A team start hands the director both the team size and the chosen level.
    EXPECT_EQ(ZombieMatchController::S().maxPlayer, 5);
    EXPECT_EQ(ZombieMatchController::S().levelID, "Zombie_Level_Test");
}

TEST(ZombieMatchSelectionDialog, AQuestsLevelOpensOnEasyAndAnUnknownOneShowsNothingToStart) {
    // Difficulties go by position: City has Easy and Normal but no third entry, hence no Hard.
    // City is the second row, so opening on it proves that the parameter was used and not just the
    // first level.
    const std::string table = R"({"ListLevelData":[{"LevelID":"Zombie_Level_Forest","ListDetailData":[{}]},
        {"LevelID":"Zombie_Level_City","ListDetailData":[{},{"UnlockAtLevel":10}]}]})";
    {
        ZombieLevel z(table);
        auto* dialog = Open(z, {"Zombie_Level_City"});
        ASSERT_TRUE(dialog);
        auto use = z.Use();
        ASSERT_TRUE(dialog->currentLevelData);
        EXPECT_EQ(dialog->currentLevelData->LevelID, "Zombie_Level_City");
        EXPECT_EQ(dialog->currentDifficultMode, ZombieMatchDataController::DifficultMode::Easy);
        EXPECT_TRUE(z.ui.Find(kMain + "/LevelGrid/Zombie_Level_City/BorderSelected")->ActiveSelf());
        // The level has no Hard: its button is not offered.
        EXPECT_FALSE(z.ui.Find(kMain + "/LevelDetail/DifficultModes/Hard")->ActiveSelf());
        EXPECT_TRUE(z.ui.Find(kMain + "/LevelDetail/DifficultModes/Normal/LockIcon")->ActiveSelf());
        // A level-4 player on a level-10 difficulty: locked; the easier one stays startable.
        character::CharacterDataController::Instance()->currentCharacterData.Level = 4;
        // A locked difficulty still takes the press and becomes the shown one; the lock shows in
        // the start buttons disappearing together.
        ASSERT_TRUE(z.Press(kMain + "/LevelDetail/DifficultModes/Normal"));
        z.W().Step();
        EXPECT_FALSE(z.ui.Find(kButtons)->ActiveSelf());
        ASSERT_TRUE(z.Press(kMain + "/LevelDetail/DifficultModes/Easy"));
        z.W().Step();
        EXPECT_TRUE(z.ui.Find(kButtons)->ActiveSelf());
    }
    {
        ZombieLevel z(table);
        auto* dialog = Open(z, {"Zombie_Level_Nowhere"});
        ASSERT_TRUE(dialog);
        auto use = z.Use();
        // An unknown ID leaves no level chosen; the dialog does not fall back to the first row.
        EXPECT_EQ(dialog->currentLevelData, nullptr);
        EXPECT_FALSE(z.ui.Find(kButtons)->ActiveSelf());
        // The buttons are hidden, so the handlers are called directly. Both have to return without
        // a level, and no search may be running afterwards.
        dialog->GoToSolo();
        dialog->GoToFindTeam();
        z.W().StepSeconds(5);
        EXPECT_FALSE(dialog->isFindingTeam);
        EXPECT_TRUE(z.ui.Find(kMain + "/LevelGrid/Zombie_Level_Forest"));
    }
}

TEST(ZombieMatchSelectionDialog, TheBonusPreviewFindsTheLastFragBoxOfEachKindAndEveryGemstoneInOrder) {
    rewards::RewardDataController::BonusRewardsInMatchOver table;
    // The second weapon boxes come as 02 and then 01, so "last" is shown to mean the position in
    // the table and not the highest number. "Gem" and "Gold" check that other rewards are passed
    // over, even one whose ID begins like a gemstone's.
    for (const char* id : {"GunFragsBox_01", "Gemstone_Main_2_4", "SecondWeaponFragsBox_02", "Gold", "GunFragsBox_02",
                           "SecondWeaponFragsBox_01", "Gem", "Gemstone_ExtraAttack_3_3"}) {
        rewards::RewardDataController::RandomRewardData::RewardDetail row;
        row.RewardID = id;
        table.RandomPickRewards.ListRewardDetail.push_back(row);
    }
    const auto p = ZombieMatchSelectionDialog::PreviewOf(table);
    EXPECT_EQ(p.gunFragsBox, "GunFragsBox_02");
    EXPECT_EQ(p.secondWeaponFragsBox, "SecondWeaponFragsBox_01");
    EXPECT_EQ(p.gemstones, (std::vector<std::string>{"Gemstone_Main_2_4", "Gemstone_ExtraAttack_3_3"}));
    EXPECT_TRUE(ZombieMatchSelectionDialog::PreviewOf({}).gunFragsBox.empty());

    struct Case {
        const char* id;
        bool ok;
        const char* name;
        int min, max;
    };
    // The name is the first two parts and the levels are the next two, so a further "_x" is
    // ignored. A missing level, a letter in place of a number or a number with a tail as in "4x"
    // gives no range.
    for (const Case& c : {Case{"Gemstone_Main_2_4", true, "Gemstone_Main", 2, 4}, Case{"Gemstone_Main_3_3_x", true, "Gemstone_Main", 3, 3},
                          Case{"Gemstone_Main_2", false, "", 0, 0}, Case{"Gemstone_Main_a_4", false, "", 0, 0},
                          Case{"Gemstone_Main_2_4x", false, "", 0, 0}, Case{"GemstoneChest", false, "", 0, 0}}) {
        const auto r = ZombieMatchSelectionDialog::ParseGemstoneRange(c.id);
        ASSERT_EQ(r.has_value(), c.ok) << c.id;
        if (!r) continue;
        EXPECT_EQ(r->id, c.name);
        EXPECT_EQ(r->minLevel, c.min);
        EXPECT_EQ(r->maxLevel, c.max);
    }
}

TEST(ZombieMatchSelectionDialog, TheLevelDetailShowsTheFragsOfTheBoxesAndTheGemstoneRangesOfItsBonusTable) {
    const std::string table = R"({"ListLevelData":[{"LevelID":"Zombie_Level_Forest","ListDetailData":[
        {"bonusRewardsWhenComplete":{"RandomPickRewards":{"ListRewardDetail":[{"RewardID":"GunFragsBox_01"},
            {"RewardID":"Gold"},{"RewardID":"SecondWeaponFragsBox_01"},{"RewardID":"Gemstone_Main_2_4"},
            {"RewardID":"Gemstone_Broken"}]}}},
        {}]}]})";
    ZombieLevel z(table);
    {
        // In a scope of its own so that this guard is gone before Open takes another. The weapon
        // tables are loaded before the dialog builds its icons.
        auto use = z.Use();
        z.Load([](auto ok, auto fail) { weapons::GunDataController::Instance()->GetAndSetData(ok, fail); });
        z.Load([](auto ok, auto fail) { weapons::SecondWeaponDataController::Instance()->GetAndSetData(ok, fail); });
    }
    auto* dialog = Open(z);
    ASSERT_TRUE(dialog);
    auto use = z.Use();
    // Reads the grid's children afresh at each call, so it serves both before and after the
    // difficulty changes. Each icon becomes one string, in grid order; children with neither
    // component are left out.
    auto icons = [&] {
        std::vector<std::string> out;
        for (engine::Transform* t : dialog->assignObjects.levelDetail.rewardGrid->GetTransform().Children()) {
            engine::GameObject& g = t->GetGameObject();
            if (auto* f = g.GetComponent<weaponmenus::FragsIcon>()) {
                EXPECT_FLOAT_EQ(g.GetTransform().LocalScale().x, 0.65f);
                out.push_back(f->itemID);
            } else if (auto* gem = g.GetComponent<menu::GemstoneIcon>()) {
                out.push_back(gem->gemstoneID + " " + gem->levelNotIdentity->GetText());
            }
        }
        return out;
    };
    // Follows the order of the reward rows: the gun box opens into six frags, the second weapon
    // box into four, then comes the gemstone with its range. Gold has no icon, and the broken
    // gemstone is only logged.
    const std::vector<std::string> expected = {"GunFrags_Gun_01", "GunFrags_Gun_02", "GunFrags_Gun_03", "GunFrags_Gun_04",
                                               "GunFrags_Gun_05", "GunFrags_Gun_06", "SecondWeaponFrags_Sword_01",
                                               "SecondWeaponFrags_Axe_01", "SecondWeaponFrags_Sword_02",
                                               "SecondWeaponFrags_Axe_02", "Gemstone_Main Lv 2-4"};
    EXPECT_EQ(icons(), expected);
    EXPECT_TRUE(z.W().Log().HasPart("\"Gemstone_Broken\" is no gemstone range"));
    // A difficulty without bonus rows previews nothing; the old icons go.
    ASSERT_TRUE(z.Press(kMain + "/LevelDetail/DifficultModes/Normal"));
    z.W().Step();
    EXPECT_TRUE(icons().empty());
}
