// The melee panel where it differs from the gun panel: a tile tap hides the tutorial overlay,
// the breakthrough stops at its cap and runs without the recharge effect under its own camera
// states and status, the badge and the frag boxes of the melee side.
#include "game/character/CharacterDataController.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/TutorialController.h"
#include "game/liveops/TutorialDataController.h"
#include "game/rewards/OpenBoxPanel.h"
#include "WeaponMenuFixture.h"

namespace weaponmenutest {
namespace {

using game::liveops::TutorialController;
using game::liveops::TutorialDataController;
using TutorialID = TutorialDataController::TutorialID;

// The helpers look on the melee side's own stand and dialog, so an effect or a row that appeared
// on the gun side would not satisfy these tests.
class MeleePanelTest : public WeaponMenuFixture {
protected:
    // Compares only the start of the name, so a "(Clone)" suffix does not matter, and counts
    // active children alone: an effect that is switched off is not showing.
    bool EffectShowing(const char* name) {
        auto* effects = s.ui.Find("SecondWeaponShowRoot/Effect");
        for (auto* c : effects->GetTransform().Children())
            if (c->GetGameObject().ActiveSelf() && c->GetGameObject().Name().rfind(name, 0) == 0) return true;
        return false;
    }
    std::string Row(const std::string& part) {
        return s.Read("DialogRoot/BreakThroughSecondWeaponCompletedDialog/Main/ValueRoot/"
                      "WeaponBreakthroughCompleteValueItem(Clone)/" + part);
    }
};

TEST_F(MeleePanelTest, ATileTapSelectsAndHidesTheTutorialOverlayWithoutMarkingItDone) {
    OpenMeleePanel();
    EXPECT_EQ(TileIDs(Melee()), (std::vector<std::string>{"Sword_01", "Axe_01", "Sword_02", "Axe_02", "Sword_03", "Axe_03"}));
    // Sword_01 is selected when the panel opens, so another weapon is chosen first; otherwise the
    // tap on the first tile would change nothing that could be checked.
    Melee()->SetSelectedSecondWeapon("Axe_01");
    // The overlay is an object that bears the tutorial's name and has to exist before Show is
    // called. It is held through a Ref so that the test can still ask about it after it may have
    // been destroyed.
    engine::Ref<engine::GameObject> overlay = W().CreateObject("Tutorial_YourCharacter");  // the scene's overlay
    TutorialController::Show(TutorialID::Tutorial_YourCharacter);
    ASSERT_EQ(TutorialController::CurrentTutorialID(), TutorialID::Tutorial_YourCharacter);
    ASSERT_TRUE(s.Press(kMeleePanel + "/Main/ListView/ListSecondWeaponsGrid/ListSecondWeaponItem(Clone)"));
    EXPECT_EQ(Melee()->currentID, "Sword_01");
    EXPECT_EQ(TutorialController::CurrentTutorialID(), TutorialID::None);
    // The current tutorial is cleared within the tap, but the object may need a frame to go.
    // Destroyed and merely inactive both count as gone.
    s.W().Step();
    EXPECT_TRUE(!overlay.Get() || !overlay->ActiveSelf()) << "the overlay is gone";
    EXPECT_FALSE(TutorialDataController::Instance()->IsTutorialDone(TutorialID::Tutorial_YourCharacter));
}

TEST_F(MeleePanelTest, TheChosenWeaponStandsUprightOnTheStandAsAMenuModel) {
    OpenMeleePanel();
    Melee()->SetSelectedSecondWeapon("Axe_02");
    // Frames for the model's Start, which turns the body: a blade is expected at 270 degrees
    // around z, where a gun stands at 0.
    s.W().Step(2);
    ExpectMenuModel("SecondWeaponShowRoot", "Axe_02");
}

TEST_F(MeleePanelTest, TheBadgeShowsOnlyForALockedWeaponWhoseFragsReachItsPrice) {
    OpenMeleePanel();
    const std::string badge = kMeleePanel + "/Main/Side/BuyButton/UnlockAlert";
    // The price is 30, so 30 frags show the badge and 29 further down do not. Sword_01 is selected
    // in between to check that an owned weapon clears a badge left on by the previous selection.
    SetMeleeFrags("Sword_02", 30);
    Melee()->SetSelectedSecondWeapon("Sword_02");
    EXPECT_TRUE(s.ui.Find(badge)->ActiveSelf());
    Melee()->SetSelectedSecondWeapon("Sword_01");
    EXPECT_FALSE(s.ui.Find(badge)->ActiveSelf()) << "an owned weapon hides it";
    SetMeleeFrags("Axe_02", 29);
    Melee()->SetSelectedSecondWeapon("Axe_02");
    EXPECT_FALSE(s.ui.Find(badge)->ActiveSelf());

    // Too few frags: Yes opens the melee frag boxes and the alert closes with its animation.
    game::character::CharacterDataController::Instance()->dataOnServer.Level = 10;
    ASSERT_TRUE(s.Press(kMeleePanel + "/Main/Side/BuyButton"));
    s.W().StepSeconds(0.6f);
    ASSERT_TRUE(s.Press("DialogRoot/ConfirmAlertDialog/Main/YesButton"));
    EXPECT_EQ(Count(s.ui.AnimationCalls("DialogRoot/ConfirmAlertDialog"), "Disable "), 0)
        << "closed with its animation, not at once";
    s.W().StepSeconds(0.6f);
    EXPECT_NE(TopDialog(), "ConfirmAlertDialog");
    EXPECT_TRUE(s.ui.Find(kMeleePanel + "/GetSecondWeaponFragsPanel/Main")->ActiveInHierarchy());
    EXPECT_EQ(s.ui.Find(kMeleePanel + "/GetSecondWeaponFragsPanel/Main/ListFragsBoxGrid")->GetTransform().Children().size(),
              melee->listFragsBox.size());
}

TEST_F(MeleePanelTest, TheBreakthroughStopsAtTheCapAndRunsWithoutTheRechargeEffect) {
    OpenMeleePanel();
    auto* panel = Melee();
    panel->SetSelectedSecondWeapon("Sword_01");
    SetMeleeFrags("Sword_01", 50);

    // Zero is a real cap, already reached by a weapon with no breakthroughs; only -1 means no
    // limit.
    melee->baseData.MaxBreakthroughTimes = 0;
    melee->SetData();
    panel->SetSelectedSecondWeapon("Sword_01");
    // Called directly and not through the button, so the check inside the method has to stop the
    // flow by itself, before it blocks touches or takes frags.
    panel->BreakthroughSecondWeapon();
    EXPECT_FALSE(Blocked()) << "at the cap the flow returns at once";
    EXPECT_EQ(melee->GetSecondWeaponFrags("Sword_01"), 50);

    melee->baseData.MaxBreakthroughTimes = -1;
    melee->SetData();
    // The 50 frags are not filled up between the rounds and must pay for both. The second round
    // also proves that the first one left the flow ready to start again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        panel->SetSelectedSecondWeapon("Sword_01");
        panel->BreakthroughSecondWeapon();
        EXPECT_TRUE(Blocked());
        EXPECT_EQ(s.ui.AnimationCalls("MenuCamera").back(), "Play SecondWeaponToCenterSecondWeapon");
        // The waits add up to 0.65, 2.25 and 2.85 s, each a little past a stage: the payment with
        // its status text, the explosion, and the dialog.
        s.W().StepSeconds(0.65f);
        EXPECT_EQ(s.Read(kMeleePanel + "/Status/TxtStatus"), "Breaking through...");
        EXPECT_FALSE(EffectShowing("Eff_UpgradeRecharge"));
        s.W().StepSeconds(1.6f);
        EXPECT_TRUE(EffectShowing("Eff_UpgradeExplosion"));
        s.W().StepSeconds(0.6f);
        ASSERT_EQ(TopDialog(), "BreakThroughSecondWeaponCompletedDialog");
        // The dialog is filled at every opening: the second shows the second breakthrough.
        const int percent = 4 * round;
        // Each breakthrough adds 4 percent: round 1 reads +0% to +4%, round 2 reads +4% to +8%. A
        // dialog that kept its first contents would fail in round 2.
        EXPECT_EQ(Row("ValueBefore"), "+" + std::to_string(percent - 4) + "%");
        EXPECT_EQ(Row("ValueNow"), "+" + std::to_string(percent) + "%");
        s.ui.Tap({640, 360});
        s.W().StepSeconds(0.6f);
        EXPECT_FALSE(Blocked());
        EXPECT_EQ(s.ui.AnimationCalls("MenuCamera").back(), "Play CenterSecondWeaponToSecondWeapon");
    }
    // Four active rows after two openings: a dialog that added new rows without removing or hiding
    // the old ones would list each title twice.
    auto rows = s.ui.Find("DialogRoot/BreakThroughSecondWeaponCompletedDialog/Main/ValueRoot")->GetTransform().Children();
    std::vector<std::string> titles;
    for (auto* r : rows)
        if (r->GetGameObject().ActiveSelf())
            titles.push_back(r->Find("Title")->GetGameObject().GetComponent<engine::Text>()->GetText());
    EXPECT_EQ(titles, (std::vector<std::string>{"Damage", "Attack Speed", "Accuracy", "Critical"}));
    EXPECT_EQ(melee->GetSecondWeaponDataByID("Sword_01")->BreakthroughTimes, 2);
}

TEST_F(MeleePanelTest, AMeleeBoxCreditsMeleeFragsAndRestartsTheMeleeTimer) {
    OpenMeleePanel();
    const auto* box = melee->GetFragsBoxDataByID("SecondWeaponFragsBox_01");
    ASSERT_NE(box, nullptr);
    ASSERT_LE(box->TimeRemainingToFreeOpen, 0) << "a new player's box is free";
    // Sums the frags of every melee weapon, because the test does not depend on which of them the
    // box credits.
    auto total = [&] {
        int sum = 0;
        for (const auto& w : melee->listSecondWeaponData) sum += w->Frags;
        return sum;
    };
    // Taken before the box is opened, so that frags credited to the gun side by mistake would show
    // as a difference.
    const int gunFrags = guns->GetGunFrags("Gun_03") + guns->GetGunFrags("Gun_04");
    Melee()->OpenFragsPanel();
    s.W().StepSeconds(0.5f);
    ASSERT_TRUE(s.Press(kMeleePanel + "/GetSecondWeaponFragsPanel/Main/ListFragsBoxGrid/SecondWeaponFragsBox(Clone)/OpenFreeButton"));
    s.Settle();
    EXPECT_GT(total(), 0);
    EXPECT_EQ(guns->GetGunFrags("Gun_03") + guns->GetGunFrags("Gun_04"), gunFrags);
    // Looked up again because opening the box may have replaced the record that the earlier
    // pointer refers to.
    box = melee->GetFragsBoxDataByID("SecondWeaponFragsBox_01");
    EXPECT_GT(box->TimeRemainingToFreeOpen, 3000);
    EXPECT_EQ(game::rewards::OpenBoxPanel::Instance()->box->Name(), "SecondWeaponFragsBoxModel(Clone)");
}

}  // namespace
}  // namespace weaponmenutest

namespace weaponmenutest {
namespace {

// Adds nothing to the fixture; a class of its own only gives the test a suite name of its own.
class MeleeGrantTest : public WeaponMenuFixture {};

// A melee weapon granted while the panel is open joins the owned tiles at once.
TEST_F(MeleeGrantTest, AGrantedWeaponJoinsTheOwnedTilesOfTheOpenPanel) {
    OpenMeleePanel();
    ASSERT_EQ(TileIDs(Melee()), (std::vector<std::string>{"Sword_01", "Axe_01", "Sword_02", "Axe_02", "Sword_03", "Axe_03"}));
    // The tiles are compared right after this call, with no frame in between, so the open panel
    // must reorder its list while the reward is being granted.
    s.GrantRewards({{"Axe_02", 1}}, false);
    EXPECT_EQ(TileIDs(Melee()), (std::vector<std::string>{"Sword_01", "Axe_01", "Axe_02", "Sword_02", "Sword_03", "Axe_03"}))
        << "Axe_02 moves before Sword_02, the first weapon the player does not own";
    EXPECT_EQ(Melee()->currentID, "Sword_01") << "the equipped weapon stays selected";
}

}  // namespace
}  // namespace weaponmenutest
