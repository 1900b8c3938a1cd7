#include <gtest/gtest.h>

#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

const std::string kMain = "DialogRoot/ZombieMatchSelectionDialog/Main";
const std::string kButtons = kMain + "/LevelDetail/Buttons";

ZombieMatchSelectionDialog* Open(ZombieLevel& z, std::vector<std::string> params = {}) {
    auto use = z.Use();
    DialogController::Show("ZombieMatchSelectionDialog", std::move(params));
    z.W().StepSeconds(0.5f);
    return z.Dialog<ZombieMatchSelectionDialog>("ZombieMatchSelectionDialog");
}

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
    const Case cases[] = {{"SoloButton", 10, true}, {"SoloButton", 9, false}, {"TeamButton", 14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(c.energy));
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
    z.W().StepSeconds(5);
    EXPECT_FALSE(dialog->isFindingTeam);
    EXPECT_NE(z.W()->Scenes().ActiveName(), "Zombie_Map_Forest");

    ASSERT_TRUE(z.Press(kButtons + "/TeamButton"));
    z.W().StepSeconds(1.9f);
    EXPECT_NE(z.W()->Scenes().ActiveName(), "Zombie_Map_Forest");
    ASSERT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Zombie_Map_Forest"; }, 300));
    EXPECT_EQ(ZombieMatchController::S().maxPlayer, 5);
    EXPECT_EQ(ZombieMatchController::S().levelID, "Zombie_Level_Test");
}

TEST(ZombieMatchSelectionDialog, AQuestsLevelOpensOnEasyAndAnUnknownOneShowsNothingToStart) {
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
        EXPECT_EQ(dialog->currentLevelData, nullptr);
        EXPECT_FALSE(z.ui.Find(kButtons)->ActiveSelf());
        dialog->GoToSolo();
        dialog->GoToFindTeam();
        z.W().StepSeconds(5);
        EXPECT_FALSE(dialog->isFindingTeam);
        EXPECT_TRUE(z.ui.Find(kMain + "/LevelGrid/Zombie_Level_Forest"));
    }
}
