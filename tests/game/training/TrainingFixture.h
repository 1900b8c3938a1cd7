#pragma once
// A signed-in player on the training map, with the records the script reads and writes loaded
// from the backend, on the test's manual clock. Helpers press the sticks and buttons and walk the
// script to a step as a player would.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/character/CharacterDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/liveops/TutorialController.h"
#include "game/liveops/TutorialDataController.h"
#include "game/rewards/RewardDataController.h"
#include "game/training/TrainingController.h"
#include "game/training/TrainingTargetController.h"
#include "game/training/UITrainingController.h"
#include "support/GameFixture.h"

namespace trainingtest {

using TutorialID = game::liveops::TutorialDataController::TutorialID;
using game::TrainingController;
using Step = TrainingController::Step;

struct TrainingMap : ::testing::Test {
    vtest::SignedInGame g;
    engine::World::Scope use = g.Use();
    TrainingController* script = nullptr;
    game::CharacterControllerInMatch* own = nullptr;

    // The rewards the training grants; set before Enter.
    game::rewards::RewardDataController::RewardList rewards{{"Gold", 150}};

    void Enter() {
        using namespace game;
        g.LoadRewardOwners();
        g.Load([](auto ok, auto fail) { liveops::TutorialDataController::Instance()->GetDataOnServer(ok, fail); });
        rewards::RewardDataController::Instance()->baseData.trainingRewards = rewards;
        // The match record's lists are the item and statistics controllers' own, as at a match start.
        auto& record = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        record.ItemsHaving = std::make_shared<economy::ItemDataController::ItemList>();
        record.Stats = StatsDataController::Instance()->statsInMatch;
        g.tw->Scenes().Load("Map_Training");
        g.tw.Step(2);
        script = TrainingController::Instance();
        ASSERT_NE(script, nullptr);
        own = script->OwnFighter();
        ASSERT_NE(own, nullptr);
    }

    void Seconds(float s) { g.tw.StepSeconds(s); }
    engine::Input& In() { return g.tw->Service<engine::Input>(); }
    // A press and release of a stick, through its keys.
    void Tap(const char* horizontal) {
        In().SetAxis(horizontal, 1);
        g.tw.Step(2);
        In().SetAxis(horizontal, 0);
        g.tw.Step(2);
    }
    void TapMove() { Tap("Horizontal_Movement"); }
    void TapAttack() { Tap("Horizontal_Shoot"); }

    static TutorialID Current() { return game::liveops::TutorialController::CurrentTutorialID(); }
    bool Shown(TutorialID id) { return g.tw->Find(game::liveops::TutorialDataController::Name(id)) != nullptr; }
    static bool Active(const engine::Ref<engine::GameObject>& go) { return go && go->ActiveSelf(); }
    // "Good job!" comes with its sound: how many so far.
    int GoodJobs() {
        int n = 0;
        for (const auto& clip : g.GameSounds()) n += clip == "snd_pickItem";
        return n;
    }
    std::string Alert() { return game::UITrainingController::Instance()->TextAlertShown(); }

    void Place(engine::Vec3 at) {
        own->GetTransform().SetPosition(at);
        if (own->navMeshAgent) own->navMeshAgent->Warp(at);
        g.tw.Step(3);
    }
    void Walk(const engine::Ref<engine::GameObject>& marker) { Place(marker->GetTransform().Position()); }
    void Walk(const engine::GameObject* marker) { Place(marker->GetTransform().Position()); }

    static void Shoot(engine::GameObject& target, float damage) {
        game::BulletDataController::BulletData hit;
        hit.Damage = damage;
        target.SendMessage("HitByPlayerBullet", std::any(hit));
    }
    static void Kill(engine::GameObject& target) { Shoot(target, 1000); }

    // ---- the script up to a step, as a player plays it ----
    void ToMovement() {
        Enter();
        Seconds(2.3f + 2.5f + 0.1f);
    }
    void ToAttack() {
        ToMovement();
        TapMove();
        Seconds(0.6f);
        for (auto& marker : script->targetLocations) Walk(marker);
        Seconds(2.1f);
    }
    void ToPickItem() {
        ToAttack();
        TapAttack();
        Seconds(0.6f);
        for (size_t i = 0; i < script->attackTargets.size(); ++i) {
            Kill(*script->attackTargets[i]);
            Seconds(1.1f);
        }
    }
    void ToUsingItem() {
        ToPickItem();
        Place(script->itemShowPosition->GetTransform().Position());
    }
    void ToChangeWeapon() {
        ToUsingItem();
        script->usingItemTarget->SendMessage("HitByBomb", std::any(50.0f));
        Seconds(3.1f);
    }
    void ToWeaponSelection() {
        ToChangeWeapon();
        ASSERT_TRUE(g.Press("UITraining/UITrainingController/ChangeWeaponButton"));
        Seconds(1.1f);
        Kill(*script->secondWeaponTarget);
        Seconds(2.1f);
    }
    void ToLastTarget() {
        ToWeaponSelection();
        ASSERT_TRUE(g.Press("UITraining/UITrainingController/GunSelectionButton"));
        Seconds(0.5f);
        ASSERT_TRUE(g.Press(std::string(kPanel) + "CloseButton"));
        Seconds(2.1f);
    }
    static constexpr const char* kPanel = "UITraining/WeaponSelectionDialog/Main/Frame/";
    static constexpr const char* kGunGrid = "UITraining/WeaponSelectionDialog/Main/Frame/ListGunRoot/ListGunsGrid/";
};

}  // namespace trainingtest
