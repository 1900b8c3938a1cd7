#pragma once
// The training map's script: a new player's first match, offline and alone, with no clock and no
// bots. It walks the player through moving to markers, shooting dummies, picking up and throwing
// a bomb, switching to the melee weapon and choosing a weapon; each step shows its tutorial
// overlay and unlocks the control it teaches. At the end the training counts as done, its rewards
// are granted and the game goes to the menu.
//
// It is also the scene's MatchContext, so the fighter, bullets and items of the battle match
// work here unchanged.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/Singleton.h"

namespace engine {
class GameObject;
class Scene;
class Transform;
struct MapDefinition;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class TrainingController : public engine::Component, public MatchContext {
    VEX_COMPONENT(TrainingController, engine::Component)

public:
    using WeaponTypes = GameContrants::WeaponTypes;

    static constexpr const char* kFighterTemplate = "CharacterInTraining";
    static constexpr const char* kTargetTemplate = "TrainingTarget";
    static constexpr const char* kMusic = "bg_battle_gameplay";
    static constexpr const char* kGoodJob = "Good job!";
    static constexpr const char* kUsingItemTarget = "UsingItemTarget";
    static constexpr const char* kSecondWeaponTarget = "SecondWeaponTarget";
    static constexpr const char* kChangedGunTarget = "ChangedGunTarget";
    static constexpr const char* kBombItem = "Item_Bomb";

    // The script's steps that a single event may enter only once.
    enum class Step {
        YourCharacter, MoveCharacter, FirstMove, LastLocation, Attack, FirstAttack, LastAttackTarget, PickItem,
        PickedItem, UsingItemTargetDead, ChangeDefaultWeapon, ChangedDefaultWeapon, SecondWeaponTargetDead,
        WeaponSelection, FirstWeaponSelection, ChangedGunTargetDead, Completed, Rewards, BackToMenu, Count
    };

    // The scene's script; none outside the training map.
    static TrainingController* Instance();
    // What the training map needs on its ground and walls: the script with its markers, dummies,
    // panels and banners, the HUD, the sticks, the camera rig and the training fighter.
    static void SetUpScene(engine::World& world, engine::Scene& scene, const engine::MapDefinition& map);
    static void RegisterOps(engine::OpRegistrar<TrainingController>& ops);

    // ---- set in the scene ----
    engine::Ref<engine::GameObject> welcomeAlert;
    engine::Ref<engine::GameObject> completedAlert;
    std::vector<engine::Ref<engine::GameObject>> targetLocations;
    std::vector<engine::Ref<engine::GameObject>> attackTargets;
    engine::Ref<engine::GameObject> usingItemTarget;
    engine::Ref<engine::GameObject> secondWeaponTarget;
    engine::Ref<engine::GameObject> changedGunTarget;
    engine::Ref<engine::GameObject> itemShowPosition;
    engine::Ref<engine::GameObject> blockAttack;
    engine::Ref<engine::GameObject> blockMove;
    engine::Ref<engine::GameObject> blockChangeWeaponButton;
    engine::Ref<engine::GameObject> blockWeaponSelectionButton;
    // ---- state ----
    int currentTargetLocation = 0;
    int currentAttackTarget = 0;
    bool isFirstTouchMove = false;
    bool isFirstTouchAttack = false;
    bool isWeaponSelectionClicked = false;
    engine::Ref<CharacterControllerInMatch> characterController;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void LockAttack(bool isLock);
    void LockMove(bool isLock);
    void LockChangeWeaponButton(bool isLock);
    void LockWeaponSelectionButton(bool isLock);

    // The script's entries, called by the scene's markers, dummies, pickups and HUD.
    void ReachTargetLocation();
    void AttackTargetDead(engine::GameObject& target);
    void PickedItem();
    void ChangedDefaultWeapon();
    void WeaponSelectionClicked();

    // Whether a one-shot step has run (the tests read the script's progress through it).
    bool Done(Step step) const { return done[size_t(step)]; }

    // MatchContext
    Master::GameMode Mode() const override { return Master::GameMode::Training; }
    const std::vector<engine::Vec3>& SpawnPoints() const override { return noSpawnPoints; }
    std::vector<CharacterControllerInMatch*> Players() override;
    CharacterControllerInMatch* OwnFighter() override { return characterController.Get(); }
    float RespawnTime() const override { return -1; }
    engine::Vec3 OverHeadPosition() const override { return overHeadPosition; }
    engine::GameObject* AddUIGameplayElement(const std::string& templateName, engine::GameObject& target) override;
    engine::Vec2 GameplayUiSize() const override;
    void ShowTextAlert(const std::string& text) override;
    void OwnFighterStarted(CharacterControllerInMatch& fighter) override;
    void OwnFighterPickedItem(const std::string& itemID) override;
    void ItemPickedUp(const std::string& itemID) override;
    // The weapon panel closed (1 s ago, real time): step 18, on every close.
    void DoneWeaponSelection() override;

private:
    // True the first time only: one event never runs a step twice (a dummy reported dead twice
    // must not grant the rewards twice).
    bool Once(Step step);
    void After(float seconds, std::function<void()> then);
    void GoodJob();
    static void Show(engine::GameObject* go, bool show);
    void ShowYourCharacter();
    void UnlockMove();
    void UnlockAttack();
    void ShowPickItem();
    void ShowChangeDefaultWeapon();
    void ShowWeaponSelection();
    void Complete();
    void GrantRewards();
    void GoToMenu();

    bool done[size_t(Step::Count)] = {};
    std::vector<engine::Vec3> noSpawnPoints;
    engine::Vec3 overHeadPosition{0, 12, 0};
};

}  // namespace game
