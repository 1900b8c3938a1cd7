#pragma once
// The fighter: the body of one player in a match (the own player's, a copy of another client's,
// a bot's) in the battle match, the training map and the zombie mode. The offline, networked
// and training fighters derive from it and replace its virtual operations.
//
// Who drives it: `isMine` (this client's player) and `useAI` (a bot this client runs). Only an
// owned fighter reads the sticks or a bot brain, starts attacks and sends remote calls.
// The own fighter's `data` is the player's match record itself
// (`CharacterDataController::currentCharacterDataInMatch`), never a copy.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "game/battle/BulletDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "game/foundation/Payload.h"
#include "game/foundation/Record.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class Image;
class NavMeshAgent;
class RectTransform;
class Text;
}  // namespace engine

namespace platform::rooms {
class NetworkView;
}

namespace game {

class GunController;
class SecondWeaponController;
class MatchContext;

class CharacterControllerInMatch : public engine::Component {
    VEX_COMPONENT(CharacterControllerInMatch, engine::Component)

public:
    using CharacterDataInMatch = character::CharacterDataController::CharacterDataInMatch;
    using WeaponTypes = GameContrants::WeaponTypes;
    using BulletData = BulletDataController::BulletData;

    // Template and resource names.
    static constexpr const char* kHeadElement = "CharacterUIGameplayElement";
    static constexpr const char* kEmojiTemplate = "CharacterEmoji";
    static constexpr const char* kBloodEffect = "Eff_BloodExplosion_1";
    static constexpr const char* kNoAnimation = "No-Animation";
    static constexpr float kCrossFadeSeconds = 0.1f;

    enum class Actions { NoAction = 0, Idle = 1, Run = 2, Attack = 3, GetHit = 4, Dead = 5 };
    VEX_ENUM_RANGE(Actions, NoAction, Dead)
    static const char* ActionName(Actions a);
    // Exact names only; an unknown name is none.
    static std::optional<Actions> ParseAction(std::string_view name);

    // The fighter's flags; travels whole between clients. A fresh record (all clear, IsActive
    // set) replaces it at death and at respawn.
    struct Status {
        bool IsActive = true;
        bool GunShooting = false;
        bool SecondWeaponAttacking = false;
        bool Respawning = false;
        bool GettingHit = false;
        bool UsingShield = false;
        bool UsingMagnet = false;
        bool HoldingItem = false;
        std::string HoldingItemID;
        bool ThrowingItem = false;
        bool UsingPowerUp = false;
        bool IsSlowingMovement = false;
        VEX_RECORD(Status, VEX_FIELD(IsActive), VEX_FIELD(GunShooting), VEX_FIELD(SecondWeaponAttacking),
                   VEX_FIELD(Respawning), VEX_FIELD(GettingHit), VEX_FIELD(UsingShield), VEX_FIELD(UsingMagnet),
                   VEX_FIELD(HoldingItem), VEX_FIELD(HoldingItemID), VEX_FIELD(ThrowingItem), VEX_FIELD(UsingPowerUp),
                   VEX_FIELD(IsSlowingMovement))
    };

    // A fighter's whole state for a client that joins: its record, status and action.
    struct FullData {
        CharacterDataInMatch Data;
        Status FighterStatus;
        Actions Action = Actions::NoAction;
        VEX_RECORD(FullData, VEX_FIELD(Data), VEX_FIELD(FighterStatus), VEX_FIELD(Action))
    };

    // The weapon components in use; each keeps the last of its kind while the other is out.
    struct Weapon {
        engine::Ref<GunController> Gun;
        engine::Ref<SecondWeaponController> SecondWeapon;
    };
    // The weapon mounts among the fighter's children.
    struct WeaponRoot {
        engine::Ref<engine::GameObject> Root;   // "WeaponRoot", hidden while an item is held
        engine::Ref<engine::GameObject> Gun;    // "GunRoot"
        engine::Ref<engine::GameObject> Sword;  // "SwordRoot"
        engine::Ref<engine::GameObject> Axe;    // "AxeRoot"
    };
    struct AnimationClipInfo {
        std::string Name;
        float Length = 0;
        bool IsLoop = false;
        VEX_RECORD(AnimationClipInfo, VEX_FIELD(Name), VEX_FIELD(Length), VEX_FIELD(IsLoop))
    };

    static void RegisterOps(engine::OpRegistrar<CharacterControllerInMatch>& ops);

    // ---- fields ----
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::RectTransform> uiRoot;
    engine::Ref<engine::GameObject> playerInfoUI;
    engine::Ref<platform::rooms::NetworkView> photonView;
    engine::Ref<engine::Image> healthBar;
    engine::Ref<engine::Text> playerNameTxt;
    engine::Ref<engine::NavMeshAgent> navMeshAgent;
    WeaponRoot weaponRoot;
    engine::Ref<engine::GameObject> itemRoot;
    engine::Ref<engine::GameObject> emojiRoot;
    engine::Ref<engine::GameObject> effectRoot;
    engine::Ref<MiniMapMarker> mapMarker;
    engine::Ref<engine::GameObject> lockedTarget;
    engine::Ref<engine::GameObject> alertRoot;
    engine::Ref<engine::GameObject> secondWeaponCollider;
    // The match record: the player's own for the own fighter, else `ownedData`. None until a
    // bot's creator hands it one.
    CharacterDataInMatch* data = nullptr;
    std::shared_ptr<CharacterDataInMatch> dataBeforePowerUp;
    Weapon weapon;
    Actions action = Actions::NoAction;
    Status status;
    engine::Ref<engine::GameObject> holdingItemGO;
    std::vector<std::string> emojisWhenKilledEnemy{"emoji_bigsmile", "emoji_cool", "emoji_kiss", "emoji_silly"};
    std::vector<std::string> emojisWhenWereKilled{"emoji_dead", "emoji_cry", "emoji_disappoint", "emoji_angry"};
    std::map<std::string, engine::Ref<engine::GameObject>> emojis;
    std::map<std::string, engine::Ref<engine::GameObject>> alerts;
    bool lockedMove = false;
    bool lockedAttack = false;
    std::string lastHitByPlayerID;
    std::map<std::string, AnimationClipInfo> listAnimationClipInfo;
    engine::Ref<engine::AudioSource> audioSource;
    bool isMine = false;
    bool useAI = false;
    float offerMoveSpeed = 1;
    std::vector<engine::Vec3> bulletSpawnPositions;
    bool isPressingAttack = false;
    float attackSpeedTime = 0;
    bool isCanAttack = true;
    engine::Ref<engine::GameObject> eff_PowerUpCharacter;
    engine::Vec3 throwItemToPosition{0, 0, 0};
    int changedHealthIndex = 0;
    std::array<std::string, 5> currentAnimationName;
    int currentAnimatorLayerIndex = 0;
    // The completion of the last state started; each layer keeps its own (below), so a state
    // on one layer never drops the pending completion of another.
    std::function<void()> onAnimationComplete;

    // Gives a bot or a copy its own record (a copy of `record`) and points `data` at it.
    void SetOwnedData(const CharacterDataInMatch& record);
    bool IsOwned() const { return isMine || useAI; }

    // The damage rule: what a fighter of `team`, `id` and `dodge` loses to a hit; none when the
    // hit does not count (its own team, its own shot, a shield). Critical doubles, a dodge halves;
    // both comparisons include equality. The record is only read.
    static std::optional<float> DamageOf(const BulletData& hit, const std::string& id, int team, float dodge,
                                         bool shielded);
    bool IsDead() const { return action == Actions::Dead; }

    // ---- engine hooks ----
    void Awake() override { OnAwake(); }
    void Start() override { OnStart(); }
    void Update() override { OnUpdate(); }
    void LateUpdate() override { OnLateUpdate(); }

    // ---- virtual operations, in slot order ----
    virtual void OnAwake();
    virtual void OnStart();
    virtual void OnUpdate();
    virtual void OnLateUpdate();
    virtual void AssignObjects();
    virtual void GetAnimationClipInfo();
    virtual void SetHeadInfo();
    virtual void SetCharacterSkin();
    virtual void SetWeapon(WeaponTypes weaponType);
    virtual void RPC_SetWeapon(int weaponType, const Bytes& weaponData);
    virtual void ChangeDefaultWeapon();
    virtual void MovementController();
    virtual void AttackRotateController();
    virtual void StartAttack();
    virtual void EndAttack();
    virtual void GunShoot();
    virtual void doShoot(engine::Vec3 position, engine::Quat rotation, std::vector<engine::Vec3> spawnPositions,
                         float randomNumberForCritical, float randomNumberForDodge);
    virtual void SecondWeaponAttack();
    virtual void doSecondWeaponAttack(engine::Vec3 position, engine::Quat rotation, float randomNumberForCritical,
                                      float randomNumberForDodge);
    virtual void CheckHealth();
    virtual void PowerUp();
    virtual void UnPowerUp();
    // False when the fighter already has that action (or the name is none).
    virtual bool SetAction(const std::string& actionName, bool sendToOthers);
    virtual void Move(engine::Vec3 direction, bool isRotate);
    virtual void Rotate(engine::Quat rotation);
    virtual void Idle(bool doThisEvenDoing);
    virtual void Dead(const std::string& lastHitByPlayer);
    virtual void KilledEnemy(const std::string& enemyWereKilledID);
    virtual void DropGold(engine::Vec3 position);
    virtual void HoldItem(const std::string& itemID);
    virtual void ThrowItem(engine::Vec3 position);
    virtual void ItemOutHand();
    virtual void doThrowItem(engine::Vec3 position);
    virtual void FinishThrow();
    virtual void FireRocket(engine::GameObject* target);
    virtual void FireRocket(const std::string& targetPlayerID);
    virtual void GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation);
    virtual void HitByPlayerBullet(const BulletData& bulletData);
    virtual void GetHeal(float percent);
    virtual void GetShield(float seconds);
    virtual void UseMagnet(float seconds);
    virtual void UnUseMagnet();
    virtual void LockedTarget(const std::string& alertName);
    virtual void UnlockedTarget(const std::string& alertName);
    virtual void SlowMovement(float percent, float seconds);
    virtual void ShowAlert(const std::string& alertName, bool isShow);
    virtual void HideAllAlerts();
    virtual void Respawn(engine::Vec3 newPosition);
    virtual void StartRespawning();
    virtual void AddEmoji(const std::string& emojiName, float timeToDestroy);
    virtual void RPC_AddEmoji(const std::string& emojiName, float timeToDestroy);
    virtual void SendChangeFullData();
    virtual void ChangeFullData(const Bytes& fullData);
    virtual void SendChangeStatus();
    virtual void ChangeStatus(const Bytes& statusData);
    virtual void ChangeHealth(float health);
    virtual void SendChangeHealth(float health);
    virtual void ChangeDeadCount(int count);
    virtual void ChangeKillCount(int count);
    virtual void ChangeRotation(engine::Quat rotation);
    virtual void ChangePosition(engine::Vec3 position);
    virtual void RPC_PlayAnimation(const std::string& animationName, int layer, bool crossFade, bool playEvenPlaying,
                                   float normalizedTime);
    virtual void doPlayAnimation(const std::string& animationName, int layer, bool crossFade, bool playEvenPlaying,
                                 float normalizedTime);
    virtual void PlaySound(const std::string& soundName, float volume = 1);
    virtual void PlaySound(const engine::AudioClip* clip, float volume = 1);

    // ---- non-virtual operations ----
    void SetInfoByData();
    void LockMove();
    void FootStep();
    void EnableColliderSecondWeapon() {}
    void ToNormalMoveSpeed();
    void DoneAnimation();
    void PlayAnimation(Actions actionToPlay, int layer, bool crossFade, bool playEvenPlaying, float normalizedTime = 0,
                       std::function<void()> onComplete = nullptr);
    void PlayAnimation(const std::string& animationName, int layer, bool crossFade, bool playEvenPlaying,
                       float normalizedTime = 0, std::function<void()> onComplete = nullptr);
    // "Base-"/"Upper-" + Gun, Sword or Axe + "-" + the action; empty for another layer.
    std::string GetAnimationName(Actions actionToPlay, int layer) const;
    bool CheckAnimationIsRunning(const std::string& animationName, int layer) const;
    void SetAllEmojis();
    void SetAllAlerts();
    void RemoveAllRigidbody();

protected:
    // Whether the attack interval, power-up, throw, hit phase, lock-on, rocket, respawn, emoji
    // and cross-fade waits run in real time (untouched by the time scale) rather than game time.
    virtual bool WaitsInRealTime() const { return false; }
    // Plays the upper body's idle for what the hands hold (the last step of moving and idling).
    void PlayUpperIdle();
    bool MeleeIsDefault() const;
    // Puts a copy of the item template in the empty hand, weapons away, and holds it (pose and
    // state); null, weapons back, when there is no such template. The caller sizes it and
    // tells it its holder.
    engine::GameObject* TakeItemInHand(const std::string& itemID);

private:
    void DoneAnimationOnLayer(int layer);
    // The pending end of a power-up; a second power-up is refused while it is set.
    engine::TaskId pendingUnPowerUp = 0;
    bool AttackBlocked() const;
    // isCanAttack is false for attackSpeedTime, then the attack repeat runs.
    void ScheduleAttackRepeat();
    void AttackRepeat();

    std::shared_ptr<CharacterDataInMatch> ownedData;
    std::array<std::function<void()>, 5> layerCompletion;
    std::array<engine::TaskId, 5> pendingDone{};
};

}  // namespace game

VEX_PAYLOAD(game::CharacterControllerInMatch::Status, game::PayloadType::FighterStatus);
VEX_PAYLOAD(game::CharacterControllerInMatch::Actions, game::PayloadType::FighterActions);
VEX_PAYLOAD(game::CharacterControllerInMatch::FullData, game::PayloadType::FighterFullData);
