/*
 * Runs the zombies of a match: spawning, choosing and chasing a fighter, attacking, taking damage
 * and dying, with extra kinds that replace single steps. Awake starts repeating ticks that share
 * the status flags, the current action and currentTarget: GetTarget picks whom to chase,
 * CheckReachTarget decides whether that fighter is in range, and MoveController and
 * AttackController act on the answer. An attack claims its flags in BeginAttack, plays a clip, and
 * is released by timers set in ScheduleAttackEnd. Damage flows from GetHit through ChangeHealth
 * and SetHealth to Dead. ZombieModelEvents passes calls made on the model up to the zombie, which
 * is how hit volumes and projectiles are timed.
 */
#include "game/zombie/ZombieController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/MatchContext.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/ParabolMovement.h"
#include "game/foundation/SimpleMove.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

namespace {
bool Started() { return MatchContext::IsStarted(); }
// Stands for "no target" as a distance, so range checks against it fail, and it is the starting
// value for the nearest-fighter search in GetTarget.
constexpr float kFar = 100000000;
}  // namespace

// The strings are the names other code calls by, including the InvokeRepeating calls in Awake, so
// renaming one here means renaming it there too. GetHit and SlowMovement are bound to separate
// message versions of those methods.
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

// The object is looked up by name on each call and callers must expect null. The const_cast lets
// const methods such as LockMarkShown share this lookup.
GameObject* ZombieController::Child(const std::string& name) const {
    return Extension::GetChildByName(&const_cast<GameObject&>(GetGameObject()), name);
}

engine::NavMeshAgent* ZombieController::Agent() const { return GetComponent<engine::NavMeshAgent>(); }

// The animator is taken from the Model child, not from the zombie's own object, and a missing
// model gives null.
engine::Animator* ZombieController::GetAnimator() const {
    GameObject* model = Child("Model");
    return model ? model->GetComponent<engine::Animator>() : nullptr;
}

void ZombieController::Awake() {
    status.isCanAttack = true;
    audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource.Get()) audioSource = GetGameObject().AddComponent<engine::AudioSource>();
    // The row for the bare ID fills data before a level is known; SetDataByLevel replaces it
    // later. With no row, data keeps its default values.
    if (auto row = ZombieDataController::Instance()->GetZombieDataByID(zombieID, true)) data = *row;
    // The body is shrunk to nothing until Spawn restores the scale, and OtherObjects stays off
    // until the spawn clip has finished.
    if (GameObject* main = Child("Main")) main->GetTransform().SetLocalScale(Vec3(0));
    if (GameObject* other = Child("OtherObjects")) other->SetActive(false);
    if (GameObject* mark = Child("LockedTarget")) mark->SetActive(false);
    if (GameObject* marker = Child("MapMarker")) mapMarker = marker->GetComponent<MiniMapMarker>();
    AssignOverhead();
    WireVolume(Child("MeleeAttackCollider"));
    HideAttackVolumes();
    // Must run before Spawn: PlayAnimation takes the clip length from this table, and without it
    // the spawn would count as finished almost at once.
    GetAnimationClipInfo();
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    Spawn(Vec3(0), nullptr);
    // The table's speed is ten times the agent's: MoveSpeed 30 at the normal factor 1 gives 3, and
    // at a slowed factor of 0.5 gives 1.5.
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    // The first search runs without delay, and the other ticks start a little later, so they
    // normally find a target already chosen. Each tick checks the status flags itself, because
    // none of them is cancelled on death.
    InvokeRepeating("GetTarget", 0, 3);
    InvokeRepeating("CheckReachTarget", 0.23f, 0.3f);
    InvokeRepeating("MoveController", 0.2f, 0.2f);
    InvokeRepeating("AttackController", 0.15f, 0.15f);
    InvokeRepeating("LookAtTarget", 0.05f, 0.05f);
    // Hit effects come from two small pools of this zombie's own, released when it goes.
    const std::string id = std::to_string(GetGameObject().InstanceId());
    // The instance number in front keeps each zombie's pools apart, so OnDestroy can remove its
    // own without touching those of another zombie with the same effects.
    blastPoolKey = id + kBlastEffect;
    puddlePoolKey = id + kPuddleEffect;
    if (Extension* pools = Extension::Instance()) {
        const Vec3 at = GetTransform().Position();
        pools->CreateObjectPool(blastPoolKey, kBlastEffect, kPoolSize, &GetGameObject(), at + Vec3(0, 1, 0), 2);
        pools->CreateObjectPool(puddlePoolKey, kPuddleEffect, kPoolSize, &GetGameObject(), at + Vec3(0, 0.2f, 0), 2);
    }
    // The hook for kinds comes last, when the base volumes, clip table and pools are already set
    // up.
    OnAwake();
}

void ZombieController::OnDestroy() {
    RemoveOverhead();
    // The keys are filled near the end of Awake, so an empty key means no pools were requested and
    // there is nothing to remove.
    if (blastPoolKey.empty()) return;
    if (Extension* pools = GetWorld().StaticsOf<Extension>().instance.Get()) {
        pools->RemoveObjectPool(blastPoolKey);
        pools->RemoveObjectPool(puddlePoolKey);
    }
}

// Asks the match for an overhead element and keeps references to its parts. Without a match or an
// element the references stay null, and the methods that use them do nothing.
void ZombieController::AssignOverhead() {
    MatchContext* match = MatchContext::Current();
    GameObject* ui = match ? match->AddUIGameplayElement(kOverheadElement, GetGameObject()) : nullptr;
    if (!ui) return;
    assignObjects.ui = ui;
    GameObject* bars = Extension::GetChildByName(ui, "HealthBars");
    assignObjects.listHealthBarRoot = bars;
    // One bar is chosen by type and its siblings are switched off: healthBarType 2 keeps
    // HealthBar_2. A type with no matching bar is logged, and the zombie goes on without a bar.
    const std::string mine = "HealthBar_" + std::to_string(healthBarType);
    if (bars) {
        for (int i = 0; i < bars->GetTransform().ChildCount(); ++i) {
            GameObject& bar = bars->GetTransform().GetChild(i)->GetGameObject();
            if (bar.Name() == mine) assignObjects.healthBarRoot = &bar;
            else bar.SetActive(false);
        }
    }
    if (GameObject* root = assignObjects.healthBarRoot.Get()) {
        root->SetActive(true);
        if (GameObject* fill = Extension::GetChildByName(root, "HealthBarForceground"))
            assignObjects.healthBar = fill->GetComponent<engine::Image>();
        if (GameObject* index = Extension::GetChildByName(root, "HealthIndex"))
            assignObjects.healthIndex = index->GetComponent<engine::Text>();
    } else {
        GetWorld().GetLog().Error("ZombieController: the overhead element has no " + mine);
    }
    assignObjects.healthLostRoot = Extension::GetChildByName(ui, "HealthLostRoot");
    assignObjects.alertRoot = Extension::GetChildByName(ui, "AlertRoot");
    alerts.clear();
    if (GameObject* root = assignObjects.alertRoot.Get())
        for (int i = 0; i < root->GetTransform().ChildCount(); ++i) {
            GameObject& icon = root->GetTransform().GetChild(i)->GetGameObject();
            // Icons are indexed by object name, so the names given to ShowAlert must match the
            // names in the element.
            alerts[icon.Name()] = &icon;
            icon.SetActive(false);
        }
    // The element starts hidden, and SetHealth turns it on with the first change of health. The
    // parent of the fill image is hidden separately, because SetHealth switches that same parent
    // according to whether the bar should be seen.
    ui->SetActive(false);
    if (engine::Image* bar = assignObjects.healthBar.Get()) bar->GetGameObject().GetTransform().Parent()->GetGameObject().SetActive(false);
}

// Clearing the references along with the object lets this run twice, once from Dead and again from
// OnDestroy; the second call finds no element to destroy.
void ZombieController::RemoveOverhead() {
    if (GameObject* ui = assignObjects.ui.Get()) GetWorld().Destroy(ui);
    assignObjects = {};
    alerts.clear();
}

// Turns off the whole element, alerts included, until SetHealth turns it on again. OnLateUpdate
// also stops placing it while it is inactive.
void ZombieController::HideHealthBar() {
    healthShown = false;
    GameObject* ui = assignObjects.ui.Get();
    if (!ui) return;
    ui->SetActive(false);
    if (GameObject* root = assignObjects.healthBarRoot.Get()) root->SetActive(false);
}

// An unknown alert name is ignored. This switches the icon and its root, but not the overhead
// element above them, so an icon can be on and still unseen while the element is hidden.
void ZombieController::ShowAlert(const std::string& alertName, bool isShow) {
    GameObject* root = assignObjects.alertRoot.Get();
    if (!root) return;
    root->SetActive(true);
    if (auto it = alerts.find(alertName); it != alerts.end())
        if (GameObject* icon = it->second.Get()) icon->SetActive(isShow);
}

void ZombieController::HideAllAlerts() {
    for (auto& [name, icon] : alerts)
        if (GameObject* g = icon.Get()) g->SetActive(false);
}

void ZombieController::ShowDamageNumber(float damage) {
    GameObject* root = assignObjects.healthLostRoot.Get();
    if (!root) return;
    GameObject* number = GetWorld().GetResources().Instantiate(kHealthLost, &root->GetTransform());
    if (!number) return;
    // The fraction is cut off, not rounded: 37.8 damage shows as -37.
    Extension::SetText(number, "-" + std::to_string(int(damage)));
    if (auto* animator = number->GetComponent<engine::Animator>())
        animator->Play("HealthLostZombie_" + std::to_string(GetWorld().GetRandom().Range(1, 3)), 0, 0);
    GetWorld().Destroy(number, 2);
}

// Sends touches on the volume to AttackHitObject, adding the relay if the volume has none. The
// relay may fire after the zombie is gone, so the reference is tested before the captured this is
// used.
void ZombieController::WireVolume(GameObject* volume) {
    if (!volume) return;
    auto* relay = volume->GetComponent<DetectCollision>();
    if (!relay) relay = volume->AddComponent<DetectCollision>();
    engine::Ref<GameObject> self(&GetGameObject());
    relay->onHit = [this, self](GameObject& touched) {
        if (self) AttackHitObject(touched);
    };
}

// Opens a volume for a limited time. A second call restarts the window: with 0.4 seconds, a call
// 0.3 seconds after the first keeps the volume on until 0.7. The delayed call writes to task
// through a reference, so task must be a member and not a local variable.
void ZombieController::ShowFor(GameObject* volume, float seconds, engine::TaskId& task) {
    if (!volume) return;
    volume->SetActive(true);
    if (task) CancelDelay(task);
    engine::Ref<GameObject> ref(volume);
    task = Delay(seconds, [ref, &task] {
        task = 0;
        if (GameObject* v = ref.Get()) v->SetActive(false);
    });
}

void ZombieController::Start() { OnStart(); }
void ZombieController::Update() {
    if (sinking) {
        // Sinks the dead body at 1.7 units a second. Dead allows two seconds of this before
        // destroying the object, which makes about 3.4 units.
        GetTransform().SetPosition(GetTransform().Position() + Vec3(0, -1.7f, 0) * GetWorld().GetTime().deltaTime);
    }
    OnUpdate();
}
void ZombieController::LateUpdate() { OnLateUpdate(); }
void ZombieController::OnLateUpdate() {
    GameObject* ui = assignObjects.ui.Get();
    if (!ui) return;
    // Once the match is over the element is hidden here, whatever last switched it on.
    if (MatchContext::IsOver()) {
        ui->SetActive(false);
        return;
    }
    if (!ui->ActiveSelf()) return;
    MatchContext* match = MatchContext::Current();
    engine::Camera* camera = engine::Camera::Main(GetWorld());
    if (!match || !camera) return;
    const Vec3 vp = camera->WorldToViewportPoint(GetTransform().Position());
    const engine::Vec2 size = match->GameplayUiSize();
    // Viewport coordinates run from 0 to 1, while the anchored position is measured from the
    // middle of the UI. On a UI 1920 wide, 0.5 gives 0 and 0.75 gives 1440 - 960 = 480.
    engine::RectOf(*ui).SetAnchoredPosition({vp.x * size.x - size.x / 2, vp.y * size.y - size.y / 2});
}

// Switches the zombie to the figures of a level. When no row is found it returns false with the
// new level stored but the old data still in use.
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
        // Each player beyond the first adds the percentage once: at 50 percent with 3 players, 200
        // health grows by 50 * 2 / 100 * 200 to 400. A single player adds nothing. Current health
        // is then raised to match, so the zombie starts full.
        data.MaxHealth += percent * float(ZombieMatchController::S().maxPlayer - 1) / 100 * data.MaxHealth;
        data.CurrentHealth = data.MaxHealth;
    }
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    return true;
}

// Neither argument is used; the zombie appears where it already stands. While isSpawning is set,
// movement, attacks, damage and death are refused, so nothing replaces the clip and loses the
// callback that ends the spawn.
void ZombieController::Spawn(const Vec3&, std::function<void()>) {
    action = Action::Spawn;
    status.isSpawning = true;
    PlayAnimation("Spawn", 0.0001f, 0, [this] {
        // Has to be cleared before the call to Idle, which returns at once while the zombie is
        // spawning.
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

// Without a target the result is kFar, so callers need no separate check before comparing it with
// a range.
float ZombieController::DistanceToTarget() const {
    GameObject* t = currentTarget.Get();
    return t ? glm::length(t->GetTransform().Position() - GetTransform().Position()) : kFar;
}

// Chases the nearest fighter who is not dead, measured in a straight line with height included. It
// runs again every three seconds and at the start of an attack, so the target can change during a
// chase. On equal distances the fighter listed first is kept.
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
    // Clearing this with the target keeps AttackController from starting an attack while the
    // zombie wanders.
    status.reachedTarget = false;
    currentTarget = nullptr;
}

void ZombieController::CheckReachTarget() {
    if (status.dead || !Started()) return;
    if (currentTarget.Get()) {
        CharacterControllerInMatch* f = TargetFighter();
        if (!f || f->action == CharacterControllerInMatch::Actions::Dead) {
            // A dead fighter is dropped here and a new one sought at once, without waiting for the
            // next three-second search.
            currentTarget = nullptr;
            GetTarget();
            return;
        }
        // An attack in progress counts as in reach. With a range of 2, a fighter who steps back to
        // 3 during the swing does not make the zombie break off and run.
        status.reachedTarget = DistanceToTarget() <= data.MaxAttackRange || status.isAttacking;
        return;
    }
    // While wandering, coming within 0.8 of the goal picks the next spawn point. The margin
    // matters because an agent rarely stops on the exact spot.
    if (glm::length(GetTransform().Position() - moveToPosition) <= 0.8f) {
        ZombieMatchController* director = ZombieMatchController::Instance();
        if (director && !director->listSpawnPoint.empty())
            moveToPosition = GetWorld().GetRandom().Pick(director->listSpawnPoint);
    }
}

// Turns the decisions of the other ticks into movement. It leaves the zombie alone while it is
// staggered, dead, spawning or in the air, since those states end through their own callbacks.
void ZombieController::MoveController() {
    if (status.gettingHit || status.dead || status.isSpawning || status.isJumping) return;
    if (!Started()) {
        Idle();
        return;
    }
    if (GameObject* t = currentTarget.Get()) {
        if (status.reachedTarget) {
            // An attack clip is left to finish, and its completion callback returns the zombie to
            // Idle.
            if (action != Action::Attack) Idle();
            return;
        }
        Run();
        // Run does nothing when already running, but the destination is renewed on each tick to
        // follow a moving fighter. Run may also have fallen back to Idle, which disables the
        // agent, hence the check.
        if (auto* a = Agent(); a && a->Enabled()) a->SetDestination(t->GetTransform().Position());
        return;
    }
    // Reached without a target: if the fighter was lost during a swing, the attack finishes before
    // wandering begins.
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

// The check on action keeps repeated calls from restarting anything. Turning the agent off also
// hands rotation to LookAtTarget, which does nothing while the agent is on.
void ZombieController::Idle() {
    if (status.gettingHit || status.dead || status.isSpawning || action == Action::Idle) return;
    SetAgentOn(false);
    PlayAnimation("Idle", 0.3f, 0, nullptr, true);
    action = Action::Idle;
}

void ZombieController::Run() {
    if (status.gettingHit || status.dead || status.isSpawning || status.isJumping || action == Action::Run) return;
    // A locked zombie or a match that is not running turns the request into Idle, so callers need
    // not check either.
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
    // Dividing by 20 instead of 10 gives half the running speed: MoveSpeed 30 walks at 1.5 and
    // runs at 3.
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 20);
    PlayAnimation("Walk", 0.2f, 0, nullptr, true);
    action = Action::Walk;
}

void ZombieController::LookAtTarget() {
    if (!Started() || status.dead) return;
    // An enabled agent is left in charge of the facing, so the zombie is turned by hand just while
    // it stands or attacks.
    if (auto* a = Agent(); a && a->Enabled()) return;
    GameObject* t = currentTarget.Get();
    if (!t) return;
    const Vec3 here = GetTransform().Position();
    const Vec3 tp = t->GetTransform().Position();
    // The target's height is replaced by the zombie's own, so it turns on the spot and does not
    // tilt towards a fighter above or below.
    Vec3 dir = Vec3(tp.x, here.y, tp.z) - here;
    // A fighter directly above or below leaves a zero vector, which cannot be normalized.
    if (glm::length(dir) <= 0) return;
    GetTransform().SetRotation(engine::math::LookRotation(glm::normalize(dir)));
}

void ZombieController::HealthController() {
    if (Started() && data.MaxHealth > 0) shownFill = data.CurrentHealth / data.MaxHealth;
}

void ZombieController::PlayAnimation(const std::string& animationName, float normalizedTransitionTime, int layer,
                                     std::function<void()> onComplete, bool ignoreIfPlayingThisAnimation) {
    // There is one completion callback at a time, and starting a clip drops the pending one
    // without calling it. Death relies on this to cancel a stagger or attack callback. State that
    // a callback would have cleared must therefore be cleared some other way, or the interruption
    // ruled out.
    if (finishTask) CancelDelay(finishTask);
    finishTask = 0;
    onAnimationFinish = nullptr;
    engine::Animator* animator = GetAnimator();
    if (ignoreIfPlayingThisAnimation) {
        // When this clip is already current the call ends here, and both the old callback and the
        // one passed in are lost.
        if (currentAnimationName == animationName) return;
        currentAnimationName = animationName;
        if (animator) animator->CrossFade(animationName, normalizedTransitionTime, layer);
    } else {
        currentAnimationName = animationName;
        // This branch restarts the clip from its beginning on layer 0, without a blend, even if it
        // is already playing. The transition time then serves just to lengthen the wait for the
        // callback.
        if (animator) animator->Play(animationName, 0, 0);
    }
    onAnimationFinish = std::move(onComplete);
    if (!onAnimationFinish) return;
    // A clip the table does not know finishes at once rather than never.
    auto clip = listAnimationClipInfo.find(animationName);
    const float length = clip == listAnimationClipInfo.end() ? 0 : clip->second.Length;
    // Both values are added as seconds: a 1.2 second clip with a 0.1 transition reports its end
    // after 1.3.
    finishTask = Delay(length + normalizedTransitionTime, [this] {
        finishTask = 0;
        // The callback is moved out and the members cleared before it runs, because it usually
        // starts another clip through PlayAnimation, which writes to those same members.
        auto callback = std::move(onAnimationFinish);
        onAnimationFinish = nullptr;
        if (callback) callback();
    });
}

void ZombieController::GetAnimationClipInfo() {
    listAnimationClipInfo.clear();
    // Clips are stored under their own names, so an animator state finds its length just when
    // state and clip share a name.
    if (engine::Animator* animator = GetAnimator())
        for (const auto& c : animator->Clips()) listAnimationClipInfo[c.name] = {c.name, c.length, c.isLooping};
}

// --- attacks -------------------------------------------------------------------------------

bool ZombieController::BeginAttack() {
    if (status.dead || status.isSpawning || !Started() || !status.reachedTarget || !status.isCanAttack) return false;
    // Looks again for the nearest fighter before committing. The search can also leave no target,
    // so callers must check currentTarget after this returns true.
    GetTarget();
    // The cool-down may run out before the previous attack has ended, so a ready zombie can still
    // be attacking.
    if (status.isAttacking || status.gettingHit || status.dead) return false;
    // The agent must be off before LookAtTarget, which would otherwise return without turning the
    // zombie.
    SetAgentOn(false);
    LookAtTarget();
    action = Action::Attack;
    // After these two flags change, the caller has to run ScheduleAttackEnd; no other step here
    // starts the timers that release them.
    status.isAttacking = true;
    status.isCanAttack = false;
    return true;
}

float ZombieController::ClipLength(const std::string& state) const {
    auto clip = listAnimationClipInfo.find(state);
    return clip == listAnimationClipInfo.end() ? 0 : clip->second.Length;
}

// Sets two independent timers: one ends the attack with its clip, the other ends the cool-down.
// With byClip false the caller must make sure that DisableIsAttacking is called some other way.
void ZombieController::ScheduleAttackEnd(const std::string& state, bool byClip) {
    if (byClip) {
        if (disableAttackTask) CancelDelay(disableAttackTask);
        disableAttackTask = Delay(ClipLength(state), [this] {
            disableAttackTask = 0;
            DisableIsAttacking();
        });
    }
    if (canAttackTask) CancelDelay(canAttackTask);
    // The clamp keeps the wait between 0 and 10 seconds: a speed of 80 gives (100 - 80) / 10 = 2,
    // and anything above 100 gives 0 instead of a negative delay. The cool-down is counted from
    // the start of the attack, not from its end.
    const float attackSpeed = std::clamp(data.AttackSpeed, 0.0f, 100.0f);
    canAttackTask = Delay((100 - attackSpeed) / 10, [this] {
        canAttackTask = 0;
        EnableCanAttack();
    });
}

void ZombieController::ShakePlayerCamera() const {
    if (GameObject* camera = GetWorld().Find("PlayerCamera"))
        if (EffectController* effects = EffectController::Instance()) effects->Shake(camera, 0.5f, 0.3f, 1);
}

void ZombieController::AttackController() {
    if (!BeginAttack()) return;
    // With nobody left to hit the attack is skipped, but the attack and its cool-down still end.
    std::string state;
    if (currentTarget.Get()) state = Attack();
    ScheduleAttackEnd(state);
}

// Returns the name of the state it played, because ScheduleAttackEnd needs it to look up the clip
// length.
std::string ZombieController::Attack() {
    std::string state = listMeleeAttackAnimationName.empty() ? "Attack1" : GetWorld().GetRandom().Pick(listMeleeAttackAnimationName);
    PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    return state;
}

void ZombieController::DisableIsAttacking() {
    status.isAttacking = false;
    // Closes volumes that were opened without a timer, so none of them outlasts its attack.
    HideAttackVolumes();
}

void ZombieController::EnableCanAttack() { status.isCanAttack = true; }

// Kinds with more volumes extend this. It is called during Awake, when an attack ends and when the
// zombie is staggered or killed.
void ZombieController::HideAttackVolumes() {
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(false);
}

void ZombieController::EnableMeleeAttackCollider() { ShowFor(Child("MeleeAttackCollider"), 0.4f, meleeHideTask); }

void ZombieController::EnableMeleeAttackColliderWithoutAutoDisable() {
    if (GameObject* v = Child("MeleeAttackCollider")) v->SetActive(true);
}

void ZombieController::DisableMeleeAttackCollider() { HideAttackVolumes(); }

void ZombieController::AttackHitObject(GameObject& touched) {
    // The volumes can touch anything, and the tag limits damage to fighters.
    if (touched.CompareTag("Player")) HitPlayer(touched);
}

void ZombieController::HitPlayer(GameObject& fighter) {
    if (auto* f = fighter.GetComponent<CharacterControllerInMatch>()) f->GetHit(data.Damage, data.ID, false);
}

// --- damage taken ----------------------------------------------------------------------------

float ZombieController::DamageOfRecord(const BulletDataController::BulletData& record, float zombieDodge) {
    float damage = record.Damage;
    // The random numbers arrive inside the record and are not rolled here, so the same record
    // gives the same result each time. With Damage 40 and Critical 20, a number of 15 doubles it
    // to 80.
    if (record.RandomNumberForCritical <= record.Critical) damage *= 2;
    // Accuracy 90 against a dodge of 5 gives a threshold of 100 - 90 + 5 = 15, so a number of 10
    // halves the damage. A hit can be both critical and dodged, which brings it back to the
    // recorded damage.
    if (record.RandomNumberForDodge <= 100 - record.Accuracy + zombieDodge) damage *= 0.5f;
    return damage;
}

float ZombieController::AfterArmor(float damage, float armor) {
    // Armour past 500 would turn a hit into healing; it blocks everything instead.
    const float factor = std::clamp(1 - armor / 500, 0.0f, 1.0f);
    // Armour 100 gives a factor of 0.8, so 50 damage becomes 40. The upper clamp also keeps
    // negative armour from increasing the damage.
    return std::max(0.0f, damage * factor);
}

void ZombieController::HitByPlayerBullet(const BulletDataController::BulletData& bulletData) {
    if (status.dead || status.isSpawning || !Started()) return;
    // Critical and dodge are settled here, while armour is taken off inside GetHit, so the damage
    // passed on must not be reduced by armour beforehand.
    GetHit(DamageOfRecord(bulletData, data.Dodge), bulletData.PlayerShotID, true);
}

void ZombieController::GetHit(float damage, const std::string& hitByPlayerID, bool) {
    if (status.dead || status.isSpawning || !Started()) return;
    // Stored before health changes, because the death this hit may cause reads it to decide who is
    // rewarded.
    lastHitByPlayerID = hitByPlayerID;
    damage = AfterArmor(damage, data.Armor);
    ZombieMatchController* director = ZombieMatchController::Instance();
    if (CharacterControllerInMatch* shooter = director ? director->GetPlayerByID(hitByPlayerID) : nullptr) {
        // The score counts damage after armour with the fraction cut off, so a hit of 40.9 adds
        // 40.
        if (shooter->data && shooter->data->Stats) shooter->data->Stats->Score += int(damage);
        if (shooter->isMine) ShowDamageNumber(damage);
    }
    Bleed();
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->SetListPlayer();
    if (lockWhenGetHit) {
        // A further hit during the stagger restarts the clip and replaces its callback, so the
        // flag is cleared after the last hit has played out.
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
    // Health goes down last. If the hit kills, Dead starts its own clip and thereby drops the
    // stagger callback, which would otherwise enable the agent on a corpse.
    ChangeHealth(-damage);
}

void ZombieController::Bleed() {
    Extension* pools = Extension::Instance();
    if (!pools) return;
    pools->GetObjectInPool(blastPoolKey, 0.7f, true);
    // The puddle stays where the hit happened, then follows the zombie again.
    if (GameObject* puddle = pools->GetObjectInPool(puddlePoolKey, 1, true)) {
        // Detached with its world position kept, so the moving zombie does not drag it along.
        puddle->GetTransform().SetParent(nullptr, true);
        engine::Ref<GameObject> ref(puddle);
        Delay(1, [this, ref] {
            if (GameObject* p = ref.Get()) p->GetTransform().SetParent(&GetTransform(), true);
        });
    }
}

void ZombieController::ChangeHealth(float healthChanged) {
    data.CurrentHealth += healthChanged;
    SetHealth();
    if (hideBarTask) CancelDelay(hideBarTask);
    // The display goes away four seconds after the latest change, as each new change restarts the
    // wait. If the zombie dies first, HideHealthBar finds no element and leaves.
    hideBarTask = Delay(4, [this] {
        hideBarTask = 0;
        HideHealthBar();
    });
}

void ZombieController::SetHealth() {
    // The bar is for wounded zombies, hidden at full health and at zero. With 30 of 120 left the
    // fill is 0.25.
    healthShown = data.CurrentHealth > 0 && data.CurrentHealth < data.MaxHealth;
    if (healthShown) shownFill = data.CurrentHealth / data.MaxHealth;
    if (GameObject* ui = assignObjects.ui.Get()) {
        ui->SetActive(true);
        if (GameObject* root = assignObjects.healthBarRoot.Get()) root->SetActive(true);
        if (engine::Image* bar = assignObjects.healthBar.Get()) {
            bar->GetGameObject().GetTransform().Parent()->GetGameObject().SetActive(healthShown);
            if (healthShown) bar->SetFillAmount(shownFill);
        }
        if (engine::Text* index = assignObjects.healthIndex.Get()) {
            char max[32];
            // This format prints a whole maximum such as 250 without the trailing zeros that
            // std::to_string would add to a float.
            std::snprintf(max, sizeof max, "%.7g", double(data.MaxHealth));
            index->SetText(std::to_string(int(data.CurrentHealth)) + "/" + max);
        }
    }
    // Comes after the display work because Dead destroys the overhead element. Dead itself ignores
    // a zombie that has already died.
    if (data.CurrentHealth <= 0) Dead();
}

void ZombieController::GetHeal(float percentHeal) {
    EffectController::CreateEffect("Eff_Heal", Vec3(0), &GetGameObject(), 1, 2);
    PlaySound("snd_heal", 1.5f);
    // The heal is a share of maximum health and stops at the maximum: 25 percent of 200 adds 50,
    // so 170 becomes 200.
    data.CurrentHealth = std::min(data.MaxHealth, data.CurrentHealth + percentHeal / 100 * data.MaxHealth);
    SetHealth();
}

void ZombieController::SlowMovement(float percentSlow, float time) {
    // percentSlow is the share of speed that remains, not the share taken away: 30 leaves the
    // zombie at 0.3 of its normal speed.
    offerMoveSpeed = percentSlow / 100;
    SetNavSpeed(data.MoveSpeed * offerMoveSpeed / 10);
    // A new slow replaces the running one in both strength and duration; the two do not add up.
    if (normalSpeedTask) CancelDelay(normalSpeedTask);
    normalSpeedTask = Delay(time, [this] {
        normalSpeedTask = 0;
        ToNormalMoveSpeed();
    });
    ShowAlert("SlowMovementAlert", true);
    status.isSlowingMovement = true;
}

void ZombieController::ToNormalMoveSpeed() {
    offerMoveSpeed = 1;
    SetNavSpeed(data.MoveSpeed / 10);
    ShowAlert("SlowMovementAlert", false);
    status.isSlowingMovement = false;
}

// Marks the zombie as targeted until UnlockedTarget is called with the same icon name. Without an
// icon name, just the mark itself is switched.
void ZombieController::LockedTarget(const std::string& alertIconName) {
    PlaySound("snd_lockedTarget", 1.5f);
    Delay(1, [this] { PlaySound("snd_countdownTarget", 0.6f); }, true);
    if (GameObject* mark = Child("LockedTarget")) {
        mark->SetActive(true);
        if (auto* animator = mark->GetComponent<engine::Animator>()) animator->Play("ScaleShow", 0, 0);
    }
    if (GameObject* root = assignObjects.alertRoot.Get()) root->SetActive(true);
    if (!alertIconName.empty()) ShowAlert(alertIconName, true);
}

void ZombieController::UnlockedTarget(const std::string& alertIconName) {
    if (GameObject* mark = Child("LockedTarget")) mark->SetActive(false);
    if (!alertIconName.empty()) ShowAlert(alertIconName, false);
}

bool ZombieController::LockMarkShown() const {
    GameObject* mark = Child("LockedTarget");
    return mark && mark->ActiveSelf();
}

// --- death -----------------------------------------------------------------------------------

bool ZombieController::LastHitterIsLocal() const {
    ZombieMatchController* director = ZombieMatchController::Instance();
    CharacterControllerInMatch* f = director ? director->GetPlayerByID(lastHitByPlayerID) : nullptr;
    // Gold and experience depend on this: they are given when the player who landed the last hit
    // is the local one, and an unknown ID counts as not local.
    return f && f->isMine;
}

void ZombieController::LeaveAliveList() {
    if (ZombieMatchController* director = ZombieMatchController::Instance())
        std::erase_if(director->listZombieAlive, [this](const engine::Ref<GameObject>& z) { return z.Get() == &GetGameObject(); });
}

// Ends the zombie once; the status check turns away later calls. The body stays for a while, but
// leaves the alive list at once.
void ZombieController::Dead() {
    if (status.dead || status.isSpawning || !Started()) return;
    HideAllAlerts();
    HideMapMarker();
    // From here on the repeating ticks return early, so none of them moves the corpse or starts an
    // attack.
    status.dead = true;
    PlayAnimation("Die", 0.1f, 0, nullptr, true);
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (GameObject* other = Child("OtherObjects")) other->SetActive(false);
    SetAgentOn(false);
    HideAttackVolumes();
    // The body lies for three seconds, then sinks for two while Update moves it, and is destroyed
    // five seconds after death.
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
    RemoveOverhead();
    LeaveAliveList();
}

void ZombieController::HideMapMarker() {
    if (MiniMapMarker* m = mapMarker.Get()) m->GetGameObject().SetActive(false);
}

void ZombieController::DropGold(const Vec3& position) {
    // A zombie with no gold amounts listed drops nothing, which also keeps Pick from being handed
    // an empty list.
    if (data.GoldDrop.empty()) return;
    GoldDropController::DropGold(position + Vec3(0, 4, 0), GetWorld().GetRandom().Pick(data.GoldDrop));
}

void ZombieController::PlaySound(const std::string& soundName, float volume) {
    AudioController* audio = AudioController::Instance();
    if (!audio || !audio->isSoundOn) return;
    // The name is recorded before the clip is looked up, so playedSounds also holds sounds whose
    // clip was not found, but nothing requested while sound is off.
    playedSounds.push_back(soundName);
    engine::AudioSource* source = audioSource.Get();
    const engine::AudioClip* clip = GetWorld().GetResources().FindClip(AudioController::kSoundPath + soundName);
    if (!source || !clip) return;
    // All of a zombie's sounds share one source, so a new sound takes over the clip and volume of
    // the one before.
    source->clip = clip;
    source->volume = volume;
    source->Play();
}

void ZombieModelEvents::RegisterOps(engine::OpRegistrar<ZombieModelEvents>& ops) {
    ops.Add("EnableMeleeAttackCollider", &ZombieModelEvents::EnableMeleeAttackCollider);
    ops.Add("EnableMeleeAttackColliderWithoutAutoDisable", &ZombieModelEvents::EnableMeleeAttackColliderWithoutAutoDisable);
    ops.Add("DisableMeleeAttackCollider", &ZombieModelEvents::DisableMeleeAttackCollider);
    ops.Add("Attack1", &ZombieModelEvents::Attack1);
    ops.Add("CreateRock", &ZombieModelEvents::CreateRock);
    ops.Add("ThrowRock", &ZombieModelEvents::ThrowRock);
    ops.Add("CreateFallingRock", &ZombieModelEvents::CreateFallingRock);
    ops.Add("EnableHealingMagic", &ZombieModelEvents::EnableHealingMagic);
    ops.Add("DisableHealingMagic", &ZombieModelEvents::DisableHealingMagic);
    ops.Add("ShootBullet", &ZombieModelEvents::ShootBullet);
    ops.Add("RaiseMinions", &ZombieModelEvents::RaiseMinions);
    ops.Add("CreateTornado", &ZombieModelEvents::CreateTornado);
    ops.Add("ThrowKnife", &ZombieModelEvents::ThrowKnife);
    ops.Add("PrepairToShoot", &ZombieModelEvents::PrepairToShoot);
    ops.Add("Shoot", &ZombieModelEvents::Shoot);
    ops.Add("JumpToTarget", &ZombieModelEvents::JumpToTarget);
    ops.Add("EnableSpitFlame", &ZombieModelEvents::EnableSpitFlame);
    ops.Add("DisableSpitFlame", &ZombieModelEvents::DisableSpitFlame);
    ops.Add("EnableAttack1", &ZombieModelEvents::EnableAttack1);
    ops.Add("EnableAttack2", &ZombieModelEvents::EnableAttack2);
}
// Sends the operation by name to the zombie's object, so a kind answers with the handler it
// registered itself, and this class needs no knowledge of the kinds. Without a zombie among the
// parents nothing is sent.
void ZombieModelEvents::Forward(std::string_view operation) {
    if (auto* z = GetComponentInParent<ZombieController>()) z->GetGameObject().SendMessage(operation);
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
// Chooses the state from the distance at the moment the attack starts, with the limit itself
// counting as near. A limit of 3 and a fighter at exactly 3 gives the near state. The name is
// returned so that the attack can be timed by its clip.
std::string NearOrFar(ZombieController& z, float near, const std::string& nearState, const std::string& farState) {
    const std::string state = z.DistanceToTarget() <= near ? nearState : farState;
    z.PlayAnimation(state, 0.1f, 0, [&z] { z.Idle(); }, false);
    return state;
}
std::string MeleeState(ZombieController& z) {
    return z.listMeleeAttackAnimationName.empty() ? "Attack1" : z.GetWorld().GetRandom().Pick(z.listMeleeAttackAnimationName);
}
}  // namespace

// Knife zombie.

void Zombie_03::RegisterOps(engine::OpRegistrar<Zombie_03>& ops) { ops.Add("ThrowKnife", &Zombie_03::ThrowKnife); }

// The close attack is a random pick from the melee list, and the far one is the throwing clip.
std::string Zombie_03::Attack() { return NearOrFar(*this, kNear, MeleeState(*this), "Attack2"); }

void Zombie_03::ThrowKnife() {
    GameObject* knife = GetWorld().GetResources().Instantiate(pfKnife);
    if (!knife) {
        GetWorld().GetLog().Error("Zombie_03: no knife template " + pfKnife);
        return;
    }
    GameObject* hand = Child("KnifePosition");
    // Without a hand object the knife starts at the zombie's own position.
    knife->GetTransform().SetPosition(hand ? hand->GetTransform().Position() : GetTransform().Position());
    knife->GetTransform().SetRotation(GetTransform().Rotation());
    if (auto* mover = knife->GetComponent<SimpleMove>()) mover->status = SimpleMove::Status::StartedMove;
    if (auto* relay = knife->GetComponent<DetectCollision>()) {
        // Knife and thrower can each disappear first, so both are held by reference. A knife whose
        // thrower is gone deals no damage but is still stopped by what it hits.
        engine::Ref<ZombieController> self(this);
        engine::Ref<GameObject> flying(knife);
        relay->onHit = [self, flying](GameObject& touched) {
            if (ZombieController* z = self.Get()) z->AttackHitObject(touched);
            // Other zombies let it fly on; a fighter or the level stops it.
            if ((touched.CompareTag("Player") || touched.CompareTag("Environment")) && flying)
                flying->GetWorld().Destroy(flying.Get());
        };
    }
    // Sets an upper limit on the flight, for knives that never touch a fighter or the level.
    GetWorld().Destroy(knife, kKnifeLife);
}

// Jumper.

void Zombie_09::RegisterOps(engine::OpRegistrar<Zombie_09>& ops) {
    ops.Add("JumpToTarget", &Zombie_09::JumpToTarget);
    ops.Add("SetInGround", &Zombie_09::SetInGround);
}

// Replaces the base version because a jump must not be ended by its clip. The cool-down is
// scheduled for both attacks.
void Zombie_09::AttackController() {
    if (!BeginAttack()) return;
    std::string state;
    if (currentTarget.Get()) state = Attack();
    // A jump ends at its landing or at the ground reset, not with its clip.
    ScheduleAttackEnd(state, state != "JumpingAttack");
}

std::string Zombie_09::Attack() {
    const bool near = DistanceToTarget() <= kNear;
    const std::string state = near ? "Attack2" : "JumpingAttack";
    if (near) PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    else PlayAnimation(state, 0.1f, 0, nullptr, false);
    // A first estimate of the landing point; JumpToTarget renews it at take-off, when the fighter
    // may have moved.
    if (GameObject* t = currentTarget.Get()) jumpToPosition = t->GetTransform().Position();
    if (!near) {
        // Recorded already here because the ground reset can fire even if JumpToTarget was never
        // called, and it needs a height to return to.
        groundHeight = GetTransform().Position().y;
        if (groundTask) CancelDelay(groundTask);
        groundTask = Delay(kGroundReset, [this] {
            groundTask = 0;
            SetInGround();
        });
    }
    return state;
}

void Zombie_09::JumpToTarget() {
    if (GameObject* t = currentTarget.Get()) jumpToPosition = t->GetTransform().Position();
    // While this is set, MoveController and Run keep their hands off, and HideAttackVolumes leaves
    // the landing volume alone.
    status.isJumping = true;
    SetAgentOn(false);
    groundHeight = GetTransform().Position().y;
    auto* arc = GetComponent<ParabolMovement>();
    if (!arc) arc = GetGameObject().AddComponent<ParabolMovement>();
    // The arc ends at take-off height, not at the fighter's: from height 2 towards (5, 3, 7) the
    // zombie lands at (5, 2, 7).
    arc->StartMoveWithSetOption({jumpToPosition.x, groundHeight, jumpToPosition.z}, &GetGameObject(), [this] { Land(); });
}

void Zombie_09::Land() {
    // Landed: the ground reset has nothing left to do.
    if (groundTask) CancelDelay(groundTask);
    groundTask = 0;
    EffectController::CreateEffect("Eff_SmashGroundExplosion", GetTransform().Position(), nullptr, 2, 1);
    if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>()) {
        engine::Transform& t = rig->GetTransform();
        if (t.ChildCount() > 0)
            if (EffectController* effects = EffectController::Instance())
                effects->Shake(&t.GetChild(0)->GetGameObject(), 0.5f, 0.3f, 1);
    }
    // The landing volume is on for a tenth of a second. isJumping stays set during that time, so
    // hiding the other volumes does not cut it short.
    if (GameObject* v = Child("JumpingAttackCollider")) v->SetActive(true);
    Delay(0.1f, [this] {
        status.isJumping = false;
        SetAgentOn(true);
        if (GameObject* v = Child("JumpingAttackCollider")) v->SetActive(false);
        DisableIsAttacking();
        Idle();
    });
}

void Zombie_09::SetInGround() {
    // Back to the height the jump started from: levels are not all at height 0.
    const Vec3 p = GetTransform().Position();
    GetTransform().SetPosition({p.x, groundHeight, p.z});
    // The arc is stopped as well, or it would go on moving the zombie after it was put back on the
    // ground.
    if (auto* arc = GetComponent<ParabolMovement>()) arc->startedMove = false;
    status.isJumping = false;
    SetAgentOn(true);
    if (GameObject* v = Child("JumpingAttackCollider")) v->SetActive(false);
    DisableIsAttacking();
    Idle();
}

void Zombie_09::HideAttackVolumes() {
    ZombieController::HideAttackVolumes();
    if (!status.isJumping)
        if (GameObject* v = Child("JumpingAttackCollider")) v->SetActive(false);
}

// Flame zombie.

void Zombie_10::RegisterOps(engine::OpRegistrar<Zombie_10>& ops) {
    ops.Add("EnableSpitFlame", &Zombie_10::EnableSpitFlame);
    ops.Add("DisableSpitFlame", &Zombie_10::DisableSpitFlame);
    ops.Add("EnableAttack1", &Zombie_10::EnableAttack1);
    ops.Add("EnableAttack2", &Zombie_10::EnableAttack2);
}

void Zombie_10::OnAwake() {
    // The relay sits on SpitFlameCollider, while the other methods switch the object named
    // SpitFlame on and off.
    WireVolume(Child("SpitFlameCollider"));
    WireVolume(Child("Attack2Collider"));
    HideAttackVolumes();
}

void Zombie_10::HideAttackVolumes() {
    ZombieController::HideAttackVolumes();
    for (const char* name : {"SpitFlame", "Attack2Collider"})
        if (GameObject* v = Child(name)) v->SetActive(false);
}

std::string Zombie_10::Attack() {
    // Clears whatever the previous attack left open, so an old flame or blast volume does not
    // carry over into the new one.
    HideAttackVolumes();
    return NearOrFar(*this, kNear, MeleeState(*this), "Attack3");
}

void Zombie_10::EnableSpitFlame() {
    GameObject* flame = Child("SpitFlame");
    if (!flame) return;
    // A hide still waiting from an earlier DisableSpitFlame would switch the new flame off within
    // half a second.
    if (spitHideTask) CancelDelay(spitHideTask);
    spitHideTask = 0;
    flame->SetActive(true);
    for (auto* p : flame->GetComponentsInChildren<engine::ParticleSystem>(true)) p->Play();
}

void Zombie_10::DisableSpitFlame() {
    GameObject* flame = Child("SpitFlame");
    if (!flame) return;
    for (auto* p : flame->GetComponentsInChildren<engine::ParticleSystem>(true)) p->Stop();
    if (spitHideTask) CancelDelay(spitHideTask);
    // The particle systems are stopped first and the object is kept for another half second, so
    // the flame does not vanish abruptly.
    spitHideTask = Delay(0.5f, [this] {
        spitHideTask = 0;
        if (GameObject* f = Child("SpitFlame")) f->SetActive(false);
    });
}

// Uses the same timer as the base EnableMeleeAttackCollider, so whichever call came last decides
// when the shared volume closes.
void Zombie_10::EnableAttack1() { ShowFor(Child("MeleeAttackCollider"), 0.5f, meleeHideTask); }

void Zombie_10::EnableAttack2() {
    GameObject* spot = Child("Attack2Position");
    EffectController::CreateEffect("Eff_SmashGroundExplosion",
                                   spot ? spot->GetTransform().Position() : GetTransform().Position(), nullptr, 1, 2);
    ShakePlayerCamera();
    // Has its own timer, so this volume and the melee volume can be open together without
    // cancelling each other.
    ShowFor(Child("Attack2Collider"), 0.5f, attack2HideTask);
}

// Archer.

void Zombie_13::RegisterOps(engine::OpRegistrar<Zombie_13>& ops) {
    ops.Add("PrepairToShoot", &Zombie_13::PrepairToShoot);
    ops.Add("Shoot", &Zombie_13::Shoot);
}

// Puts an arrow in the hand before the first attack; later ones come from the PrepairToShoot
// operation.
void Zombie_13::OnStart() { PrepairToShoot(); }

std::string Zombie_13::Attack() { return NearOrFar(*this, kNear, "Attack2", "Attack1"); }

void Zombie_13::PrepairToShoot() {
    GameObject* hand = Child("ArrowPosition");
    if (!hand) return;
    // Empties the hand first, so repeated calls never leave two arrows in it. Arrows already shot
    // are safe from this because Shoot detaches them.
    Extension::ClearAllChilds(hand);
    GameObject* copy = GetWorld().GetResources().Instantiate(pfArrow, &hand->GetTransform());
    if (!copy) {
        GetWorld().GetLog().Error("Zombie_13: no arrow template " + pfArrow);
        return;
    }
    copy->GetTransform().SetLocalPosition(Vec3(0));
    copy->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    arrow = copy;
    isShoot = false;
    if (auto* relay = copy->GetComponent<DetectCollision>()) {
        // The relay remembers its own arrow, since the arrow member will point to the next one
        // while this one may still be flying.
        engine::Ref<GameObject> which(copy);
        relay->onHit = [this, self = engine::Ref<ZombieController>(this), which](GameObject& touched) {
            if (self) ArrowHit(which, touched);
        };
    }
}

void Zombie_13::Shoot() {
    GameObject* a = arrow.Get();
    if (!a) return;
    isShoot = true;
    // ArrowHit reads this flag on the arrow itself, because isShoot on the zombie is reset when
    // the next arrow is prepared.
    if (auto* state = a->GetComponent<Zombie_12_Arrow>()) state->isShoot = true;
    a->GetTransform().SetParent(nullptr, true);
    if (auto* mover = a->GetComponent<SimpleMove>()) mover->status = SimpleMove::Status::StartedMove;
    GetWorld().Destroy(a, kArrowLife);
}

void Zombie_13::ArrowHit(const engine::Ref<GameObject>& which, GameObject& touched) {
    GameObject* a = which.Get();
    if (!a) return;
    // Each arrow answers for itself: one still in the hand is harmless, and the one that
    // touched is the one that goes.
    auto* state = a->GetComponent<Zombie_12_Arrow>();
    if (!state || !state->isShoot) return;
    const int zombieLayer = GetWorld().Service<engine::Physics>().GetLayers().NameToLayer("Zombie");
    // Arrows pass through objects on the Zombie layer. Anything else ends the flight, though
    // AttackHitObject hurts just those tagged as players.
    if (touched.Layer() == zombieLayer) return;
    GetWorld().GetLog().Info("Zombie_13: arrow hit " + touched.Name());
    AttackHitObject(touched);
    GetWorld().Destroy(a);
}

void Zombie_08::OnAwake() {
    if (GameObject* blast = Child("ExplosionCollider")) {
        WireVolume(blast);
        blast->SetActive(false);
    }
}

// Replaces the base death with a fuse: the zombie counts as dead at once but remains in the alive
// list until Explode removes it.
void Zombie_08::Dead() {
    if (status.dead || status.isSpawning || !Started()) return;
    HideMapMarker();
    status.dead = true;
    if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
    PlaySound("snd_zombie_" + std::to_string(GetWorld().GetRandom().Range(1, 4)), 2);
    PlayAnimation("Blowup_Prepair", 0.1f, 0, nullptr, true);
    isFlick = true;
    Flick();
    healthShown = false;
    // The last hitter's ID is kept apart from the overhead element, so Explode can still settle
    // the gold after this.
    RemoveOverhead();
    Delay(kFuse, [this] { Explode(); });
}

void Zombie_08::Flick() {
    // Each tick schedules the next with a wait 0.02 seconds shorter, for example 0.30, 0.28, 0.26,
    // so the countdown speeds up. The lower limit of 0 covers a long fuse that would bring the
    // wait below zero.
    Delay(std::max(0.0f, timeToFlick), [this] {
        // Explode clears the flag but does not cancel the waiting call, so the last one ends here
        // without a sound.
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
    // The blast volume stays on until the object is destroyed 0.7 seconds later, while the model
    // disappears at once.
    if (GameObject* blast = Child("ExplosionCollider")) blast->SetActive(true);
    if (GameObject* model = Child("Model")) model->SetActive(false);
    // Coins only: a bomber's kill brings no experience.
    if (LastHitterIsLocal()) DropGold(GetTransform().Position());
    EffectController::CreateEffect("Eff_BombExplosion", GetTransform().Position() + Vec3(0, 0.4f, 0), nullptr, 1.3f, 2);
    LeaveAliveList();
    Delay(0.7f, [this] { GetWorld().Destroy(&GetGameObject()); });
}

}  // namespace game::zombie
