// The achievements screen from the menu: a complete step claimed, its rewards paid once even
// when a second screen still offers it, the next step's grown requirement and rewards, and the
// rank area with its name, EXP and bonuses, refreshed by the claim and on every showing.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "game/menu/liveops/AchievementDialog.h"
#include "game/menu/liveops/AchievementItemItem.h"
#include "MenuScreensFixture.h"
#include "platform/i18n/Localization.h"

using game::liveops::AchievementDataController;
using game::menu::AchievementItemItem;

namespace {

// The numbers let one claim cross one boundary. Step 1 of the kill achievement needs 10 and pays
// 100; growth of 10 makes step 2 need 20, and 20 % more makes it pay 120. Its 15 points pass the
// second rank's 10 but not the third's 100. The tests quote these values, so change both together.
constexpr const char* kAchievements = R"({"ListAchievementItem":[
  {"ID":"Achievement_KillEnemy","Point":15,"FirstRequirementValue":10,"IncreaseValueAfterComplete":10.0,
   "IncreaseRewardQuantityAfterComplete":20.0,"ListReward":[{"RewardID":"Gold","Quantity":100}]},
  {"ID":"Achievement_EarnGem","Point":5,"FirstRequirementValue":3,"IncreaseValueAfterComplete":1.0,
   "IncreaseRewardQuantityAfterComplete":20.0,"ListReward":[{"RewardID":"Gem","Quantity":2}]}],
  "RankBaseData":[{"RankName":"Private Adept","PointRequire":0},{"RankName":"Corporal","PointRequire":10},
                  {"RankName":"Sergeant","PointRequire":100}],
  "BonusBaseData":{"Health":{"FirstValue":1.5,"IncreaseValue":1.0},"Armor":{"FirstValue":1.0,"IncreaseValue":1.0},
                   "MoveSpeed":{"FirstValue":0.5,"IncreaseValue":0.5},"Dodge":{"FirstValue":2.0,"IncreaseValue":1.0}}})";

constexpr const char* kDialog = "DialogRoot/AchievementDialog/Main/";

struct AchievementScreen : vtest::MenuScreens {
    void SetUp() override { Enter({.achievements = kAchievements}); }
    static AchievementDataController* A() { return AchievementDataController::Instance(); }
    // Matches on the ID held by the component, since the object's name is not known beforehand. A
    // missing list, an unknown ID and an inactive row give null alike.
    AchievementItemItem* Row(const std::string& rows, const std::string& id) {
        engine::GameObject* list = s.ui.Find(rows);
        if (!list) return nullptr;
        for (engine::Transform* child : list->GetTransform().Children())
            if (auto* item = child->GetGameObject().GetComponent<AchievementItemItem>())
                if (item->achievementItemID == id && child->GetGameObject().ActiveSelf()) return item;
        return nullptr;
    }
    static std::string TextAt(AchievementItemItem* row, const char* child) {
        return row->GetTransform().Find(child)->GetGameObject().GetComponent<engine::Text>()->GetText();
    }
    // A claimable row shows its alert dot on an orange button; an unfinished one a grey button.
    static bool Claimable(AchievementItemItem* row) {
        const bool alert = row->assignObjects.completeAlert.Get()->ActiveSelf();
        const auto face = row->GetTransform().Find("ClaimButton")->GetGameObject().GetComponent<engine::Image>()->GetColor();
        // EXPECT is used because gtest's ASSERT macros cannot leave a function that returns a
        // value. The 0.3 margin keeps a grey face, whose red and blue are about equal, from
        // counting as orange.
        EXPECT_EQ(face.r > face.b + 0.3f, alert) << "the button's colour says what the dot says";
        return alert;
    }
};

}  // namespace

TEST_F(AchievementScreen, AStepClaimedTwiceInARowGrantsOnceAndTheRowMovesToTheNextStep) {
    // 12 is 2 past the requirement of 10, which later shows whether the surplus survives the
    // claim.
    A()->IncreaseProgressAchievement("Achievement_KillEnemy", 12);
    // The two-tab dialog fills its achievements tab before the claim.
    Open("Right/AchievementsMisionsButton");
    const std::string tabRows = "DialogRoot/AchievementsMisionsDialog/Main/AchievementsContent/ListAchievement/Content";
    // Kept for a claim after this dialog has closed, so the row object has to outlive the Close
    // below.
    AchievementItemItem* stale = Row(tabRows, "Achievement_KillEnemy");
    ASSERT_TRUE(stale);
    EXPECT_TRUE(Claimable(stale));
    EXPECT_TRUE(s.W().Log().Has("OpenAchievements"));
    Close("AchievementsMisionsDialog");

    Open("Left/AchievementButton");
    const std::string rows = std::string(kDialog) + "ListAchievement/Content";
    AchievementItemItem* row = Row(rows, "Achievement_KillEnemy");
    ASSERT_TRUE(row);
    EXPECT_EQ(TextAt(row, "ProgressValue"), "12/10");
    EXPECT_EQ(TextAt(row, "Name"), "HUNTER");
    EXPECT_TRUE(Claimable(row));
    EXPECT_TRUE(row->assignObjects.completeAlert.Get()->ActiveSelf());
    EXPECT_EQ(row->assignObjects.bg.Get()->GetColor().a, 1.0f);
    EXPECT_FALSE(Claimable(Row(rows, "Achievement_EarnGem")));
    EXPECT_EQ(Row(rows, "Achievement_EarnGem")->assignObjects.bg.Get()->GetColor().a, 0.6f);
    // At the starting rank no health bonus applies yet; the first value arrives with rank 2.
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/HealthBonus"), "+0%");
    const int gold = s.Gold();

    ASSERT_TRUE(s.Press(rows + "/" + row->GetGameObject().Name() + "/ClaimButton"));
    s.tw.StepSeconds(1);
    // Twice in a row: the refreshed row is on step 2 (requirement 20), not complete, and a
    // press from the screen still showing step 1 pays nothing.
    row->ClaimQuestReward();
    stale->ClaimQuestReward();
    s.tw.StepSeconds(1);
    // One step-1 payout: paying it twice would give 200, and adding step 2's reward would give
    // 220.
    EXPECT_EQ(s.Gold(), gold + 100);
    EXPECT_EQ(s.Balances()["GO"], gold + 100);
    // The stored progress stays 12 and is not cut by the 10 just used, so step 2 starts at 12/20.
    // The 15 points lie between 10 and 100, which is rank 2, counted from 1.
    auto stored = s.StoredJson("AchievementData");
    EXPECT_EQ(stored["ListAchievementItem"][0]["Step"], 2);
    EXPECT_EQ(stored["ListAchievementItem"][0]["ProgressValue"], 12);
    EXPECT_EQ(stored["CurrentAchievementEXP"], 15);
    EXPECT_EQ(stored["CurrentAchievementRank"], 2);
    EXPECT_EQ(TextAt(row, "ProgressValue"), "12/20");
    EXPECT_FALSE(Claimable(row));
    ASSERT_EQ(row->data.ListReward.size(), 1u);
    EXPECT_EQ(row->data.ListReward[0].Quantity, 120) << "step 2 pays 20 % more";
    // The rank area followed the rise in the same refresh.
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/RankName"), "Corporal");
    // The EXP is shown against the next rank's requirement, 100, not the 10 already passed.
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/EXPValue"), "15/100");
    // Rank 2 gives these bonuses their FirstValue: 1.5, 0.5 and 2. IncreaseValue plays no part
    // yet.
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/HealthBonus"), "+1.5%");
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/MoveSpeedBonus"), "+0.5%");
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/DodgeBonus"), "+2%");
}

// Progress and rank are both changed while the dialog is closed, so correct values on the second
// showing have to come from a refill.
TEST_F(AchievementScreen, AScreenShownAgainListsFreshRowsAndTheTopRankShowsAFullBar) {
    Open("Left/AchievementButton");
    const std::string rows = std::string(kDialog) + "ListAchievement/Content";
    EXPECT_EQ(TextAt(Row(rows, "Achievement_EarnGem"), "ProgressValue"), "0/3");
    Close("AchievementDialog");
    A()->IncreaseProgressAchievement("Achievement_EarnGem", 4);
    // Past the last rank row: the rank stops rising and its name and bar stay put.
    A()->dataOnServer.CurrentAchievementRank = 3;
    // The table has three ranks and 500 is far past the last requirement of 100. There is no next
    // requirement to measure the bar against, so it must read full.
    A()->dataOnServer.CurrentAchievementEXP = 500;
    Open("Left/AchievementButton");
    AchievementItemItem* row = Row(rows, "Achievement_EarnGem");
    EXPECT_EQ(TextAt(row, "ProgressValue"), "4/3");
    EXPECT_TRUE(Claimable(row));
    // Counts children whether active or not, so rows from the first showing must be gone and not
    // merely hidden.
    EXPECT_EQ(s.ui.Find(rows)->GetTransform().Children().size(), 2u);
    EXPECT_EQ(s.Read(std::string(kDialog) + "RankArea/RankName"), "Sergeant");
    EXPECT_EQ(s.ui.Find(std::string(kDialog) + "RankArea/EXPBar/Fill")->GetComponent<engine::Image>()->FillAmount(), 1.0f);
}

namespace {

// The table with the match-count achievement, whose French name carries accents.
struct FrenchAchievementScreen : AchievementScreen {
    void SetUp() override {
        std::string table = kAchievements;
        // The trailing comma is part of the spliced text: it goes in front of another array
        // element and keeps the JSON valid.
        const std::string veteran = R"({"ID":"Achievement_CompleteMatch","Point":5,"FirstRequirementValue":3,)"
                                    R"("IncreaseValueAfterComplete":1.0,"IncreaseRewardQuantityAfterComplete":20.0,)"
                                    R"("ListReward":[{"RewardID":"Gold","Quantity":50}]},)";
        // The search text must match the table exactly. If it were not found, find would give npos
        // and insert would throw std::out_of_range. The new entry lands between the kill and gem
        // entries.
        table.insert(table.find("{\"ID\":\"Achievement_EarnGem\""), veteran);
        Enter({.achievements = table});
    }
};

}  // namespace

TEST_F(FrenchAchievementScreen, ARowNameInFrenchIsUpperCasedLetterByLetter) {
    // Set before the dialog opens, so the rows are filled with French names from the start.
    s.tw->Service<platform::Localization>().SetCurrentLanguage("French");
    Open("Left/AchievementButton");
    const std::string rows = std::string(kDialog) + "ListAchievement/Content";
    ASSERT_TRUE(Row(rows, "Achievement_CompleteMatch"));
    // Byte by byte this would read "VéTéRAN".
    EXPECT_EQ(TextAt(Row(rows, "Achievement_CompleteMatch"), "Name"), "VÉTÉRAN");
    EXPECT_EQ(TextAt(Row(rows, "Achievement_KillEnemy"), "Name"), "CHASSEUR");
    EXPECT_EQ(TextAt(Row(rows, "Achievement_EarnGem"), "Name"), "COLLECTIONNEUR DE GEMMES");
}

TEST_F(AchievementScreen, AClaimOnAnUnfinishedStepSaysWhyAndPaysNothing) {
    // 4 of 10 leaves the step unfinished, and the same pair comes back in the alert's text.
    A()->IncreaseProgressAchievement("Achievement_KillEnemy", 4);
    Open("Left/AchievementButton");
    const std::string rows = std::string(kDialog) + "ListAchievement/Content";
    AchievementItemItem* row = Row(rows, "Achievement_KillEnemy");
    ASSERT_TRUE(row);
    EXPECT_FALSE(Claimable(row));
    const int gold = s.Gold();
    // The grey button still takes presses; the refusal comes from the claim itself, which answers
    // with an alert.
    ASSERT_TRUE(s.Press(rows + "/" + row->GetGameObject().Name() + "/ClaimButton")) << "the button takes the press";
    s.tw.StepSeconds(1);
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Title"), "NOT FINISHED YET");
    EXPECT_EQ(s.Read("DialogRoot/ConfirmAlertDialog/Main/Content"), "Reach 4/10 to claim this reward.");
    EXPECT_FALSE(s.ui.Find("DialogRoot/ConfirmAlertDialog/Main/NoButton")->ActiveSelf());
    EXPECT_EQ(s.Gold(), gold);
    EXPECT_EQ(A()->GetAchievementItemDataOnServer("Achievement_KillEnemy")->Step, 1);
}
