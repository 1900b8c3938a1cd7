// A new player's first run on the embedded backend, as the device runs it: consent, the guest
// sign-in, the first-time setup, the whole training with the shipped rewards, and the menu. The
// next start goes straight to the menu.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/backend/PlayFabManager.h"
#include "game/battle/BulletDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/WeaponSelectionDialog.h"
#include "game/economy/CurrencyController.h"
#include "game/liveops/TutorialDataController.h"
#include "game/training/TrainingController.h"
#include "platform/attribution/Attribution.h"
#include "support/Harness.h"
#include "support/RealLoginFixture.h"
#include "support/UiHarness.h"

using namespace game;

namespace {

class NewPlayerPath : public vtest::RealLoginFixture {};

// Two steps held, then two at rest, so the script sees both the press and the release before the
// caller goes on.
void Hold(vtest::TestWorld& w, const char* axis) {
    auto& in = w->Service<engine::Input>();
    in.SetAxis(axis, 1);
    w.Step(2);
    in.SetAxis(axis, 0);
    w.Step(2);
}

// The agent is warped to the same point as the transform so the two agree on where the fighter is.
// The three steps let the game notice the arrival before the next move.
void Stand(vtest::TestWorld& w, CharacterControllerInMatch& f, engine::GameObject& at) {
    const engine::Vec3 p = at.GetTransform().Position();
    f.GetTransform().SetPosition(p);
    if (f.navMeshAgent) f.navMeshAgent->Warp(p);
    w.Step(3);
}

// Sends the hit straight to the target, with no bullet flown. 1000 is far above a training dummy's
// health, so one call kills.
void Shoot(engine::GameObject& target) {
    BulletDataController::BulletData hit;
    hit.Damage = 1000;
    target.SendMessage("HitByPlayerBullet", std::any(hit));
}

}  // namespace

TEST_F(NewPlayerPath, ConsentGuestFirstSetupTrainingThenTheMenu) {
    auto w = StartGame();
    vtest::Ui ui(*w);
    // Held in a variable so the scope lasts for the whole test; the Instance() lookups below name
    // no world themselves.
    auto use = w->Use();
    ASSERT_TRUE(ui.PressButton("PrivacyPolicyDialog/Main/AgreeButton"));
    w->StepSeconds(0.5f);
    ASSERT_TRUE(ui.PressButton("LenguajeDialog/Main/OKButton"));
    w->StepSeconds(0.5f);
    ASSERT_TRUE(ui.PressButton("LoginCanvas/LoginButtons/GuestButton"));
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "FirstSetCharacterInfo"; }, 600)) << Dump(*w);
    ASSERT_TRUE(ui.TypeInto("FirstSetCharacterInfoCanvas/NickNameInput", "Rin"));
    ASSERT_TRUE(ui.PressButton("FirstSetCharacterInfoCanvas/GoButton"));
    ASSERT_TRUE(w->RunUntil([&] { return Scene(*w) == "Map_Training"; }, 300)) << Dump(*w);
    w->Step(3);

    TrainingController* script = TrainingController::Instance();
    ASSERT_NE(script, nullptr);
    CharacterControllerInMatch* own = script->OwnFighter();
    ASSERT_TRUE(own && own->data);
    EXPECT_EQ(own->data->Name, "Rin");
    // Read before the training pays anything, so the check at the end measures the gain and not a
    // fixed total.
    const int gold = economy::CurrencyController::Instance()->Gold();

    // Welcome 2.3 s, then the character hint 2.5 s, with 0.1 s to spare: a press made earlier
    // would not count.
    w->StepSeconds(4.9f);
    Hold(*w, "Horizontal_Movement");
    w->StepSeconds(0.6f);
    // The order matters: a marker counts only while it is on show, and reaching it brings up the
    // next.
    for (auto& marker : script->targetLocations) Stand(*w, *own, *marker);
    w->StepSeconds(2.1f);
    Hold(*w, "Horizontal_Shoot");
    w->StepSeconds(0.6f);
    for (auto& target : script->attackTargets) {
        ASSERT_TRUE(target->ActiveSelf());
        Shoot(*target);
        // The next dummy stands up a second after this one falls, so the check at the top of the
        // loop relies on this wait. After the last one, it covers the bomb's appearance instead.
        w->StepSeconds(1.1f);
    }
    Stand(*w, *own, *script->itemShowPosition);
    ASSERT_TRUE(script->usingItemTarget->ActiveSelf());
    script->usingItemTarget->SendMessage("HitByBomb", std::any(50.0f));
    // One second until the praise, two more until the weapon button is unlocked, and a small
    // margin.
    w->StepSeconds(3.1f);
    ASSERT_TRUE(ui.PressButton("UITraining/UITrainingController/ChangeWeaponButton"));
    w->StepSeconds(1.1f);
    ASSERT_TRUE(script->secondWeaponTarget->ActiveSelf());
    Shoot(*script->secondWeaponTarget);
    w->StepSeconds(2.1f);
    ASSERT_TRUE(ui.PressButton("UITraining/UITrainingController/GunSelectionButton"));
    w->StepSeconds(0.5f);
    // Closing without choosing a gun is enough to end this step.
    ASSERT_TRUE(ui.PressButton("UITraining/WeaponSelectionDialog/Main/Frame/CloseButton"));
    w->StepSeconds(2.1f);
    ASSERT_TRUE(script->changedGunTarget->ActiveSelf());
    Shoot(*script->changedGunTarget);
    w->StepSeconds(5.5f);

    // The shipped rewards: the congratulation, then the gift pack's own, then the menu.
    int closed = 0;
    ASSERT_TRUE(w->RunUntil(
        [&] {
            if (Scene(*w) == "Menu") return true;
            // The condition also plays the player: each poll tries to close whatever
            // congratulation is open, and counts the presses that worked. Without it the run would
            // wait at the first dialog.
            if (ui.PressButton("DialogRoot/CongratulationDialog/Main/CloseButton")) ++closed;
            return false;
        },
        1500))
        << Dump(*w);
    EXPECT_GE(closed, 2) << "the gift pack was opened before the menu";
    EXPECT_EQ((*w)->Service<platform::attribution::Attribution>().Count("af_tutorial_completion"), 1);
    EXPECT_TRUE(liveops::TutorialDataController::Instance()->IsTutorialDone(
        liveops::TutorialDataController::TutorialID::Tutorial_Training));
    EXPECT_GE(economy::CurrencyController::Instance()->Gold(), gold + 500) << "the gift pack may add more";
    w->StepSeconds(1);

    // The next start opens the menu.
    auto next = StartGame(true);
    auto useNext = next->Use();
    // Waits for any scene other than the login, so a wrong turn, such as back into the training,
    // fails on the next line with its scene name instead of running out the limit.
    ASSERT_TRUE(next->RunUntil([&] { return Scene(*next) != "Login"; }, 600)) << Dump(*next);
    EXPECT_EQ(Scene(*next), "Menu");
}
