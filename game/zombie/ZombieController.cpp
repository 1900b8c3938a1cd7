#include "game/zombie/ZombieController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

namespace {
bool Started() { return MatchContext::IsStarted(); }
constexpr float kFar = 100000000;
}  // namespace

void ZombieController::RegisterOps(engine::OpRegistrar<ZombieController>& ops) {
    ops.Add("GetTarget", &ZombieController::GetTarget);
    ops.Add("CheckReachTarget", &ZombieController::CheckReachTarget);
    ops.Add("MoveController", &ZombieController::MoveController);
    ops.Add("AttackController", &ZombieController::AttackController);
    ops.Add("LookAtTarget", &ZombieController::LookAtTarget);
    ops.Add("HitByPlayerBullet", &ZombieController::HitByPlayerBullet);
    ops.Add("GetHit", &ZombieController::GetHitMessage);
    ops.Add("SlowMovement", &ZombieController::SlowMovementMessage);
    ops.Add("LockedTarget", &ZombieController::LockedTarget);
    ops.Add("UnlockedTarget", &ZombieController::UnlockedTarget);
    ops.Add("EnableMeleeAttackCollider", &ZombieController::EnableMeleeAttackCollider);
    ops.Add("EnableMeleeAttackColliderWithoutAutoDisable", &ZombieController::EnableMeleeAttackColliderWithoutAutoDisable);
    ops.Add("DisableMeleeAttackCollider", &ZombieController::DisableMeleeAttackCollider);
}

GameObject* ZombieController::Child(const std::string& name) const {
    return Extension::GetChildByName(&const_cast<GameObject&>(GetGameObject()), name);
}

engine::NavMeshAgent* ZombieController::Agent() const { return GetComponent<engine::NavMeshAgent>(); }

engine::Animator* ZombieController::GetAnimator() const {
    GameObject* model = Child("Model");
    return model ? model->GetComponent<engine::Animator>() : nullptr;
}

void ZombieController::Awake() {
    status.isCanAttack = true;
    if (auto row = ZombieDataController::Instance()->GetZombieDataByID(zombieID, true)) data = *row;
    if (GameObject* main = Child("Main")) main->GetTransform().SetLocalScale(Vec3(0));
    if (GameObject* other = Child("OtherObjects")) other->SetActive(false);
    if (GameObject* mark = Child("LockedTarget")) mark->SetActive(false);
    if (GameObject* volume = Child("MeleeAttackCollider"))
        if (auto* relay = volume->GetComponent<DetectCollision>()) {
            engine::Ref<GameObject> self(&GetGameObject());
            relay->onHit = [this, self](GameObject& touched) {
                if (self) AttackHitObject(touched);
            };
        }
    HideAttackVolumes();
    GetAnimationClipInfo();
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    Spawn(Vec3(0), nullptr);
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    InvokeRepeating("GetTarget", 0, 3);
    InvokeRepeating("CheckReachTarget", 0.23f, 0.3f);
    InvokeRepeating("MoveController", 0.2f, 0.2f);
    InvokeRepeating("AttackController", 0.15f, 0.15f);
    InvokeRepeating("LookAtTarget", 0.05f, 0.05f);
    OnAwake();
}

void ZombieController::Start() { OnStart(); }
void ZombieController::Update() {
    if (sinking) {
        GetTransform().SetPosition(GetTransform().Position() + Vec3(0, -1.7f, 0) * GetWorld().GetTime().deltaTime);
    }
    OnUpdate();
}
void ZombieController::LateUpdate() { OnLateUpdate(); }
void ZombieController::OnLateUpdate() {}

bool ZombieController::SetDataByLevel(int newLevel) {
    level = newLevel;
    auto row = ZombieDataController::Instance()->GetZombieDataWithLevel(zombieID, newLevel);
    if (!row) {
        GetWorld().GetLog().Error("ZombieController: no zombie data for " + zombieID);
        return false;
    }
    data = *row;
    if (adjustHealthByPlayerAmount) {
        const float percent = ZombieDataController::Instance()->baseData.PercentHealthAdjustByPlayerAmount;
        data.MaxHealth += percent * float(ZombieMatchController::S().maxPlayer - 1) / 100 * data.MaxHealth;
        data.CurrentHealth = data.MaxHealth;
    }
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    return true;
}

void ZombieController::Spawn(const Vec3&, std::function<void()>) {
    action = Action::Spawn;
    status.isSpawning = true;
    PlayAnimation("Spawn", 0.0001f, 0, [this] {
        status.isSpawning = false;
        if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(true);
        if (GameObject* other = Child("OtherObjects")) other->SetActive(true);
        Idle();
    }, false);
    Delay(0.2f, [this] {
        if (GameObject* main = Child("Main")) main->GetTransform().SetLocalScale(Vec3(1));
    });
}

CharacterControllerInMatch* ZombieController::TargetFighter() const {
    GameObject* t = currentTarget.Get();
    return t ? t->GetComponent<CharacterControllerInMatch>() : nullptr;
}

float ZombieController::DistanceToTarget() const {
    GameObject* t = currentTarget.Get();
    return t ? glm::length(t->GetTransform().Position() - GetTransform().Position()) : kFar;
}

void ZombieController::GetTarget() {
    if (status.dead || !Started()) return;
    ZombieMatchController* director = ZombieMatchController::Instance();
    CharacterControllerInMatch* best = nullptr;
    float bestDistance = kFar;
    const Vec3 here = GetTransform().Position();
    if (director) {
        for (CharacterControllerInMatch* f : director->Players()) {
            if (f->action == CharacterControllerInMatch::Actions::Dead) continue;
            const float d = glm::length(f->GetTransform().Position() - here);
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
    }
    if (best) {
        currentTarget = &best->GetGameObject();
        moveToPosition = best->GetTransform().Position();
        return;
    }
    // Nobody to chase: wander to a spawn point (the level's centre when it found none).
    if (director && !director->listSpawnPoint.empty()) moveToPosition = GetWorld().GetRandom().Pick(director->listSpawnPoint);
    else moveToPosition = Vec3(0);
    status.reachedTarget = false;
    currentTarget = nullptr;
}

void ZombieController::CheckReachTarget() {
    if (status.dead || !Started()) return;
    if (currentTarget.Get()) {
        CharacterControllerInMatch* f = TargetFighter();
        if (!f || f->action == CharacterControllerInMatch::Actions::Dead) {
            currentTarget = nullptr;
            GetTarget();
            return;
        }
        status.reachedTarget = DistanceToTarget() <= data.MaxAttackRange || status.isAttacking;
        return;
    }
    if (glm::length(GetTransform().Position() - moveToPosition) <= 0.8f) {
        ZombieMatchController* director = ZombieMatchController::Instance();
        if (director && !director->listSpawnPoint.empty())
            moveToPosition = GetWorld().GetRandom().Pick(director->listSpawnPoint);
    }
}

void ZombieController::MoveController() {
    if (status.gettingHit || status.dead || status.isSpawning || status.isJumping) return;
    if (!Started()) {
        Idle();
        return;
    }
    if (GameObject* t = currentTarget.Get()) {
        if (status.reachedTarget) {
            if (action != Action::Attack) Idle();
            return;
        }
        Run();
        if (auto* a = Agent(); a && a->Enabled()) a->SetDestination(t->GetTransform().Position());
        return;
    }
    if (status.isAttacking) return;
    Run();
    if (auto* a = Agent(); a && a->Enabled()) a->SetDestination(moveToPosition);
}

void ZombieController::SetAgentOn(bool on) {
    if (auto* a = Agent()) a->SetEnabled(on);
}

void ZombieController::SetNavSpeed(float speed) {
    if (auto* a = Agent()) a->speed = speed;
}

void ZombieController::Idle() {
    if (status.gettingHit || status.dead || status.isSpawning || action == Action::Idle) return;
    SetAgentOn(false);
    PlayAnimation("Idle", 0.3f, 0, nullptr, true);
    action = Action::Idle;
}

void ZombieController::Run() {
    if (status.gettingHit || status.dead || status.isSpawning || status.isJumping || action == Action::Run) return;
    if (lockedMove || !Started()) {
        Idle();
        return;
    }
    SetAgentOn(true);
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    PlayAnimation("Run", 0.2f, 0, nullptr, true);
    action = Action::Run;
}

void ZombieController::Walk() {
    if (status.gettingHit || status.dead || status.isSpawning) return;
    if (lockedMove || !Started()) {
        Idle();
        return;
    }
    SetAgentOn(true);
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 20);
    PlayAnimation("Walk", 0.2f, 0, nullptr, true);
    action = Action::Walk;
}

void ZombieController::LookAtTarget() {
    if (!Started() || status.dead) return;
    if (auto* a = Agent(); a && a->Enabled()) return;
    GameObject* t = currentTarget.Get();
    if (!t) return;
    const Vec3 here = GetTransform().Position();
    const Vec3 tp = t->GetTransform().Position();
    Vec3 dir = Vec3(tp.x, here.y, tp.z) - here;
    if (glm::length(dir) <= 0) return;
    GetTransform().SetRotation(engine::math::LookRotation(glm::normalize(dir)));
}

void ZombieController::HealthController() {
    if (Started() && data.MaxHealth > 0) shownFill = data.CurrentHealth / data.MaxHealth;
}

void ZombieController::PlayAnimation(const std::string& animationName, float normalizedTransitionTime, int layer,
                                     std::function<void()> onComplete, bool ignoreIfPlayingThisAnimation) {
    if (finishTask) CancelDelay(finishTask);
    finishTask = 0;
    onAnimationFinish = nullptr;
    engine::Animator* animator = GetAnimator();
    if (ignoreIfPlayingThisAnimation) {
        if (currentAnimationName == animationName) return;
        currentAnimationName = animationName;
        if (animator) animator->CrossFade(animationName, normalizedTransitionTime, layer);
    } else {
        currentAnimationName = animationName;
        if (animator) animator->Play(animationName, 0, 0);
    }
    onAnimationFinish = std::move(onComplete);
    if (!onAnimationFinish) return;
    // A clip the table does not know finishes at once rather than never.
    auto clip = listAnimationClipInfo.find(animationName);
    const float length = clip == listAnimationClipInfo.end() ? 0 : clip->second.Length;
    finishTask = Delay(length + normalizedTransitionTime, [this] {
        finishTask = 0;
        auto callback = std::move(onAnimationFinish);
        onAnimationFinish = nullptr;
        if (callback) callback();
    });
}

void ZombieController::GetAnimationClipInfo() {
    listAnimationClipInfo.clear();
    if (engine::Animator* animator = GetAnimator())
        for (const auto& c : animator->Clips()) listAnimationClipInfo[c.name] = {c.name, c.length, c.isLooping};
}

// --- attacks -------------------------------------------------------------------------------

void ZombieController::AttackController() {
    if (status.dead || status.isSpawning || !Started() || !status.reachedTarget || !status.isCanAttack) return;
    GetTarget();
    if (status.isAttacking || status.gettingHit || status.dead) return;
    SetAgentOn(false);
    LookAtTarget();
    action = Action::Attack;
    status.isAttacking = true;
    status.isCanAttack = false;
    // With nobody left to hit the attack is skipped, but the attack and its cool-down still end.
    std::string state;
    if (currentTarget.Get()) state = Attack();
    auto clip = listAnimationClipInfo.find(state);
    const float length = clip == listAnimationClipInfo.end() ? 0 : clip->second.Length;
    if (disableAttackTask) CancelDelay(disableAttackTask);
    disableAttackTask = Delay(length, [this] {
        disableAttackTask = 0;
        DisableIsAttacking();
    });
    if (canAttackTask) CancelDelay(canAttackTask);
    const float attackSpeed = std::clamp(data.AttackSpeed, 0.0f, 100.0f);
    canAttackTask = Delay((100 - attackSpeed) / 10, [this] {
        canAttackTask = 0;
        EnableCanAttack();
    });
}

std::string ZombieController::Attack() {
    std::string state = listMeleeAttackAnimationName.empty() ? "Attack1" : GetWorld().GetRandom().Pick(listMeleeAttackAnimationName);
    PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    return state;
}

void ZombieController::DisableIsAttacking() {
    status.isAttacking = false;
    HideAttackVolumes();
}

void ZombieController::EnableCanAttack() { status.isCanAttack = true; }

void ZombieController::HideAttackVolumes() {
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(false);
}

void ZombieController::EnableMeleeAttackCollider() {
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(true);
    if (meleeHideTask) CancelDelay(meleeHideTask);
    meleeHideTask = Delay(0.4f, [this] {
        meleeHideTask = 0;
        DisableMeleeAttackCollider();
    });
}

void ZombieController::EnableMeleeAttackColliderWithoutAutoDisable() {
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(true);
}

void ZombieController::DisableMeleeAttackCollider() { HideAttackVolumes(); }

void ZombieController::AttackHitObject(GameObject& touched) {
    if (touched.CompareTag("Player")) HitPlayer(touched);
}

void ZombieController::HitPlayer(GameObject& fighter) {
    if (auto* f = fighter.GetComponent<CharacterControllerInMatch>()) f->GetHit(data.Damage, data.ID, false);
}

// --- damage taken ----------------------------------------------------------------------------

float ZombieController::DamageOfRecord(const BulletDataController::BulletData& record, float zombieDodge) {
    float damage = record.Damage;
    if (record.RandomNumberForCritical <= record.Critical) damage *= 2;
    if (record.RandomNumberForDodge <= 100 - record.Accuracy + zombieDodge) damage *= 0.5f;
    return damage;
}

float ZombieController::AfterArmor(float damage, float armor) {
    // Armour past 500 would turn a hit into healing; it blocks everything instead.
    const float factor = std::clamp(1 - armor / 500, 0.0f, 1.0f);
    return std::max(0.0f, damage * factor);
}

void ZombieController::HitByPlayerBullet(const BulletDataController::BulletData& bulletData) {
    if (status.dead || status.isSpawning || !Started()) return;
    GetHit(DamageOfRecord(bulletData, data.Dodge), bulletData.PlayerShotID, true);
}

void ZombieController::GetHit(float damage, const std::string& hitByPlayerID, bool) {
    if (status.dead || status.isSpawning || !Started()) return;
    lastHitByPlayerID = hitByPlayerID;
    damage = AfterArmor(damage, data.Armor);
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (CharacterControllerInMatch* shooter = director ? director->GetPlayerByID(hitByPlayerID) : nullptr) {
        if (shooter->data && shooter->data->Stats) shooter->data->Stats->Score += int(damage);
    }
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->SetListPlayer();
    if (lockWhenGetHit) {
        status.gettingHit = true;
        SetAgentOn(false);
        HideAttackVolumes();
        action = Action::GetHit;
        PlayAnimation("GetHit", 0.1f, 0, [this] {
            status.gettingHit = false;
            SetAgentOn(true);
            Idle();
        }, false);
    }
    ChangeHealth(-damage);
}

void ZombieController::ChangeHealth(float healthChanged) {
    data.CurrentHealth += healthChanged;
    SetHealth();
    if (hideBarTask) CancelDelay(hideBarTask);
    hideBarTask = Delay(4, [this] {
        hideBarTask = 0;
        healthShown = false;
    });
}

void ZombieController::SetHealth() {
    healthShown = data.CurrentHealth > 0 && data.CurrentHealth < data.MaxHealth;
    if (healthShown) shownFill = data.CurrentHealth / data.MaxHealth;
    if (data.CurrentHealth <= 0) Dead();
}

void ZombieController::GetHeal(float percentHeal) {
    PlaySound("snd_heal", 1.5f);
    data.CurrentHealth = std::min(data.MaxHealth, data.CurrentHealth + percentHeal / 100 * data.MaxHealth);
    SetHealth();
}

void ZombieController::SlowMovement(float percentSlow, float time) {
    offerMoveSpeed = percentSlow / 100;
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    if (normalSpeedTask) CancelDelay(normalSpeedTask);
    normalSpeedTask = Delay(time, [this] {
        normalSpeedTask = 0;
        ToNormalMoveSpeed();
    });
    status.isSlowingMovement = true;
}

void ZombieController::ToNormalMoveSpeed() {
    offerMoveSpeed = 1;
    SetNavSpeed(data.MoveSpeed / 10);
    status.isSlowingMovement = false;
}

void ZombieController::LockedTarget(const std::string&) {
    PlaySound("snd_lockedTarget", 1.5f);
    Delay(1, [this] { PlaySound("snd_countdownTarget", 0.6f); }, true);
    if (GameObject* mark = Child("LockedTarget")) mark->SetActive(true);
}

void ZombieController::UnlockedTarget(const std::string&) {
    if (GameObject* mark = Child("LockedTarget")) mark->SetActive(false);
}

bool ZombieController::LockMarkShown() const {
    GameObject* mark = Child("LockedTarget");
    return mark && mark->ActiveSelf();
}

// --- death -----------------------------------------------------------------------------------

bool ZombieController::LastHitterIsLocal() const {
    ZombieMatchController* director = ZombieMatchController::Instance();
    CharacterControllerInMatch* f = director ? director->GetPlayerByID(lastHitByPlayerID) : nullptr;
    return f && f->isMine;
}

void ZombieController::LeaveAliveList() {
    if (ZombieMatchController* director = ZombieMatchController::Instance())
        std::erase_if(director->listZombieAlive, [this](const engine::Ref<GameObject>& z) { return z.Get() == &GetGameObject(); });
}

void ZombieController::Dead() {
    if (status.dead || status.isSpawning || !Started()) return;
    status.dead = true;
    PlayAnimation("Die", 0.1f, 0, nullptr, true);
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (GameObject* other = Child("OtherObjects")) other->SetActive(false);
    SetAgentOn(false);
    HideAttackVolumes();
    Delay(3, [this] {
        sinking = true;
        Delay(2, [this] { GetWorld().Destroy(&GetGameObject()); });
    });
    if (LastHitterIsLocal()) {
        DropGold(GetTransform().Position());
        if (auto* reward = rewards::RewardDataController::Instance())
            reward->EarnEXP(reward->GetEXPKilledZombie(data.EXP, level));
    }
    PlaySound("snd_zombie_" + std::to_string(GetWorld().GetRandom().Range(1, 4)), 2);
    healthShown = false;
    LeaveAliveList();
}

void ZombieController::DropGold(const Vec3& position) {
    if (data.GoldDrop.empty()) return;
    GoldDropController::DropGold(position + Vec3(0, 4, 0), GetWorld().GetRandom().Pick(data.GoldDrop));
}

void ZombieController::PlaySound(const std::string& soundName, float volume) {
    AudioController* audio = AudioController::Instance();
    if (!audio || !audio->isSoundOn) return;
    playedSounds.push_back(soundName);
    audio->PlaySound(soundName, volume);
}

void ZombieModelEvents::RegisterOps(engine::OpRegistrar<ZombieModelEvents>& ops) {
    ops.Add("EnableMeleeAttackCollider", &ZombieModelEvents::EnableMeleeAttackCollider);
    ops.Add("EnableMeleeAttackColliderWithoutAutoDisable", &ZombieModelEvents::EnableMeleeAttackColliderWithoutAutoDisable);
    ops.Add("DisableMeleeAttackCollider", &ZombieModelEvents::DisableMeleeAttackCollider);
}
void ZombieModelEvents::EnableMeleeAttackCollider() {
    if (auto* z = GetComponentInParent<ZombieController>()) z->EnableMeleeAttackCollider();
}
void ZombieModelEvents::EnableMeleeAttackColliderWithoutAutoDisable() {
    if (auto* z = GetComponentInParent<ZombieController>()) z->EnableMeleeAttackColliderWithoutAutoDisable();
}
void ZombieModelEvents::DisableMeleeAttackCollider() {
    if (auto* z = GetComponentInParent<ZombieController>()) z->DisableMeleeAttackCollider();
}

// --- kinds -----------------------------------------------------------------------------------

namespace {
std::string NearOrFar(ZombieController& z, float near, const std::string& nearState, const std::string& farState) {
    const std::string state = z.DistanceToTarget() <= near ? nearState : farState;
    z.PlayAnimation(state, 0.1f, 0, [&z] { z.Idle(); }, false);
    return state;
}
std::string MeleeState(ZombieController& z) {
    return z.listMeleeAttackAnimationName.empty() ? "Attack1" : z.GetWorld().GetRandom().Pick(z.listMeleeAttackAnimationName);
}
}  // namespace

std::string Zombie_03::Attack() { return NearOrFar(*this, kNear, MeleeState(*this), "Attack2"); }
std::string Zombie_09::Attack() { return NearOrFar(*this, kNear, "Attack2", "JumpingAttack"); }
std::string Zombie_10::Attack() { return NearOrFar(*this, kNear, MeleeState(*this), "Attack3"); }
std::string Zombie_13::Attack() { return NearOrFar(*this, kNear, "Attack2", "Attack1"); }

void Zombie_08::OnAwake() {
    if (GameObject* blast = Child("ExplosionCollider")) blast->SetActive(false);
}

void Zombie_08::Dead() {
    if (status.dead || status.isSpawning || !Started()) return;
    status.dead = true;
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    PlaySound("snd_zombie_" + std::to_string(GetWorld().GetRandom().Range(1, 4)), 2);
    PlayAnimation("Blowup_Prepair", 0.1f, 0, nullptr, true);
    isFlick = true;
    Flick();
    healthShown = false;
    Delay(kFuse, [this] { Explode(); });
}

void Zombie_08::Flick() {
    Delay(std::max(0.0f, timeToFlick), [this] {
        if (!isFlick) return;
        if (AudioController* audio = AudioController::Instance()) audio->PlaySound("snd_countdown", 3);
        currentMatColor = currentMatColor == 1 ? 2 : 1;
        flickColors.push_back(currentMatColor);
        timeToFlick -= 0.02f;
        if (isFlick) Flick();
    });
}

void Zombie_08::Explode() {
    isFlick = false;
    if (GameObject* blast = Child("ExplosionCollider")) blast->SetActive(true);
    if (GameObject* model = Child("Model")) model->SetActive(false);
    // Coins only: a bomber's kill brings no experience.
    if (LastHitterIsLocal()) DropGold(GetTransform().Position());
    LeaveAliveList();
    Delay(0.7f, [this] { GetWorld().Destroy(&GetGameObject()); });
}

}  // namespace game::zombie
