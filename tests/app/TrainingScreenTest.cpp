// A new player's first run in the window: the consent, the guest sign-in and the first-time
// setup clicked and typed, then the training with its keys and buttons (W for the movement
// stick, an arrow for the attack stick, the weapon buttons and the panels clicked with the
// mouse), ending in the menu. The fighter is put on each marker and the dummies take their hits
// from the test: walking and aiming are the fighter's own tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "OffscreenView.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/BulletDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/liveops/TutorialController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/training/TrainingController.h"
#include "game/training/TrainingTargetController.h"
#include "game/training/UITrainingController.h"
#include "platform/attribution/Attribution.h"

namespace {

using game::TrainingController;
using TutorialID = game::liveops::TutorialDataController::TutorialID;

class TrainingOnScreen : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.SignInAsGuest();
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "FirstSetCharacterInfo"; }, 900, "the setup"));
        screen.Seconds(0.5f);
        screen.Click("FirstSetCharacterInfoCanvas/NickNameInput");
        screen.Type("Rin");
        screen.Click("FirstSetCharacterInfoCanvas/GoButton");
        ASSERT_TRUE(screen.FramesUntil([&] { return screen.Scene() == "Map_Training"; }, 900, "the training map"));
        screen.Frames(3);
        auto use = screen.tw.Use();
        script = TrainingController::Instance();
        ASSERT_NE(script, nullptr);
        own = script->OwnFighter();
        ASSERT_NE(own, nullptr);
    }
    void Press(SDL_Keycode key) {
        screen.Key(key, true);
        screen.Frames(2);
        screen.Key(key, false);
        screen.Frames(2);
    }
    void StandOn(engine::GameObject& at) {
        auto use = screen.tw.Use();
        const engine::Vec3 p = at.GetTransform().Position();
        own->GetTransform().SetPosition(p);
        if (own->navMeshAgent) own->navMeshAgent->Warp(p);
    }
    void Hit(engine::GameObject& target) {
        auto use = screen.tw.Use();
        game::BulletDataController::BulletData hit;
        hit.Damage = 1000;
        target.SendMessage("HitByPlayerBullet", std::any(hit));
    }
    TutorialID Current() {
        auto use = screen.tw.Use();
        return game::liveops::TutorialController::CurrentTutorialID();
    }

    // A congratulation has finished opening, so its close button is where it is drawn.
    bool CongratulationOpen() {
        auto use = screen.tw.Use();
        for (auto* d : screen.tw->FindObjectsOfType<game::rewards::CongratulationDialog>())
            if (d->isShowing && d->isOpenCompleted) return true;
        return false;
    }

    TrainingController* script = nullptr;
    game::CharacterControllerInMatch* own = nullptr;
};

TEST_F(TrainingOnScreen, ANewPlayerPlaysTheTrainingWithKeysAndClicksAndReachesTheMenu) {
    screen.Seconds(4.9f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_MoveCharacter);
    ASSERT_TRUE(screen.Screenshot(dir.File("training.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);
    // The hint is drawn over the map: its panel differs from the ground beside it.
    ASSERT_TRUE(screen.Snap());
    const engine::Rect hint = screen.ScreenRectOf("Tutorial_MoveCharacter/Hint");
    ASSERT_GT(hint.width, 0);
    EXPECT_NE(screen.At(hint.x + 4, hint.y + 4), screen.At(hint.x + 4, hint.y - 30));

    Press(SDLK_w);
    screen.Seconds(0.6f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_MoveCharacterToTheLocation);
    for (auto& marker : script->targetLocations) {
        StandOn(*marker);
        screen.Frames(3);
    }
    screen.Seconds(2.1f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_Attack);
    Press(SDLK_UP);
    screen.Seconds(0.6f);
    for (auto& target : script->attackTargets) {
        ASSERT_TRUE(target->ActiveSelf());
        Hit(*target);
        screen.Seconds(1.1f);
    }
    ASSERT_EQ(Current(), TutorialID::Tutorial_PickItem);
    StandOn(*script->itemShowPosition);
    screen.Frames(3);
    ASSERT_EQ(Current(), TutorialID::Tutorial_UsingItem);

    // The switch button is covered until its step: a click lands on the cover.
    screen.Click("UITraining/UITrainingController/ChangeWeaponButton");
    EXPECT_EQ(own->data->DefaultWeapon, game::GameContrants::WeaponTypes::Gun);
    // The bomb picked up has its button on the bar: its number key, held with the pointer on the
    // dummy, throws it there, and the dummy's death moves the training on.
    int bombSlot = -1;
    {
        auto use = screen.tw.Use();
        engine::GameObject* bar = game::UITrainingController::Instance()->assignObjects.listItemInMatchRoot.Get();
        ASSERT_NE(bar, nullptr);
        const auto buttons = bar->GetTransform().Children();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->GetGameObject().Name() == "Item_Bomb") bombSlot = int(i);
    }
    ASSERT_GE(bombSlot, 0) << "no bomb button on the training's item bar";
    ASSERT_LT(bombSlot, 9);
    ASSERT_TRUE(screen.Snap());
    const engine::Vec2 dummy = screen.view.MapPoint(script->usingItemTarget->GetTransform().Position());
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = int(dummy.x);
    move.motion.y = int(dummy.y);
    SDL_PushEvent(&move);
    screen.Frames();
    screen.Key(SDLK_1 + bombSlot, true);
    screen.Frames(2);
    screen.Key(SDLK_1 + bombSlot, false);
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            auto use = screen.tw.Use();
            return script->usingItemTarget->GetComponent<game::TrainingTargetController>()->IsDead();
        },
        150, "the bomb killing the dummy"));
    screen.Seconds(3.1f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_ChangeDefaultWeapon);
    screen.Click("UITraining/UITrainingController/ChangeWeaponButton");
    EXPECT_EQ(own->data->DefaultWeapon, game::GameContrants::WeaponTypes::SecondWeapon);
    screen.Seconds(1.1f);
    Hit(*script->secondWeaponTarget);
    screen.Seconds(2.1f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_WeaponSelection);
    screen.Click("UITraining/UITrainingController/GunSelectionButton");
    screen.Seconds(0.5f);
    ASSERT_EQ(Current(), TutorialID::Tutorial_SelectWeapon);
    screen.Click("UITraining/WeaponSelectionDialog/Main/Frame/CloseButton");
    screen.Seconds(2.1f);
    ASSERT_TRUE(script->changedGunTarget->ActiveSelf());
    EXPECT_EQ(own->data->DefaultWeapon, game::GameContrants::WeaponTypes::Gun);
    Hit(*script->changedGunTarget);
    screen.Seconds(5.5f);

    // The rewards, each congratulation closed with its button, then the menu.
    int closed = 0;
    ASSERT_TRUE(screen.FramesUntil(
        [&] {
            if (screen.Scene() == "Menu") return true;
            if (CongratulationOpen()) {
                screen.Click("DialogRoot/CongratulationDialog/Main/CloseButton");
                screen.Seconds(0.5f);
                ++closed;
            }
            return false;
        },
        1500, "the menu"));
    EXPECT_GE(closed, 1);
    EXPECT_EQ(screen.tw->Service<platform::attribution::Attribution>().Count("af_tutorial_completion"), 1);
}

}  // namespace
