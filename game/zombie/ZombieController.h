#pragma once
// One zombie of a zombie level: it chases the nearest living fighter (or wanders between spawn
// points), attacks when in reach, takes hits with the critical/dodge/armour rule and dies with
// coins and experience for the local player. Kinds derive from it and replace a few virtual
// operations. Every rule acts only while the match is Started.
//
// Timers by name: "GetTarget", "CheckReachTarget", "MoveController", "AttackController",
// "LookAtTarget". Delayed calls: "DisableIsAttacking", "EnableCanAttack", "ToNormalMoveSpeed".
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "game/battle/BulletDataController.h"
#include "game/battle/ZombieMessages.h"
#include "game/foundation/MiniMap.h"
#include "game/zombie/ZombieDataController.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class NavMeshAgent;
class Collider;
class Image;
class Text;
}  // namespace engine

namespace game {
class CharacterControllerInMatch;
}

namespace game::zombie {

class ZombieController : public engine::Component {
    VEX_COMPONENT(ZombieController, engine::Component)

public:
    enum class Action { Idle = 0, Run = 1, Walk = 2, Crawl = 3, Spawn = 4, Roar = 5, Attack = 6, GetHit = 7, Die = 8 };

    struct Status {
        bool isCanAttack = true;
        bool isAttacking = false;
        bool reachedTarget = false;
        bool gettingHit = false;
        bool dead = false;
        bool isSpawning = false;
        bool isSlowingMovement = false;
        bool isJumping = false;
    };

    struct AnimationClipInfo {
        std::string Name;
        float Length = 0;
        bool IsLoop = false;
    };

    static void RegisterOps(engine::OpRegistrar<ZombieController>& ops);
    static constexpr const char* kBlastEffect = "Eff_BloodExplosion_1";
    static constexpr const char* kPuddleEffect = "Eff_BloodPuddle";
    static constexpr int kPoolSize = 10;

    std::string zombieID = "Zombie_01";
    Action action = Action::Spawn;
    Status status;
    std::map<std::string, AnimationClipInfo> listAnimationClipInfo;
    std::vector<std::string> listMeleeAttackAnimationName;
    ZombieDataController::ZombieData data;
    int level = 1;
    engine::Ref<engine::GameObject> currentTarget;
    engine::Vec3 moveToPosition{0, 0, 0};
    bool lockedMove = false;
    std::string currentAnimationName;
    std::string lastHitByPlayerID;
    bool lockWhenGetHit = true;
    int healthBarType = 1;
    bool adjustHealthByPlayerAmount = false;
    float offerMoveSpeed = 1;
    std::function<void()> onAnimationFinish;
    // Sounds this zombie played, oldest first ("snd_zombie_2", ...), while sound is on.
    std::vector<std::string> playedSounds;
    // The zombie's own voice: a new sound cuts the one it is playing.
    engine::Ref<engine::AudioSource> audioSource;
    // Its dot on the level's minimap, hidden once it dies.
    engine::Ref<MiniMapMarker> mapMarker;

    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // From the director right after creation; false when the table has no row for the kind.
    bool SetDataByLevel(int newLevel);

    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate();
    virtual void GetTarget();
    virtual void CheckReachTarget();
    virtual void Spawn(const engine::Vec3& position, std::function<void()> onComplete);
    virtual void MoveController();
    virtual void AttackController();
    virtual std::string Attack();
    virtual void HealthController();
    virtual void Idle();
    virtual void Run();
    virtual void Walk();
    virtual void Dead();
    virtual void HitPlayer(engine::GameObject& fighter);
    virtual void GetHit(float damage, const std::string& hitByPlayerID, bool playGetHitAnimation);
    virtual void ChangeHealth(float healthChanged);
    virtual void SetHealth();
    virtual void HitByPlayerBullet(const BulletDataController::BulletData& bulletData);
    virtual void DropGold(const engine::Vec3& position);
    virtual void LookAtTarget();
    virtual void AttackHitObject(engine::GameObject& touched);
    virtual void GetHeal(float percentHeal);
    virtual void PlaySound(const std::string& soundName, float volume);
    virtual void SlowMovement(float percentSlow, float time);
    virtual void GetAnimationClipInfo();

    virtual void LockedTarget(const std::string& alertIconName);
    virtual void UnlockedTarget(const std::string& alertIconName);
    // The weapons' messages.
    void GetHitMessage(const HitMessage& hit) { GetHit(hit.damage, hit.hitByPlayerID, hit.playGetHitAnimation); }
    void SlowMovementMessage(const SlowMessage& slow) { SlowMovement(slow.percentSlow, slow.time); }
    bool LockMarkShown() const;
    void ShowAlert(const std::string& alertName, bool isShow);
    void HideAllAlerts();
    static constexpr const char* kOverheadElement = "ZombieUIGameplayElenemt";
    static constexpr const char* kHealthLost = "HealthLost";
    // The overhead element, or none (tests and the screen read it).
    engine::GameObject* Overhead() const { return assignObjects.ui.Get(); }

    void ToNormalMoveSpeed();
    void DisableIsAttacking();
    void EnableCanAttack();
    void EnableMeleeAttackCollider();
    void EnableMeleeAttackColliderWithoutAutoDisable();
    void DisableMeleeAttackCollider();

    void PlayAnimation(const std::string& animationName, float normalizedTransitionTime, int layer,
                       std::function<void()> onComplete, bool ignoreIfPlayingThisAnimation);

    // Straight-line distance to the target; a large number without one.
    float DistanceToTarget() const;
    CharacterControllerInMatch* TargetFighter() const;
    engine::NavMeshAgent* Agent() const;
    engine::Animator* GetAnimator() const;
    // The damage a hit record deals before armour: critical doubles it, a dodge halves it.
    static float DamageOfRecord(const BulletDataController::BulletData& record, float zombieDodge);
    // What is left of a hit after armour; never negative, and a fifth off at Armor 100.
    static float AfterArmor(float damage, float armor);

protected:
    void HideMapMarker();
    // The shared opening of an attack: false when no attack starts now.
    bool BeginAttack();
    // The attack state lasts its clip (when `byClip`); the next attack waits for the cool-down.
    void ScheduleAttackEnd(const std::string& state, bool byClip = true);
    float ClipLength(const std::string& state) const;
    // The scene's "PlayerCamera" shakes as every heavy landing does.
    void ShakePlayerCamera() const;
    void SetAgentOn(bool on);
    void SetNavSpeed(float speed);
    void LeaveAliveList();
    bool LastHitterIsLocal() const;
    engine::GameObject* Child(const std::string& name) const;
    // Every attack volume goes off when an attack ends or is cut short.
    virtual void HideAttackVolumes();
    // A hit volume of the template hurts fighters through AttackHitObject.
    void WireVolume(engine::GameObject* volume);
    void Bleed();
    // Shown now, hidden `seconds` later (a newer call restarts the wait).
    void ShowFor(engine::GameObject* volume, float seconds, engine::TaskId& task);
    std::string blastPoolKey;
    std::string puddlePoolKey;

    engine::TaskId finishTask = 0;
    engine::TaskId disableAttackTask = 0;
    engine::TaskId canAttackTask = 0;
    engine::TaskId normalSpeedTask = 0;
    engine::TaskId meleeHideTask = 0;
    engine::TaskId hideBarTask = 0;
    // The overhead element and its parts; all none when the match shows none.
    struct AssignObjects {
        engine::Ref<engine::GameObject> ui;
        engine::Ref<engine::GameObject> listHealthBarRoot;
        engine::Ref<engine::GameObject> healthBarRoot;
        engine::Ref<engine::Image> healthBar;
        engine::Ref<engine::Text> healthIndex;
        engine::Ref<engine::GameObject> healthLostRoot;
        engine::Ref<engine::GameObject> alertRoot;
    };
    AssignObjects assignObjects;
    std::map<std::string, engine::Ref<engine::GameObject>> alerts;
    void AssignOverhead();
    void HideHealthBar();
    void RemoveOverhead();
    void ShowDamageNumber(float damage);
    bool sinking = false;
    bool healthShown = false;
    float shownFill = 1;

public:
    const std::string& BlastPoolKey() const { return blastPoolKey; }
    const std::string& PuddlePoolKey() const { return puddlePoolKey; }
    bool HealthBarShown() const { return healthShown; }
    float HealthFill() const { return shownFill; }
};

// On the zombie's "Model": the animator's events reach the zombie behaviour above it.
class ZombieModelEvents : public engine::Component {
    VEX_COMPONENT(ZombieModelEvents, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ZombieModelEvents>& ops);
    void EnableMeleeAttackCollider();
    void EnableMeleeAttackColliderWithoutAutoDisable();
    void DisableMeleeAttackCollider();
    // The kinds' own clip events, passed on by name to the zombie's object.
    void Forward(std::string_view operation);
#define VEX_ZOMBIE_EVENT(name) \
    void name() { Forward(#name); }
    VEX_ZOMBIE_EVENT(Attack1)
    VEX_ZOMBIE_EVENT(CreateRock)
    VEX_ZOMBIE_EVENT(ThrowRock)
    VEX_ZOMBIE_EVENT(CreateFallingRock)
    VEX_ZOMBIE_EVENT(EnableHealingMagic)
    VEX_ZOMBIE_EVENT(DisableHealingMagic)
    VEX_ZOMBIE_EVENT(ShootBullet)
    VEX_ZOMBIE_EVENT(RaiseMinions)
    VEX_ZOMBIE_EVENT(CreateTornado)
    VEX_ZOMBIE_EVENT(ThrowKnife)
    VEX_ZOMBIE_EVENT(PrepairToShoot)
    VEX_ZOMBIE_EVENT(Shoot)
    VEX_ZOMBIE_EVENT(JumpToTarget)
    VEX_ZOMBIE_EVENT(EnableSpitFlame)
    VEX_ZOMBIE_EVENT(DisableSpitFlame)
    VEX_ZOMBIE_EVENT(EnableAttack1)
    VEX_ZOMBIE_EVENT(EnableAttack2)
#undef VEX_ZOMBIE_EVENT
};

// The knife zombie: near melee, a thrown knife beyond 4 m. Event: "ThrowKnife".
class Zombie_03 : public ZombieController {
    VEX_COMPONENT(Zombie_03, ZombieController)
public:
    static constexpr float kNear = 4;
    static constexpr float kKnifeLife = 2;
    static void RegisterOps(engine::OpRegistrar<Zombie_03>& ops);
    std::string pfKnife = "ZombieKnifeProjectile";
    std::string Attack() override;
    void ThrowKnife();
};

// The bomber: on death the fuse burns 2.5 s, then it explodes (coins, no experience).
class Zombie_08 : public ZombieController {
    VEX_COMPONENT(Zombie_08, ZombieController)
public:
    static constexpr float kFuse = 2.5f;
    static void RegisterOps(engine::OpRegistrar<Zombie_08>&) {}
    int currentMatColor = 1;
    float timeToFlick = 0.3f;
    bool isFlick = false;
    // Colour changes of the fuse, 1 white and 2 red, oldest first.
    std::vector<int> flickColors;
    void OnAwake() override;
    void Dead() override;

private:
    void Flick();
    void Explode();
};

// The jumper: "Attack2" within 6 m, else it jumps onto the target. Event: "JumpToTarget".
class Zombie_09 : public ZombieController {
    VEX_COMPONENT(Zombie_09, ZombieController)
public:
    static constexpr float kNear = 6;
    static constexpr float kGroundReset = 3;
    static void RegisterOps(engine::OpRegistrar<Zombie_09>& ops);
    engine::Vec3 jumpToPosition{0, 0, 0};
    void AttackController() override;
    std::string Attack() override;
    void JumpToTarget();
    // Back on the ground where the jump began, whether or not it landed.
    void SetInGround();

protected:
    void HideAttackVolumes() override;

private:
    void Land();
    float groundHeight = 0;
    engine::TaskId groundTask = 0;
};

// The flame zombie: melee within 7 m, a flame spit beyond. Events: "EnableSpitFlame",
// "DisableSpitFlame", "EnableAttack1", "EnableAttack2".
class Zombie_10 : public ZombieController {
    VEX_COMPONENT(Zombie_10, ZombieController)
public:
    static constexpr float kNear = 7;
    static void RegisterOps(engine::OpRegistrar<Zombie_10>& ops);
    void OnAwake() override;
    std::string Attack() override;
    void EnableSpitFlame();
    void DisableSpitFlame();
    void EnableAttack1();
    void EnableAttack2();

protected:
    void HideAttackVolumes() override;

private:
    engine::TaskId spitHideTask = 0;
    engine::TaskId attack2HideTask = 0;
};

// An arrow of the archer; each arrow knows whether it has been shot, so an arrow readied in
// the hand never changes what one already in flight does.
class Zombie_12_Arrow : public engine::Component {
    VEX_COMPONENT(Zombie_12_Arrow, engine::Component)
public:
    bool isShoot = false;
};

// The archer: "Attack2" within 4 m, an arrow beyond. Events: "PrepairToShoot", "Shoot".
class Zombie_13 : public ZombieController {
    VEX_COMPONENT(Zombie_13, ZombieController)
public:
    static constexpr float kNear = 4;
    static constexpr float kArrowLife = 4;
    static void RegisterOps(engine::OpRegistrar<Zombie_13>& ops);
    std::string pfArrow = "ZombieArrow";
    engine::Ref<engine::GameObject> arrow;  // held, or the last one shot
    bool isShoot = false;                   // the last arrow readied has been shot
    void OnStart() override;
    std::string Attack() override;
    void PrepairToShoot();
    void Shoot();

private:
    void ArrowHit(const engine::Ref<engine::GameObject>& which, engine::GameObject& touched);
};

}  // namespace game::zombie
