/*
 * Runs one fighter in a match: its record, movement, animations, health, items, weapons and
 * respawn, for the player's own fighter and for bots. OnAwake decides who drives it and which
 * record data points at; the sticks or the bot's brain then call its operations. Attacks are split
 * in two: an outer method checks whether the fighter may act and draws the random rolls, and an
 * inner one (doShoot, doSecondWeaponAttack) applies given values and can replay them. The action
 * and status fields gate most operations. Delayed callbacks hold a Ref and look the fighter up
 * again, since it can be gone by then.
 */
#include "game/battle/CharacterControllerInMatch.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterAIController.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/GunController.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/SecondWeaponController.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Master.h"
#include "game/rewards/RewardDataController.h"
#include "game/foundation/Extension.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"
#include "platform/rooms/NetworkView.h"

namespace game {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
using character::CharacterDataController;

namespace {

// PlayAnimation, doPlayAnimation and DoneAnimationOnLayer refuse a layer outside 0 to 4, because
// they index the per-layer slots with it.
constexpr int kLayers = 5;

bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
// One infinite or not-a-number component fails the whole vector. Positions are tested before they
// reach a transform, where such a value would spread into later calculations.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quat& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// Only text is lowered, so part has to be given in lower case. The cast to unsigned char is needed
// because tolower is undefined for negative char values.
bool ContainsNoCase(const std::string& text, const char* part) {
    std::string lower;
    for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(part) != std::string::npos;
}

// A null root gives null, so the lookups under a head element that could not be created need no
// checks of their own.
GameObject* Child(GameObject* root, const char* name) {
    return root ? Extension::GetChildByName(root, name, true) : nullptr;
}

// Replaces a record's values, keeping the lists and statistics it shares with the player's
// controllers: the own fighter's kills stay the match statistics' kills.
void ReplaceKeepingShared(CharacterControllerInMatch::CharacterDataInMatch& target,
                          CharacterControllerInMatch::CharacterDataInMatch incoming) {
    // The shared pointers are kept before target is overwritten and put back afterwards. Example:
    // the shared Stats hold 2 kills and the incoming record 3. The shared object is set to 3,
    // target briefly takes the incoming pointer, then gets the shared one back, so each holder
    // reads 3. A list absent from the incoming record leaves the shared values as they were.
    auto stats = target.Stats;
    auto items = target.ItemsHaving;
    auto buffs = target.BuffItemsUsing;
    if (stats && incoming.Stats) *stats = *incoming.Stats;
    if (items && incoming.ItemsHaving) *items = *incoming.ItemsHaving;
    if (buffs && incoming.BuffItemsUsing) *buffs = *incoming.BuffItemsUsing;
    target = std::move(incoming);
    if (stats) target.Stats = stats;
    if (items) target.ItemsHaving = items;
    if (buffs) target.BuffItemsUsing = buffs;
}

}  // namespace

// These words are also the last part of animation state names such as Base-Gun-Run, so changing
// one here means changing the states too. A value without its own case reads as NoAction.
const char* CharacterControllerInMatch::ActionName(Actions a) {
    switch (a) {
        case Actions::Idle: return "Idle";
        case Actions::Run: return "Run";
        case Actions::Attack: return "Attack";
        case Actions::GetHit: return "GetHit";
        case Actions::Dead: return "Dead";
        default: return "NoAction";
    }
}

// Compares against ActionName, so the two directions cannot drift apart. A new action has to be
// added both to this list and to that switch, or its name will not parse.
std::optional<CharacterControllerInMatch::Actions> CharacterControllerInMatch::ParseAction(std::string_view name) {
    for (Actions a : {Actions::NoAction, Actions::Idle, Actions::Run, Actions::Attack, Actions::GetHit, Actions::Dead})
        if (name == ActionName(a)) return a;
    return std::nullopt;
}

// Operations reached by text instead of by a direct call. Invoke and CancelInvoke use UnUseMagnet
// and ToNormalMoveSpeed, and FireRocket sends LockedTarget as a message, so these strings have to
// match the ones used there.
void CharacterControllerInMatch::RegisterOps(engine::OpRegistrar<CharacterControllerInMatch>& ops) {
    ops.Add("FootStep", &CharacterControllerInMatch::FootStep);
    ops.Add("DoneAnimation", &CharacterControllerInMatch::DoneAnimation);
    ops.Add("EnableColliderSecondWeapon", &CharacterControllerInMatch::EnableColliderSecondWeapon);
    ops.Add("ToNormalMoveSpeed", &CharacterControllerInMatch::ToNormalMoveSpeed);
    ops.Add("UnUseMagnet", &CharacterControllerInMatch::UnUseMagnet);
    ops.Add("HitByPlayerBullet", &CharacterControllerInMatch::HitByPlayerBullet);
    ops.Add("LockedTarget", &CharacterControllerInMatch::LockedTarget);
}

// data is a plain pointer and ownedData keeps its record alive, so both change together. The copy
// is made before the old record is released, which keeps this correct even if the argument is the
// record held now.
void CharacterControllerInMatch::SetOwnedData(const CharacterDataInMatch& record) {
    ownedData = std::make_shared<CharacterDataInMatch>(record);
    data = ownedData.get();
}

// ---- creation and frame ----

void CharacterControllerInMatch::OnAwake() {
    // The component and child references are filled in first: everything after this, from the
    // network view to the name label, reads them.
    changedHealthIndex = 0;
    AssignObjects();
    // A brain on the same object marks a bot. Whether the fighter is the player's own depends on
    // this and on the network view together.
    const bool hasBrain = GetComponent<CharacterAIController>() != nullptr;
    if (auto* view = photonView.Get()) {
        isMine = view->IsMine();
        const auto& inst = view->InstantiationData();
        if (!inst.empty()) {
            // The first creation value is expected to be an encoded record. If it has another type
            // or fails to decode, the error is logged and data stays as it was, so creation still
            // goes on.
            if (const auto* bytes = std::get_if<platform::rooms::Bytes>(&inst[0])) {
                std::string error;
                if (auto record = DecodePayload<CharacterDataInMatch>(*bytes, &error)) SetOwnedData(*record);
                else GetWorld().GetLog().Error("CharacterControllerInMatch: creation data dropped: " + error);
            } else {
                GetWorld().GetLog().Error("CharacterControllerInMatch: creation data is not a record");
            }
        }
        // A brain overrides the view's answer: a networked bot is not the player's own fighter
        // even on the client that owns its view. isMine therefore means driven by this player's
        // sticks, which is narrower than IsOwned.
        if (hasBrain) isMine = false, useAI = true;
    } else if (hasBrain) {
        isMine = false;
        useAI = true;
    } else {
        isMine = true;
        useAI = false;
    }
    if (isMine) {
        auto* characters = CharacterDataController::Instance();
        CharacterDataInMatch& own = characters->currentCharacterDataInMatch;
        // The own fighter works directly on the player's match record. A record that arrived with
        // creation is copied into it first, and only then is ownedData released, because data may
        // still point into it until the next line.
        if (data && data != &own) ReplaceKeepingShared(own, *data);
        ownedData.reset();
        data = &own;
        // Shares the list instead of copying it, so items used or gained in the match show up in
        // the item controller as well.
        if (own.ItemsHaving) economy::ItemDataController::Instance()->listItem = own.ItemsHaving;
        if (auto* name = playerNameTxt.Get()) {
            name->SetText(characters->currentCharacterData.Name);
            name->SetColor(GameContrants::Colors::Yellow);
        }
        if (auto* bar = healthBar.Get()) bar->SetColor(GameContrants::Colors::Green);
    }
    // The agent's own speed drives path following, as used by bots. Stick movement goes through
    // Move, which applies the same tenth itself: a MoveSpeed of 50 is 5 units per second in both.
    if (auto* agent = navMeshAgent.Get(); agent && data) agent->speed = data->MoveSpeed / 10;
    SetInfoByData();
}

void CharacterControllerInMatch::AssignObjects() {
    GameObject& go = GetGameObject();
    animator = GetComponent<engine::Animator>();
    audioSource = GetComponent<engine::AudioSource>();
    photonView = GetComponent<platform::rooms::NetworkView>();
    navMeshAgent = GetComponent<engine::NavMeshAgent>();

    GameObject* head = nullptr;
    // Without a match there is no head element. The bar, name, emoji and alert references then
    // stay empty, and their users test for that.
    if (MatchContext* match = MatchContext::Current()) head = match->AddUIGameplayElement(kHeadElement, go);
    if (head) uiRoot = &engine::RectOf(*head);
    playerInfoUI = Child(head, "PlayerInfo");
    if (GameObject* bar = Child(head, "HealthBarForceground")) healthBar = bar->GetComponent<engine::Image>();
    if (GameObject* name = Child(head, "PlayerName")) playerNameTxt = Extension::TextOf(name);
    emojiRoot = Child(head, "Emoji");
    alertRoot = Child(head, "Alert");
    itemRoot = Child(&go, "ItemRoot");
    effectRoot = Child(&go, "EffectRoot");
    lockedTarget = Child(&go, "LockedTarget");
    secondWeaponCollider = Child(&go, "SecondWeaponCollider");
    weaponRoot.Root = Child(&go, "WeaponRoot");
    weaponRoot.Gun = Child(&go, "GunRoot");
    weaponRoot.Sword = Child(&go, "SwordRoot");
    weaponRoot.Axe = Child(&go, "AxeRoot");
    if (GameObject* marker = Child(&go, "MapMarker")) mapMarker = marker->GetComponent<MiniMapMarker>();
    // These parts start hidden and are switched on by AddEmoji, LockedTarget and the melee attack
    // when needed.
    for (GameObject* off : {emojiRoot.Get(), lockedTarget.Get(), secondWeaponCollider.Get()})
        if (off) off->SetActive(false);

    GetAnimationClipInfo();

    // The key starts with this object's instance ID, so each fighter has its own blood pool.
    // GetHit builds the same key again; both places have to change together.
    const std::string poolKey = std::to_string(go.InstanceId()) + kBloodEffect;
    if (GetWorld().GetResources().HasTemplate(kBloodEffect))
        Extension::Instance()->CreateObjectPool(poolKey, kBloodEffect, 10, &go, go.GetTransform().Position() + Vec3(0, 1, 0),
                                                1.5f);
    // Both fill their maps from the roots found above, so they have to run after the child
    // lookups.
    SetAllEmojis();
    SetAllAlerts();
    RemoveAllRigidbody();
}

void CharacterControllerInMatch::GetAnimationClipInfo() {
    listAnimationClipInfo.clear();
    engine::Animator* a = animator.Get();
    if (!a) return;
    // Keyed by clip name but looked up by state name in doPlayAnimation. A state whose clip has a
    // different name has no known length, and its completion is not timed.
    for (const engine::ClipInfo& clip : a->Clips())
        listAnimationClipInfo[clip.name] = AnimationClipInfo{clip.name, clip.length, clip.isLooping};
}

void CharacterControllerInMatch::SetAllEmojis() {
    emojis.clear();
    GameObject* root = emojiRoot.Get();
    if (!root) return;
    Extension::ClearAllChilds(root);
    // One hidden image is made for each name in the two lists, and the name serves as sprite,
    // object name and map key. AddEmoji can then show an emoji by name without creating anything.
    std::vector<std::string> names = emojisWhenWereKilled;
    names.insert(names.end(), emojisWhenKilledEnemy.begin(), emojisWhenKilledEnemy.end());
    for (const std::string& name : names) {
        GameObject* emoji = Extension::AddChild(root, kEmojiTemplate);
        if (!emoji) return;
        if (auto* image = emoji->GetComponent<engine::Image>()) image->SetSprite(name);
        emoji->SetName(name);
        emoji->SetActive(false);
        emojis[name] = emoji;
    }
}

void CharacterControllerInMatch::SetAllAlerts() {
    alerts.clear();
    GameObject* root = alertRoot.Get();
    if (!root) return;
    // The alerts are the children already present under the root, keyed by object name. The names
    // passed to ShowAlert, such as UsingMagnetAlert, have to match those children.
    for (engine::Transform* child : root->GetTransform().Children()) {
        GameObject& alert = child->GetGameObject();
        alerts[alert.Name()] = &alert;
        alert.SetActive(false);
    }
}

void CharacterControllerInMatch::RemoveAllRigidbody() {
    // The model's ragdoll parts would fall on their own: the fighter moves as one body.
    GameObject* armature = Child(&GetGameObject(), "Armature");
    if (!armature) return;
    for (engine::Rigidbody* body : armature->GetComponentsInChildren<engine::Rigidbody>(true))
        GetWorld().DestroyImmediate(body);
}

void CharacterControllerInMatch::SetInfoByData() {
    // A bot's creator hands the record over after creation and applies it then.
    if (!data) return;
    // The order matters: SetHeadInfo fills the bar completely, and CheckHealth afterwards sets it
    // to the real share. CheckHealth can also lead straight to Dead when the record arrives with
    // no health left.
    SetHeadInfo();
    SetWeapon(data->DefaultWeapon);
    SetCharacterSkin();
    CheckHealth();
    if (MatchContext* match = MatchContext::Current()) match->RefreshPlayers();
}

// Bar and name are coloured by side: green and yellow for the own fighter, green and green for a
// team-mate, red and red for anyone else. The team is compared with the player's match record, so
// that has to hold the right team by now.
void CharacterControllerInMatch::SetHeadInfo() {
    if (auto* info = playerInfoUI.Get()) info->SetActive(true);
    engine::Color bar = GameContrants::Colors::Red, name = GameContrants::Colors::Red;
    const int ownTeam = CharacterDataController::Instance()->currentCharacterDataInMatch.Team;
    if (isMine) {
        bar = GameContrants::Colors::Green;
        name = GameContrants::Colors::Yellow;
    } else if (data && data->Team == ownTeam) {
        bar = GameContrants::Colors::Green;
        name = GameContrants::Colors::Green;
    }
    if (auto* b = healthBar.Get()) {
        b->SetColor(bar);
        b->SetFillAmount(1);
    }
    if (auto* t = playerNameTxt.Get()) {
        t->SetColor(name);
        if (data) t->SetText(data->Name);
    }
}

void CharacterControllerInMatch::SetCharacterSkin() {
    if (!data) return;
    character::CharacterSkinDataController::Instance()->SetCharacterSkin(&GetGameObject(), data->CharacterSkinID, false,
                                                                          false);
}

// Only the player's own fighter connects to the sticks. The handlers hold a Ref because the stick
// object keeps them and may outlive this fighter.
void CharacterControllerInMatch::OnStart() {
    if (!isMine) return;
    if (MatchContext* match = MatchContext::Current()) match->OwnFighterStarted(*this);
    if (JoystickController* sticks = JoystickController::Current()) {
        engine::Ref<CharacterControllerInMatch> self(this);
        sticks->AddAttackPointerDownEvent([self] {
            if (auto* f = self.Get()) f->StartAttack();
        });
        sticks->AddAttackPointerUpEvent([self] {
            if (auto* f = self.Get()) f->EndAttack();
        });
    }
    // Starting the match uses up one unit of the buff items in use; bots return above and do not
    // touch the player's stock.
    economy::ItemDataController::Instance()->ConsumeBuffItemUsing(1);
}

void CharacterControllerInMatch::OnUpdate() {
    // Movement comes first, so the isPressingAttack that Move reads was set in the previous frame.
    // When the shoot stick aims, AttackRotateController then sets the facing last and wins over
    // the movement direction.
    MovementController();
    AttackRotateController();
}

void CharacterControllerInMatch::MovementController() {
    if (!isMine || MatchContext::IsOver() || IsDead()) return;
    const JoystickController::Statics& sticks = JoystickController::S();
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    // Releasing the stick switches the agent off, and Move needs it on again. Idle(false) returns
    // at once when the fighter already idles, so asking for it every frame is cheap.
    if (!sticks.isPressingMovement) {
        if (agent) agent->SetEnabled(false);
        Idle(false);
    } else {
        if (agent) agent->SetEnabled(true);
        Move(sticks.joystickDirection_Movement, true);
    }
}

void CharacterControllerInMatch::AttackRotateController() {
    if (!isMine || MatchContext::IsOver()) return;
    const JoystickController::Statics& sticks = JoystickController::S();
    const Vec3& d = sticks.joystickDirection_Shoot;
    // The dead zone is not symmetric: exactly +0.5 does not aim, exactly -0.5 does.
    const bool beyond = d.x > 0.5f || d.x <= -0.5f || d.z > 0.5f || d.z <= -0.5f;
    // Example: a stick at x 0.4, z 0.3 is within the dead zone and leaves the facing to Move,
    // while x 0.6, z 0 turns the fighter. Pressing without aiming still attacks, because the
    // attack itself comes from the pointer events.
    if (sticks.isPressingAttack && !IsZero(d) && beyond) {
        isPressingAttack = true;
        Rotate(sticks.targetRotation_Shoot);
    } else {
        isPressingAttack = false;
    }
}

void CharacterControllerInMatch::OnLateUpdate() {
    if (GetWorld().Options().headless) return;  // nothing draws the element over the head
    engine::RectTransform* rect = uiRoot.Get();
    if (!rect) return;
    GameObject& element = rect->GetGameObject();
    // Runs after the frame's updates, so the element follows the position the fighter has just
    // moved to. At match over the element is hidden for good measure of the results screen, and no
    // camera is needed.
    if (MatchContext::IsOver()) {
        element.SetActive(false);
        return;
    }
    MatchContext* match = MatchContext::Current();
    if (!match) return;
    if (match->IsTraining()) {
        rect->SetAnchoredPosition({0, 0});
        return;
    }
    auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>();
    engine::Camera* cam = rig ? rig->camera.Get() : nullptr;
    if (!cam) return;
    const Vec3 vp = cam->WorldToViewportPoint(GetTransform().Position());
    const engine::Vec2 size = match->GameplayUiSize();
    // The viewport runs from 0 to 1 while the anchored position counts from the centre, hence half
    // the size is taken off. On a 1000 by 500 area, viewport (0.75, 0.5) gives (250, 0).
    rect->SetAnchoredPosition({size.x * vp.x - size.x * 0.5f, size.y * vp.y - size.y * 0.5f});
}

// ---- moving, turning, idling ----

bool CharacterControllerInMatch::MeleeIsDefault() const {
    return data && data->DefaultWeapon == WeaponTypes::SecondWeapon;
}

// Chooses the upper-body state by priority: a throw is left to finish, a held item keeps its own
// pose, and a shot being played is not interrupted. Then melee clears the upper layer, so the base
// animation shows on the whole body, and a gun plays its upper idle.
void CharacterControllerInMatch::PlayUpperIdle() {
    if (status.ThrowingItem) return;
    if (status.HoldingItem) PlayAnimation("Upper-Idle-ThrowItem", 1, true, false);
    else if (status.GunShooting) return;
    else if (MeleeIsDefault()) PlayAnimation(kNoAnimation, 1, true, false);
    else PlayAnimation(Actions::Idle, 1, true, false);
}

void CharacterControllerInMatch::Move(Vec3 direction, bool isRotate) {
    // A locked fighter is put back to idle before the checks return, so it does not keep running
    // on the spot.
    if (lockedMove) Idle(true);
    if (IsDead() || !MatchContext::IsStarted() || status.SecondWeaponAttacking || status.ThrowingItem ||
        status.GettingHit || lockedMove)
        return;
    // The movement stick turns the body only when nothing else claims the facing, that is, neither
    // aiming nor holding an item to throw.
    if (isRotate && !isPressingAttack && !status.HoldingItem)
        GetTransform().SetRotation(JoystickController::S().targetRotation_Movement);
    // A zero direction moves nothing, yet the run state below still plays.
    if (!IsZero(direction) && data) {
        if (engine::NavMeshAgent* agent = navMeshAgent.Get()) {
            agent->SetEnabled(true);
            const float dt = GetWorld().GetTime().deltaTime;
            // The step is scaled by frame time, so the speed does not depend on the frame rate.
            // Example: a direction of length 1, MoveSpeed 50, factor 1 and a frame of 0.02 s give
            // 50 * 0.02 * 0.1 = 0.1 units.
            agent->Move(direction * data->MoveSpeed * offerMoveSpeed * dt * 0.1f);
        }
    }
    SetAction(ActionName(Actions::Run), true);
    PlayAnimation(Actions::Run, 0, true, false);
    PlayUpperIdle();
}

// With doThisEvenDoing the idle states are asked for even if the action is already Idle. Callers
// use it after a change of weapon, a hit or a throw, when the action may be unchanged but the
// right animation is not.
void CharacterControllerInMatch::Idle(bool doThisEvenDoing) {
    if (IsDead() || status.SecondWeaponAttacking || status.GettingHit) return;
    if (action == Actions::Idle && !doThisEvenDoing) return;
    SetAction(ActionName(Actions::Idle), true);
    PlayAnimation(Actions::Idle, 0, true, false);
    PlayUpperIdle();
}

void CharacterControllerInMatch::Rotate(Quat rotation) {
    if (IsDead() || MatchContext::IsOver()) return;
    GetTransform().SetRotation(rotation);
}

// Sets lockedMove before calling Idle, so from here on Move falls back to idling. Disabling the
// agent also stops a bot that follows a path.
void CharacterControllerInMatch::LockMove() {
    if (auto* agent = navMeshAgent.Get()) agent->SetEnabled(false);
    lockedMove = true;
    Idle(true);
}

// Returns true only if the action really changed. An unknown name is logged and leaves the current
// action alone.
bool CharacterControllerInMatch::SetAction(const std::string& actionName, bool) {
    std::optional<Actions> next = ParseAction(actionName);
    if (!next) {
        GetWorld().GetLog().Warning("CharacterControllerInMatch: no action named \"" + actionName + "\"");
        return false;
    }
    if (*next == action) return false;
    action = *next;
    return true;
}

// ---- animations ----

std::string CharacterControllerInMatch::GetAnimationName(Actions actionToPlay, int layer) const {
    // Builds names of the form Layer-Weapon-Action. Example: layer 1 with a gun and Attack gives
    // Upper-Gun-Attack, while layer 0 with an equipped melee ID containing sword gives
    // Base-Sword-Attack. Other layers have no such states and yield an empty string; a fighter
    // without a record is animated as a gun holder.
    const char* prefix = layer == 1 ? "Upper-" : layer == 0 ? "Base-" : nullptr;
    if (!prefix) return "";
    // One kind test for mounting and playing: an ID's case never splits the two.
    const char* weaponPart = !data || data->DefaultWeapon == WeaponTypes::Gun ? "Gun"
                             : ContainsNoCase(data->EquippedSecondWeaponID, "sword") ? "Sword"
                                                                                      : "Axe";
    return std::string(prefix) + weaponPart + "-" + ActionName(actionToPlay);
}

// The bound here is the animator's real layer count, which can be smaller than kLayers. Without an
// animator the answer is false, so a request is not taken for one already running.
bool CharacterControllerInMatch::CheckAnimationIsRunning(const std::string& animationName, int layer) const {
    engine::Animator* a = animator.Get();
    if (!a || layer < 0 || layer >= a->LayerCount()) return false;
    return a->GetCurrentStateInfo(layer).IsName(animationName);
}

void CharacterControllerInMatch::PlayAnimation(Actions actionToPlay, int layer, bool crossFade, bool playEvenPlaying,
                                               float normalizedTime, std::function<void()> onComplete) {
    PlayAnimation(GetAnimationName(actionToPlay, layer), layer, crossFade, playEvenPlaying, normalizedTime,
                  std::move(onComplete));
}

void CharacterControllerInMatch::PlayAnimation(const std::string& animationName, int layer, bool crossFade,
                                               bool playEvenPlaying, float normalizedTime,
                                               std::function<void()> onComplete) {
    // A state that starts replaces the layer's older completion, even with an empty one. GetHit
    // relies on its own clean-up for that reason: with a gun its stagger on layer 1 drops the
    // shot's completion, so it clears GunShooting itself.
    if (layer < 0 || layer >= kLayers) return;
    if (!playEvenPlaying && CheckAnimationIsRunning(animationName, layer)) return;
    // Only a state that starts takes the completion: the run and idle states asked for every
    // frame leave a pending shot's completion alone.
    layerCompletion[size_t(layer)] = std::move(onComplete);
    onAnimationComplete = layerCompletion[size_t(layer)];
    RPC_PlayAnimation(animationName, layer, crossFade, playEvenPlaying, normalizedTime);
}

// Plays a state from given values and leaves the completion slots alone; storing the callback is
// PlayAnimation's part.
void CharacterControllerInMatch::RPC_PlayAnimation(const std::string& animationName, int layer, bool crossFade,
                                                   bool playEvenPlaying, float normalizedTime) {
    doPlayAnimation(animationName, layer, crossFade, playEvenPlaying, normalizedTime);
}

void CharacterControllerInMatch::doPlayAnimation(const std::string& animationName, int layer, bool crossFade,
                                                 bool playEvenPlaying, float normalizedTime) {
    if (layer < 0 || layer >= kLayers) return;
    if (!playEvenPlaying && CheckAnimationIsRunning(animationName, layer)) return;
    // Recorded before the wait below starts, so the callback can tell whether its state is still
    // the latest one asked for on this layer.
    currentAnimationName[size_t(layer)] = animationName;
    currentAnimatorLayerIndex = layer;
    auto info = listAnimationClipInfo.find(animationName);
    if (engine::Animator* a = animator.Get()) {
        if (crossFade) {
            // The fade is handed over as a share of the clip's length: a 2-second clip gets half
            // of kCrossFadeSeconds. An unknown or zero length counts as 1, which also avoids
            // dividing by zero.
            const float length = info != listAnimationClipInfo.end() && info->second.Length > 0 ? info->second.Length : 1;
            a->CrossFade(animationName, kCrossFadeSeconds / length, layer, normalizedTime);
        } else {
            a->Play(animationName, layer, normalizedTime);
        }
    }
    engine::Ref<CharacterControllerInMatch> self(this);
    const bool real = WaitsInRealTime();
    // The completion is timed in two stages: first the fade, then the clip's length. Both use the
    // same clock, fixed when the animation was requested, so they cannot mix game time with real
    // time.
    Extension::WaitAndDo(crossFade ? kCrossFadeSeconds : 0, [self, animationName, layer, real] {
        CharacterControllerInMatch* f = self.Get();
        if (!f || animationName == kNoAnimation) return;
        // A newer state on the layer owns its completion now.
        if (f->currentAnimationName[size_t(layer)] != animationName) return;
        auto it = f->listAnimationClipInfo.find(animationName);
        // A looping clip has no end, and a clip of unknown length cannot be timed, so neither
        // schedules a completion.
        if (it == f->listAnimationClipInfo.end() || it->second.IsLoop) return;
        engine::TaskId& pending = f->pendingDone[size_t(layer)];
        // Each layer has one completion timer. Replaying a one-shot state cancels the earlier
        // timer, otherwise the first play's end would finish the second too soon.
        if (pending) f->CancelDelay(pending);
        // The slot is cleared before the completion runs, so a callback that starts another
        // animation finds no stale task to cancel.
        pending = f->Delay(it->second.Length, [self, layer] {
            if (auto* g = self.Get()) {
                g->pendingDone[size_t(layer)] = {};
                g->DoneAnimationOnLayer(layer);
            }
        }, real);
    }, this, real);
}

void CharacterControllerInMatch::DoneAnimation() { DoneAnimationOnLayer(currentAnimatorLayerIndex); }

void CharacterControllerInMatch::DoneAnimationOnLayer(int layer) {
    if (layer < 0 || layer >= kLayers) return;
    currentAnimationName[size_t(layer)].clear();
    currentAnimatorLayerIndex = 0;
    // The callback is moved out and the slot emptied before it is called. A shot's completion
    // calls Idle, which can store a new completion on this same layer; clearing afterwards would
    // wipe that one.
    std::function<void()> done = std::move(layerCompletion[size_t(layer)]);
    layerCompletion[size_t(layer)] = nullptr;
    onAnimationComplete = nullptr;
    if (done) done();
}

// ---- sounds ----

void CharacterControllerInMatch::PlaySound(const std::string& soundName, float volume) {
    if (!AudioController::Instance()->isSoundOn) return;
    // A name without a clip ends in the other overload, which plays nothing for null.
    PlaySound(GetWorld().GetResources().FindClip(AudioController::kSoundPath + soundName), volume);
}

void CharacterControllerInMatch::PlaySound(const engine::AudioClip* clip, float volume) {
    if (!AudioController::Instance()->isSoundOn || !clip) return;
    if (engine::AudioSource* source = audioSource.Get()) source->PlayOneShot(clip, volume);
}

void CharacterControllerInMatch::FootStep() {
    // The step is asked for by name from outside, so it can arrive just after the fighter stopped;
    // the check keeps that late step silent.
    if (action == Actions::Run) PlaySound("snd_footStep_1", 15);
}

// ---- emojis ----

void CharacterControllerInMatch::AddEmoji(const std::string& emojiName, float timeToDestroy) {
    RPC_AddEmoji(emojiName, timeToDestroy);
}

void CharacterControllerInMatch::RPC_AddEmoji(const std::string& emojiName, float timeToDestroy) {
    auto it = emojis.find(emojiName);
    GameObject* emoji = it != emojis.end() ? it->second.Get() : nullptr;
    if (!emoji) return;  // a name from elsewhere that names no emoji of this fighter
    emoji->SetActive(true);
    if (auto* a = emoji->GetComponent<engine::Animation>()) a->Play();
    if (GameObject* root = emojiRoot.Get()) root->SetActive(true);
    if (!(timeToDestroy >= 0)) return;  // negative (or not a number): it stays
    if (timeToDestroy == 0) timeToDestroy = 3;
    // The emoji and its root are captured now and may be destroyed before the time is up, so both
    // are looked up again through their Refs. The root is hidden together with the emoji.
    engine::Ref<GameObject> shown(emoji);
    engine::Ref<GameObject> root(emojiRoot.Get());
    Extension::WaitAndDo(timeToDestroy, [shown, root] {
        if (auto* e = shown.Get()) e->SetActive(false);
        if (auto* r = root.Get()) r->SetActive(false);
    }, this, WaitsInRealTime());
}

// ---- state for peers ----

void CharacterControllerInMatch::SendChangeFullData() {
    if (!data) return;
    // Record, status and action travel as one payload and are applied here through the same
    // decoding as on a receiver, so both ends follow one path.
    ChangeFullData(EncodePayload(FullData{*data, status, action}));
}

void CharacterControllerInMatch::ChangeFullData(const Bytes& fullData) {
    // Nothing is changed until the payload has decoded completely, so a damaged one leaves the
    // fighter as it was.
    std::string error;
    std::optional<FullData> full = DecodePayload<FullData>(fullData, &error);
    if (!full) {
        GetWorld().GetLog().Warning("CharacterControllerInMatch: full data dropped: " + error);
        return;
    }
    // An existing record is updated in place: for the own fighter data is the player's match
    // record and must remain that object. A fighter without a record yet gets one of its own.
    if (data) ReplaceKeepingShared(*data, std::move(full->Data));
    else SetOwnedData(full->Data);
    status = std::move(full->FighterStatus);
    action = full->Action;
    if (MatchContext* match = MatchContext::Current()) {
        // The screen shows the new record: rows, tallies and minimap.
        match->RefreshPlayers();
        match->RefreshMatchStats();
        match->RefreshMiniMap();
    }
    // The payload carries only the held item's ID, so the object in the hand is built again from
    // it. This has to follow the status assignment, which supplies that ID.
    if (status.HoldingItem) HoldItem(status.HoldingItemID);
}

void CharacterControllerInMatch::SendChangeStatus() { ChangeStatus(EncodePayload(status)); }

void CharacterControllerInMatch::ChangeStatus(const Bytes& statusData) {
    std::string error;
    std::optional<Status> next = DecodePayload<Status>(statusData, &error);
    if (!next) {
        GetWorld().GetLog().Warning("CharacterControllerInMatch: status dropped: " + error);
        return;
    }
    // The whole status is replaced, not merged: flags missing from the sender's view end here. As
    // with the full data, a held item is then rebuilt from its ID.
    status = std::move(*next);
    if (status.HoldingItem) HoldItem(status.HoldingItemID);
}

void CharacterControllerInMatch::CheckHealth() {
    if (!data) return;
    // A maximum of zero skips the bar, which avoids a division by zero. 75 of 100 fills it to
    // 0.75.
    if (auto* bar = healthBar.Get(); bar && data->MaxHealth > 0) bar->SetFillAmount(data->CurrentHealth / data->MaxHealth);
    // The empty name makes Dead use lastHitByPlayerID. The IsDead test keeps a repeated check on
    // an already dead fighter from counting another death.
    if (data->CurrentHealth <= 0 && !IsDead()) Dead("");
}

// ---- damage, death and respawn ----

std::optional<float> CharacterControllerInMatch::DamageOf(const BulletData& hit, const std::string& id, int team,
                                                          float dodge, bool shielded) {
    // No value means the hit does not apply at all: own team, own shot or shield. That differs
    // from a damage of zero, which would still go through GetHit and show its effects.
    if (hit.PlayerTeam == team || hit.PlayerShotID == id || shielded) return std::nullopt;
    float damage = hit.Damage;
    // Both rolls run from 0 to 100, and low rolls succeed. Example: damage 10, critical 20 and a
    // roll of 15 double it to 20. With accuracy 90 and dodge 5 the dodge limit is 100 - 90 + 5 =
    // 15, so a roll of 12 halves it back to 10. The two effects are independent.
    if (hit.RandomNumberForCritical <= hit.Critical) damage = damage * 2;
    if (hit.RandomNumberForDodge <= 100 - hit.Accuracy + dodge) damage = damage * 0.5f;
    return damage;
}

void CharacterControllerInMatch::HitByPlayerBullet(const BulletData& bulletData) {
    if (!data) return;
    // The damage is this fighter's own: the record goes on unchanged to whoever else it reaches.
    if (auto damage = DamageOf(bulletData, data->ID, data->Team, data->Dodge, status.UsingShield))
        GetHit(*damage, bulletData.PlayerShotID, bulletData.PlayHitAnimationWhenHit);
}

void CharacterControllerInMatch::GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation) {
    if (!data || IsDead() || MatchContext::IsOver() || status.UsingShield) return;
    // An infinite or not-a-number damage is refused, because subtracting it would leave the health
    // unusable from then on.
    if (!std::isfinite(damage)) return;
    const std::string poolKey = std::to_string(GetGameObject().InstanceId()) + kBloodEffect;
    Extension::Instance()->GetObjectInPool(poolKey, 0.7f, true);
    // Must be stored before the health changes: ChangeHealth can run through CheckHealth into
    // Dead, which reads this ID to credit the kill.
    lastHitByPlayerID = playerHitID;
    ChangeHealth(data->CurrentHealth - damage);
    if (IsDead() || !playGetHitAnimation) return;
    // The stagger interrupts an attack. The flags are cleared first because GettingHit blocks
    // further attacks and Idle for the 0.7 seconds that follow.
    status.SecondWeaponAttacking = false;
    status.GunShooting = false;
    status.GettingHit = true;
    // Melee states use the whole body on layer 0, while a gun holder staggers on the upper layer
    // only.
    PlayAnimation(Actions::GetHit, MeleeIsDefault() ? 0 : 1, true, true);
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(0.7f, [self] {
        if (auto* f = self.Get()) {
            // The flag has to fall before Idle is called, since Idle returns while GettingHit is
            // set.
            f->status.GettingHit = false;
            f->Idle(true);
        }
    }, WaitsInRealTime());
}

void CharacterControllerInMatch::ChangeHealth(float health) {
    if (!data) return;
    ++changedHealthIndex;
    // Capped above only: 90 of 100 plus 20 gives 100. A hit may take the value below zero, and
    // CheckHealth treats anything at or below zero as death.
    data->CurrentHealth = health > data->MaxHealth ? data->MaxHealth : health;
    if (IsOwned()) SendChangeHealth(data->CurrentHealth);
    CheckHealth();
}

void CharacterControllerInMatch::SendChangeHealth(float) {
    // Health never travels: every client applies the same hits itself.
}

void CharacterControllerInMatch::Dead(const std::string& lastHitByPlayer) {
    if (!data || IsDead() || MatchContext::IsOver()) return;
    if (auto* agent = navMeshAgent.Get()) agent->SetEnabled(false);
    // Taken before anything else changes; CheckHealth passes an empty name, so the last hitter is
    // the usual source.
    const std::string killer = lastHitByPlayer.empty() ? lastHitByPlayerID : lastHitByPlayer;
    HideAllAlerts();
    // Set early, so the calls further down already see a dead fighter and a nested call to Dead
    // returns at its first line.
    SetAction(ActionName(Actions::Dead), false);
    for (GameObject* g : {playerInfoUI.Get(), lockedTarget.Get(), alertRoot.Get()})
        if (g) g->SetActive(false);
    // The body stops colliding while dead; Respawn switches the collider back on.
    if (auto* body = GetComponent<engine::CapsuleCollider>()) body->SetEnabled(false);
    PlayAnimation(Actions::Dead, 0, true, false);
    // A full reset ends shield, magnet, power-up, throwing and attacking flags together. It comes
    // after the death animation has been requested and before the weapons are told to stop.
    status = Status{};
    auto& random = GetWorld().GetRandom();
    if (!emojisWhenWereKilled.empty())
        AddEmoji(emojisWhenWereKilled[size_t(random.Range(0, int(emojisWhenWereKilled.size())))], 3);
    if (GunController* gun = weapon.Gun.Get()) gun->EndShoot();
    if (SecondWeaponController* melee = weapon.SecondWeapon.Get()) melee->EndAttack();
    // Without statistics the count passed is 1, and ChangeDeadCount then ignores it.
    ChangeDeadCount((data->Stats ? data->Stats->Dead : 0) + 1);
    MatchContext* match = MatchContext::Current();
    const bool classic = match && match->Mode() == Master::GameMode::Classic;
    // Kills are credited in classic mode only, so a credited fighter also means that there is a
    // match. An ID no longer in the match simply leaves the kill without a credit here.
    CharacterControllerInMatch* credited = classic ? match->PlayerById(killer) : nullptr;
    // Nobody earns a kill for dying by their own hand or a team-mate's.
    if (credited && (credited == this || (credited->data && credited->data->Team == data->Team))) credited = nullptr;
    if (isMine) {
        if (credited && credited->data) match->ShowWereKilledByEnemyAlert(credited->data->Name);
        AudioController::Instance()->PlaySound("snd_dead", 2.5f);
    }
    if (classic) {
        match->RefreshMatchStats();
        if (credited) credited->KilledEnemy(data->ID);
    }
    // Comes last, when action and status already describe a dead fighter; it decides for itself
    // whether this client has to bring the fighter back.
    StartRespawning();
}

void CharacterControllerInMatch::KilledEnemy(const std::string& enemyWereKilledID) {
    MatchContext* match = MatchContext::Current();
    if (!data || !match || match->Mode() != Master::GameMode::Classic) return;
    CharacterControllerInMatch* victim = match->PlayerById(enemyWereKilledID);
    // Experience, gold, the alert and the coin drop belong to the player alone, so a bot's kill
    // skips them. The amounts depend on both levels, which is why the victim's record is needed.
    if (isMine && victim && victim->data) {
        auto* rewards = rewards::RewardDataController::Instance();
        const float exp = rewards->GetEXPKilledEnemy(data->Level, victim->data->Level);
        const int gold = rewards->GetGoldKilledEnemy(data->Level, victim->data->Level);
        rewards->EarnEXP(exp);
        rewards->EarnGold(gold);
        match->ShowKilledEnemyAlert(victim->data->Name, exp, gold);
        AudioController::Instance()->PlaySound("snd_killedEnemy", 1.8f);
        DropGold(victim->GetTransform().Position());
    }
    // The killer's owner writes the feed's kill line, even for a victim already gone here: the
    // other clients may still know it.
    if (IsOwned()) match->AddKillEvent(data->ID, enemyWereKilledID);
    // Counted on every client that sees the kill, owner or not, and also when the victim could not
    // be found.
    ChangeKillCount((data->Stats ? data->Stats->Kills : 0) + 1);
    if (!emojisWhenKilledEnemy.empty())
        AddEmoji(emojisWhenKilledEnemy[size_t(GetWorld().GetRandom().Range(0, int(emojisWhenKilledEnemy.size())))], 3);
    match->RefreshMatchStats();
}

void CharacterControllerInMatch::ChangeDeadCount(int count) {
    if (!data || !data->Stats) return;
    data->Stats->Dead = count;
    if (MatchContext* match = MatchContext::Current()) match->RefreshMatchStats();
}

void CharacterControllerInMatch::ChangeKillCount(int count) {
    if (!data || !data->Stats) return;
    data->Stats->Kills = count;
    if (MatchContext* match = MatchContext::Current()) match->RefreshMatchStats();
}

void CharacterControllerInMatch::StartRespawning() {
    MatchContext* match = MatchContext::Current();
    // The respawn display and the marker are updated before the ownership test, so a fighter that
    // is respawned elsewhere still shows as dead here.
    if (isMine && match) match->ShowRespawning(true);
    if (auto* marker = mapMarker.Get(); marker && marker->GetGameObject().ActiveInHierarchy())
        marker->SetSprite(MiniMapMarker::kDead);
    // Only the owner times the respawn. A negative respawn time means no respawn at all, and a
    // training match does not use this path.
    if (!IsOwned() || !match || match->IsTraining() || match->RespawnTime() < 0) return;
    engine::Ref<CharacterControllerInMatch> self(this);
    // The time is cut to whole seconds: 3.9 waits 3. Spawn points are read when the wait ends, so
    // the match's points at that moment count.
    Delay(float(int(match->RespawnTime())), [self] {
        CharacterControllerInMatch* f = self.Get();
        MatchContext* m = MatchContext::Current();
        if (!f || !m) return;
        const auto& points = m->SpawnPoints();
        if (points.empty()) {
            f->GetWorld().GetLog().Warning("CharacterControllerInMatch: no spawn point to respawn at");
            return;
        }
        f->Respawn(points[size_t(f->GetWorld().GetRandom().Range(0, int(points.size())))]);
    });
}

void CharacterControllerInMatch::Respawn(Vec3 newPosition) {
    // Respawning never waits for a minimap: a fighter without one comes back all the same.
    MatchContext* match = MatchContext::Current();
    if (isMine && match) match->ShowRespawning(false);
    if (!data || !MatchContext::IsStarted() || !Finite(newPosition)) return;
    // The transform is set first for fighters without an agent. An agent is switched on and warped
    // as well, so its own position agrees and it does not carry on from the place of death.
    GetTransform().SetPosition(newPosition);
    if (auto* agent = navMeshAgent.Get()) {
        agent->SetEnabled(true);
        agent->Warp(newPosition);
    }
    if (auto* marker = mapMarker.Get(); marker && marker->GetGameObject().ActiveInHierarchy())
        marker->SetSprite(MiniMapMarker::kAlive);
    ChangeHealth(data->MaxHealth);
    // The action has to leave Dead before Idle at the end, which does nothing for a dead fighter.
    // NoAction also differs from Idle, so Idle(false) does not return early.
    SetAction(ActionName(Actions::NoAction), true);
    status = Status{};
    if (auto* body = GetComponent<engine::CapsuleCollider>()) body->SetEnabled(true);
    if (GameObject* info = playerInfoUI.Get()) info->SetActive(true);
    if (GetWorld().GetResources().HasTemplate("Eff_CharacterShowUp"))
        EffectController::CreateEffect("Eff_CharacterShowUp", Vec3(0, 0, 0), effectRoot.Get(), 1, 3);
    if (GameObject* r = weaponRoot.Root.Get()) r->SetActive(true);
    // An item held at death is hidden with its root and the weapon shown again, so the fighter
    // returns armed.
    if (GameObject* r = itemRoot.Get()) r->SetActive(false);
    Idle(false);
}

// ---- power-up and status effects ----

void CharacterControllerInMatch::PowerUp() {
    // One power-up at a time, and none for the dead: a second would copy the raised stats as
    // the ones to return to.
    if (!data || IsDead() || status.UsingPowerUp || pendingUnPowerUp) return;
    auto* characters = CharacterDataController::Instance();
    // The live record stays the same object (the own fighter's is the player's match record):
    // only its stats are raised, and only they come back at the end.
    dataBeforePowerUp = std::make_shared<CharacterDataInMatch>(Master::CloneObject(*data));
    const CharacterDataInMatch raised = characters->GetDataPowerUp(*data, -1);
    data->MaxHealth = raised.MaxHealth;
    data->CurrentHealth = raised.CurrentHealth;
    data->Armor = raised.Armor;
    data->MoveSpeed = raised.MoveSpeed;
    data->Dodge = raised.Dodge;
    data->CurrentEnergy = 0;
    dataBeforePowerUp->CurrentEnergy = 0;
    status.UsingPowerUp = true;
    PlaySound("snd_powerUpCharacter", 1.5f);
    if (GetWorld().GetResources().HasTemplate("Eff_PowerUpCharacter"))
        eff_PowerUpCharacter = EffectController::CreateEffect("Eff_PowerUpCharacter", Vec3(0, 0, 0), effectRoot.Get());
    // Both health values were written directly, so the bar is refreshed here without going through
    // ChangeHealth.
    CheckHealth();
    engine::Ref<CharacterControllerInMatch> self(this);
    pendingUnPowerUp = Delay(float(characters->baseData.PowerUpTime), [self] {
        if (auto* f = self.Get()) {
            // Cleared first, because PowerUp refuses to start while a task is stored here.
            f->pendingUnPowerUp = 0;
            f->UnPowerUp();
        }
    }, WaitsInRealTime());
}

void CharacterControllerInMatch::UnPowerUp() {
    status.UsingPowerUp = false;
    if (!data || !dataBeforePowerUp) return;
    // The maximum is restored before ChangeHealth, which caps at it. The fighter leaves the
    // power-up with full normal health, whatever it had left: with a base maximum of 100 it ends
    // at 100.
    data->MaxHealth = dataBeforePowerUp->MaxHealth;
    data->Armor = dataBeforePowerUp->Armor;
    data->MoveSpeed = dataBeforePowerUp->MoveSpeed;
    data->Dodge = dataBeforePowerUp->Dodge;
    ChangeHealth(data->MaxHealth);
    if (isMine)
        if (MatchContext* match = MatchContext::Current()) match->PowerUpEnded();
    dataBeforePowerUp.reset();
    if (GameObject* e = eff_PowerUpCharacter.Get()) GetWorld().Destroy(e);
    eff_PowerUpCharacter.Reset();
}

namespace {

// The first parameter of a match item; none when the item table does not give one.
std::optional<float> ItemParameter(const char* itemID) {
    auto item = economy::ItemDataController::Instance()->GetItemDataByID(itemID);
    if (!item || !item->Parameters || item->Parameters->empty()) return std::nullopt;
    return (*item->Parameters)[0];
}

}  // namespace

void CharacterControllerInMatch::GetHeal(float percentHeal) {
    if (!data || IsDead()) return;
    // -1 asks for the amount from the item table; if the table has none, nothing is healed.
    if (percentHeal == -1) {
        auto p = ItemParameter("Item_Health");
        if (!p) return;
        percentHeal = *p;
    }
    if (!std::isfinite(percentHeal)) return;
    // The percentage is of the maximum, not of the present health: 25 with a maximum of 200 adds
    // 50. ChangeHealth cuts off what exceeds the maximum.
    ChangeHealth(data->CurrentHealth + percentHeal / 100 * data->MaxHealth);
    if (GetWorld().GetResources().HasTemplate("Eff_Heal"))
        EffectController::CreateEffect("Eff_Heal", Vec3(0, 0, 0), effectRoot.Get(), 1, 2);
    PlaySound("snd_heal", 1.5f);
}

void CharacterControllerInMatch::GetShield(float seconds) {
    if (!data || IsDead()) return;
    if (seconds == -1) {
        auto p = ItemParameter("Item_Shield");
        if (!p) return;
        seconds = *p;
    }
    // Zero or negative times are refused before the flag is set, so no shield starts without a
    // real duration. While the flag is set, both DamageOf and GetHit turn hits away.
    if (!std::isfinite(seconds) || seconds <= 0) return;
    status.UsingShield = true;
    if (GetWorld().GetResources().HasTemplate("Eff_Shield"))
        if (GameObject* e = EffectController::CreateEffect("Eff_Shield", Vec3(0, 0, 0), effectRoot.Get(), 1, seconds))
            if (auto* a = e->GetComponent<engine::Animator>()) a->Play("ScaleShow");
    PlaySound("snd_shield", 1.5f);
    engine::Ref<CharacterControllerInMatch> self(this);
    // Real time: a slowed or paused game does not lengthen the shield.
    Delay(seconds, [self] {
        if (auto* f = self.Get()) f->status.UsingShield = false;
    }, true);
}

void CharacterControllerInMatch::UseMagnet(float seconds) {
    if (!data || IsDead()) return;
    if (seconds == -1) {
        auto p = ItemParameter("Item_Magnet");
        if (!p) return;
        seconds = *p;
    }
    if (!std::isfinite(seconds) || seconds <= 0) return;
    if (GameObject* r = alertRoot.Get()) r->SetActive(true);
    status.UsingMagnet = true;
    ShowAlert("UsingMagnetAlert", true);
    // Cancelling first makes a second magnet restart the time. Otherwise the first one's end would
    // switch off the second: with 10 seconds each and the second used at 6, the effect now lasts
    // until 16, not 10.
    CancelInvoke("UnUseMagnet");
    Invoke("UnUseMagnet", seconds);
}

void CharacterControllerInMatch::UnUseMagnet() {
    status.UsingMagnet = false;
    ShowAlert("UsingMagnetAlert", false);
}

void CharacterControllerInMatch::SlowMovement(float percentSlow, float seconds) {
    if (!data || !std::isfinite(percentSlow) || !std::isfinite(seconds)) return;
    // percentSlow is the share of speed that is kept: 30 gives a factor of 0.3, so a MoveSpeed of
    // 50 becomes 1.5 units per second. A newer slow replaces the factor and the time instead of
    // adding to them.
    offerMoveSpeed = std::clamp(percentSlow, 0.0f, 100.0f) / 100;
    // The agent's speed covers path following, while offerMoveSpeed covers the stick movement in
    // Move; both have to change for the slow to hold for every kind of fighter.
    if (auto* agent = navMeshAgent.Get()) agent->speed = data->MoveSpeed * offerMoveSpeed / 10;
    CancelInvoke("ToNormalMoveSpeed");
    Invoke("ToNormalMoveSpeed", seconds);
    ShowAlert("SlowMovementAlert", true);
    status.IsSlowingMovement = true;
}

void CharacterControllerInMatch::ToNormalMoveSpeed() {
    offerMoveSpeed = 1;
    // Computed afresh from the record, so a MoveSpeed that changed during the slow is taken into
    // account.
    if (auto* agent = navMeshAgent.Get(); agent && data) agent->speed = data->MoveSpeed / 10;
    ShowAlert("SlowMovementAlert", false);
    status.IsSlowingMovement = false;
}

void CharacterControllerInMatch::LockedTarget(const std::string& alertName) {
    PlaySound("snd_lockedTarget", 1.5f);
    engine::Ref<CharacterControllerInMatch> self(this);
    // The second sound follows one second later, halfway through the two seconds FireRocket waits
    // before launching.
    Delay(1, [self] {
        if (auto* f = self.Get()) f->PlaySound("snd_countdownTarget", 0.6f);
    }, WaitsInRealTime());
    if (GameObject* mark = lockedTarget.Get()) {
        mark->SetActive(true);
        if (auto* a = mark->GetComponent<engine::Animator>()) a->Play("ScaleShow");
    }
    if (GameObject* r = alertRoot.Get()) r->SetActive(true);
    if (!alertName.empty()) ShowAlert(alertName, true);
}

void CharacterControllerInMatch::UnlockedTarget(const std::string& alertName) {
    if (GameObject* mark = lockedTarget.Get()) mark->SetActive(false);
    if (!alertName.empty()) ShowAlert(alertName, false);
}

void CharacterControllerInMatch::ShowAlert(const std::string& alertName, bool isShow) {
    // The root is shown even when an alert is being hidden, because Dead switches it off and the
    // alerts under it would stay invisible.
    if (GameObject* r = alertRoot.Get()) r->SetActive(true);
    auto it = alerts.find(alertName);
    if (it == alerts.end()) return;
    if (GameObject* a = it->second.Get()) a->SetActive(isShow);
}

void CharacterControllerInMatch::HideAllAlerts() {
    for (auto& [name, alert] : alerts)
        if (GameObject* a = alert.Get()) a->SetActive(false);
}

// ---- items in the hand, gold ----

void CharacterControllerInMatch::DropGold(Vec3 position) {
    if (!isMine) return;
    // Each entry is equally likely, so an amount listed twice comes up twice as often. The gold
    // starts 4 units above the given position.
    const auto& values = rewards::RewardDataController::Instance()->baseData.rewardInMatch.GoldBonusPerKill;
    if (values.empty()) return;
    const int gold = values[size_t(GetWorld().GetRandom().Range(0, int(values.size())))];
    GoldDropController::DropGold(position + Vec3(0, 4, 0), gold);
}

GameObject* CharacterControllerInMatch::TakeItemInHand(const std::string& itemID) {
    // The weapon is hidden to free the hand. If no item can be made further down it is shown
    // again, so the fighter does not end up empty-handed.
    if (GameObject* r = weaponRoot.Root.Get()) r->SetActive(false);
    GameObject* hand = itemRoot.Get();
    if (!hand) return nullptr;
    // The hand holds one item at a time, and applying the same status again replaces the object
    // instead of adding a second.
    Extension::ClearAllChilds(hand);
    hand->SetActive(true);
    // Identifiers name registered item templates only, never files.
    auto& res = GetWorld().GetResources();
    GameObject* item = res.HasTemplate(itemID) ? res.Instantiate(itemID, &hand->GetTransform()) : nullptr;
    if (!item) {
        GetWorld().GetLog().Warning(std::string(TypeName()) + ": no item template <" + itemID + ">");
        if (GameObject* r = weaponRoot.Root.Get()) r->SetActive(true);
        return nullptr;
    }
    item->GetTransform().SetLocalPosition({0, 0, 0});
    PlayAnimation("Upper-Idle-ThrowItem", 1, true, false);
    // Set only once the item exists. HoldingItem blocks attacks, and an attack in progress is
    // ended by clearing its two flags.
    status.HoldingItem = true;
    status.HoldingItemID = itemID;
    status.SecondWeaponAttacking = false;
    status.GunShooting = false;
    holdingItemGO = item;
    return item;
}

void CharacterControllerInMatch::HoldItem(const std::string& itemID) {
    GameObject* item = TakeItemInHand(itemID);
    if (!item) return;
    item->GetTransform().SetLocalScale(Vec3(0.07f));
    if (auto* controller = item->GetComponent<ItemInMatchController>()) {
        // The item's controller learns its holder and its ID now, because doThrowItem later hands
        // it nothing but the target position.
        controller->player = this;
        controller->itemID = itemID;
    }
}

void CharacterControllerInMatch::ThrowItem(Vec3 position) {
    if (IsDead() || MatchContext::IsOver() || !Finite(position)) return;
    // ThrowingItem takes over from HoldingItem in one step, so attacks stay blocked until
    // FinishThrow. The target is stored because the item leaves the hand later.
    status.ThrowingItem = true;
    status.HoldingItem = false;
    throwItemToPosition = position;
    PlayAnimation("Upper-Throw-ThrowItem", 1, true, true);
    engine::Ref<CharacterControllerInMatch> self(this);
    // The item leaves at 0.4 seconds and the fighter is free again at 0.7. The first has to stay
    // ahead of the second, since FinishThrow hides the hand and anything still in it.
    Delay(0.4f, [self] {
        if (auto* f = self.Get()) f->ItemOutHand();
    }, WaitsInRealTime());
    Delay(0.7f, [self] {
        if (auto* f = self.Get()) f->FinishThrow();
    }, WaitsInRealTime());
}

void CharacterControllerInMatch::ItemOutHand() { doThrowItem(throwItemToPosition); }

void CharacterControllerInMatch::doThrowItem(Vec3 position) {
    // Checked again because the fighter may have died or the match ended during the wait; the item
    // is then not thrown.
    if (IsDead() || MatchContext::IsOver()) return;
    GetWorld().GetLog().Info("Throw Item: (" + std::to_string(position.x) + ", " + std::to_string(position.y) + ", " +
                             std::to_string(position.z) + ")");
    PlaySound("snd_throwItem", 1);
    GameObject* item = holdingItemGO.Get();
    if (!item) return;
    // The hand lets go before the item acts, so the fighter keeps no reference to an object that
    // now leads its own life. An item without a controller is merely detached from the hand,
    // keeping its place in the world.
    holdingItemGO.Reset();
    if (auto* controller = item->GetComponent<ItemInMatchController>()) controller->Throw(position);
    else item->GetTransform().SetParent(nullptr, true);
}

void CharacterControllerInMatch::FinishThrow() {
    // The flags are cleared before Idle, because the upper-body idle is skipped while ThrowingItem
    // is set and chosen differently while HoldingItem is.
    status.ThrowingItem = false;
    status.HoldingItem = false;
    if (GameObject* r = weaponRoot.Root.Get()) r->SetActive(true);
    if (GameObject* r = itemRoot.Get()) r->SetActive(false);
    Idle(true);
}

// ---- rockets ----

void CharacterControllerInMatch::FireRocket(GameObject* target) {
    if (!target) return;
    // Sent by name, so the target need not be a fighter: any component that registered
    // LockedTarget can react. The two-second delay gives the target time to see the warning.
    target->SendMessage("LockedTarget", std::any(std::string("LockedTargetByRocket")));
    engine::Ref<GameObject> aimed(target);
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(2, [self, aimed] {
        // A target gone within the two seconds gets no rocket.
        if (auto* f = self.Get()) ItemRocketController::Fire(aimed.Get(), f);
    }, WaitsInRealTime());
}

void CharacterControllerInMatch::FireRocket(const std::string& targetPlayerID) {
    MatchContext* match = MatchContext::Current();
    // The ID form needs a running match to find the fighter and is not used in training, where
    // targets are passed as objects to the other overload.
    if (!match || match->IsTraining()) return;
    CharacterControllerInMatch* target = match->PlayerById(targetPlayerID);
    if (!target) return;
    target->LockedTarget("LockedTargetByRocket");
    engine::Ref<GameObject> aimed(&target->GetGameObject());
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(2, [self, aimed] {
        if (auto* f = self.Get()) ItemRocketController::Fire(aimed.Get(), f);
    }, WaitsInRealTime());
}

// ---- bodies that come with the peer work ----

// ---- attacks and weapons ----

namespace {


// A roll replayed from elsewhere stays a roll: 0 to 100 (not a number counts as a miss of both).
float Roll(float r) {
    if (!std::isfinite(r)) return 100;
    return std::clamp(r, 0.0f, 100.0f);
}

// Example: a rate of 60 gives 0.5 s, 100 gives 0.1 s, and 130 also gives 0.1 s.
float AttackInterval(float rate) {
    // (110 - rate) / 100 s; a rate above 100 (upgrades and gemstones can reach it) counts as 100,
    // as the power-up copy caps it, so the interval never falls to every frame.
    return (110 - std::min(rate, 100.0f)) / 100;
}

}  // namespace

// GunShooting is left out on purpose of the test: a gun may fire again while its last shot's
// animation still plays, whereas a melee swing has to end first.
bool CharacterControllerInMatch::AttackBlocked() const {
    return status.HoldingItem || status.ThrowingItem || status.SecondWeaponAttacking || status.GettingHit;
}

void CharacterControllerInMatch::StartAttack() {
    // isCanAttack is false until the current interval has passed, so tapping the button quickly
    // does not beat the weapon's rate.
    if (AttackBlocked() || !isCanAttack || !data) return;
    if (data->DefaultWeapon == WeaponTypes::Gun) {
        GunController* gun = weapon.Gun.Get();
        if (!gun) return;
        // The interval is worked out before the attack, which schedules its repeat from
        // attackSpeedTime.
        attackSpeedTime = AttackInterval(gun->gunData.FireRate.Final);
        GunShoot();
    } else {
        SecondWeaponController* melee = weapon.SecondWeapon.Get();
        if (!melee) return;
        attackSpeedTime = AttackInterval(melee->secondWeaponData.AttackSpeed.Final);
        SecondWeaponAttack();
    }
}

void CharacterControllerInMatch::ScheduleAttackRepeat() {
    // An attack closes the gate and plans AttackRepeat, which opens it and may attack again. That
    // loop is how holding the button keeps firing.
    isCanAttack = false;
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(attackSpeedTime, [self] {
        if (auto* f = self.Get()) f->AttackRepeat();
    }, WaitsInRealTime());
}

void CharacterControllerInMatch::AttackRepeat() {
    // Opened before the tests below, so a loop that ends here leaves the fighter ready for its
    // next StartAttack.
    isCanAttack = true;
    if (!IsOwned() || !data) return;
    bool wanted = false;
    // Who decides to go on depends on the driver: the player's attack button, the training match
    // itself, or the bot brain's isStartAttack. With none of them the loop stops.
    if (isMine) {
        wanted = JoystickController::S().isPressingAttack;
    } else if (MatchContext* match = MatchContext::Current(); match && match->IsTraining()) {
        wanted = true;
    } else if (auto* brain = GetComponent<CharacterAIController>()) {
        wanted = brain->isStartAttack;
    }
    if (!wanted) return;
    if (data->DefaultWeapon == WeaponTypes::Gun) GunShoot();
    else SecondWeaponAttack();
}

void CharacterControllerInMatch::GunShoot() {
    if (IsDead() || MatchContext::IsOver() || AttackBlocked() || !isCanAttack || lockedAttack || !data ||
        data->DefaultWeapon == WeaponTypes::SecondWeapon)
        return;
    GunController* gun = weapon.Gun.Get();
    if (!gun) return;
    // Turns to the stick's present aim first, so the rotation passed on with the shot is this
    // frame's and not the last one's.
    AttackRotateController();
    // For this gun no attack animation plays, so no completion resets GunShooting at its end;
    // EndAttack does that when the attack stops.
    if (data->EquippedGunID != "Gun_11") {
        engine::Ref<CharacterControllerInMatch> self(this);
        PlayAnimation(Actions::Attack, 1, false, true, 0, [self] {
            if (auto* f = self.Get()) {
                f->status.GunShooting = false;
                f->Idle(true);
            }
        });
    }
    ScheduleAttackRepeat();
    auto& random = GetWorld().GetRandom();
    // The rolls are drawn once by the shooter and passed along, so whoever applies the shot
    // reaches the same critical and dodge result.
    const float critical = random.Range(0.0f, 100.0f);
    const float dodge = random.Range(0.0f, 100.0f);
    bulletSpawnPositions.clear();
    for (auto& spawn : gun->bulletSpawns)
        if (GameObject* s = spawn.Get()) bulletSpawnPositions.push_back(s->GetTransform().Position());
    doShoot(GetTransform().Position(), GetTransform().Rotation(), bulletSpawnPositions, critical, dodge);
}

void CharacterControllerInMatch::doShoot(Vec3 position, Quat rotation, std::vector<Vec3> spawnPositions,
                                         float randomNumberForCritical, float randomNumberForDodge) {
    // A replayed shot is refused only by death and match over: a stagger or a swing that this
    // client alone simulated would make its copy miss the shot the owner fired.
    if (IsDead() || MatchContext::IsOver()) return;
    if (!Finite(position) || !Finite(rotation)) return;
    // One bad spawn position drops the whole shot, before the fighter is moved, so a refused shot
    // changes nothing.
    for (const Vec3& p : spawnPositions)
        if (!Finite(p)) return;
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(rotation);
    randomNumberForCritical = Roll(randomNumberForCritical);
    randomNumberForDodge = Roll(randomNumberForDodge);
    if (GunController* gun = weapon.Gun.Get()) {
        gun->Shoot(std::move(spawnPositions), randomNumberForCritical, randomNumberForDodge);
        // Set only if there is a gun. It keeps the upper-body idle from covering the attack
        // animation.
        status.GunShooting = true;
    }
}

void CharacterControllerInMatch::SecondWeaponAttack() {
    if (IsDead() || MatchContext::IsOver() || AttackBlocked() || lockedAttack || !data ||
        data->DefaultWeapon == WeaponTypes::Gun)
        return;
    AttackRotateController();
    ScheduleAttackRepeat();
    auto& random = GetWorld().GetRandom();
    const float critical = random.Range(0.0f, 100.0f);
    const float dodge = random.Range(0.0f, 100.0f);
    // Run before the animation, because it sets SecondWeaponAttacking; from then on Move and Idle
    // leave the base layer to the swing.
    doSecondWeaponAttack(GetTransform().Position(), GetTransform().Rotation(), critical, dodge);
    // The integer Range leaves out its upper bound, as the index draws rely on, so n is 1 to 5 and
    // picks one of five swings, for instance Base-Axe-Attack-3.
    const int n = random.Range(1, 6);
    PlayAnimation(GetAnimationName(Actions::Attack, 0) + "-" + std::to_string(n), 0, true, false);
}

void CharacterControllerInMatch::doSecondWeaponAttack(Vec3 position, Quat rotation, float randomNumberForCritical,
                                                      float randomNumberForDodge) {
    if (IsDead() || MatchContext::IsOver()) return;
    if (!Finite(position) || !Finite(rotation)) return;
    randomNumberForCritical = Roll(randomNumberForCritical);
    randomNumberForDodge = Roll(randomNumberForDodge);
    status.SecondWeaponAttacking = true;
    GetTransform().SetPosition(position);
    GetTransform().SetRotation(rotation);
    if (SecondWeaponController* melee = weapon.SecondWeapon.Get()) melee->Attack(randomNumberForCritical, randomNumberForDodge);
    engine::Ref<CharacterControllerInMatch> self(this);
    // The swing ends on this timer, not on the animation. The collider is closed and the flag
    // cleared before Idle, which would return while the flag is set.
    Delay(SecondWeaponController::kWindowCloses, [self] {
        CharacterControllerInMatch* f = self.Get();
        if (!f) return;
        if (GameObject* v = f->secondWeaponCollider.Get()) v->SetActive(false);
        f->status.SecondWeaponAttacking = false;
        f->Idle(true);
    });
}

void CharacterControllerInMatch::EndAttack() {
    if (status.HoldingItem || status.ThrowingItem) return;
    if (status.GunShooting) {
        status.GunShooting = false;
        if (GunController* gun = weapon.Gun.Get()) gun->EndShoot();
    } else if (status.SecondWeaponAttacking) {
        // SecondWeaponAttacking is not cleared here: the timer of the swing does that, so letting
        // go of the button does not allow a new swing early.
        if (SecondWeaponController* melee = weapon.SecondWeapon.Get()) melee->EndAttack();
    }
}

void CharacterControllerInMatch::SetWeapon(WeaponTypes weaponType) {
    if (!data) return;
    // Empty bytes stand for no weapon record. The record is encoded even for local use, so
    // RPC_SetWeapon is the single place that mounts a weapon.
    Bytes bytes;
    if (weaponType == WeaponTypes::Gun) {
        if (auto gun = weapons::GunDataController::Instance()->GetGunDataByID(data->EquippedGunID)) bytes = EncodePayload(*gun);
    } else if (auto melee = weapons::SecondWeaponDataController::Instance()->GetSecondWeaponDataByID(
                   data->EquippedSecondWeaponID)) {
        bytes = EncodePayload(*melee);
    }
    if (bytes.empty()) {
        // Unarmed, it still stands and moves.
        GetWorld().GetLog().Warning("CharacterControllerInMatch: no weapon record for " +
                                    (weaponType == WeaponTypes::Gun ? data->EquippedGunID : data->EquippedSecondWeaponID));
        Idle(true);
        return;
    }
    RPC_SetWeapon(int(weaponType), bytes);
}

void CharacterControllerInMatch::RPC_SetWeapon(int weaponType, const Bytes& weaponData) {
    // The number is checked before it is cast to WeaponTypes and stored in the record, where an
    // unknown value would match neither weapon.
    if (weaponType != int(WeaponTypes::Gun) && weaponType != int(WeaponTypes::SecondWeapon)) {
        GetWorld().GetLog().Warning("CharacterControllerInMatch: no weapon type " + std::to_string(weaponType));
        return;
    }
    auto& res = GetWorld().GetResources();
    std::string error;
    auto mount = [&](engine::Ref<GameObject>& root, const std::string& id) -> GameObject* {
        GameObject* r = root.Get();
        if (!r) return nullptr;
        // The old model is removed before the template is looked up, so a missing one leaves this
        // root empty.
        Extension::ClearAllChilds(r);
        // Identifiers name registered weapon templates only, never files.
        if (!res.HasTemplate(id)) {
            GetWorld().GetLog().Warning("CharacterControllerInMatch: no weapon template <" + id + ">");
            return nullptr;
        }
        GameObject* model = res.Instantiate(id, &r->GetTransform());
        if (model) model->GetTransform().SetLocalPosition({0, 0, 0});
        return model;
    };
    auto showOnly = [&](GameObject* shown) {
        // Exactly one root stays visible. Passing null hides all of them.
        for (GameObject* m : {weaponRoot.Gun.Get(), weaponRoot.Sword.Get(), weaponRoot.Axe.Get()})
            if (m) m->SetActive(m == shown);
    };
    if (weaponType == int(WeaponTypes::Gun)) {
        // Decoding comes before any model is touched, so a damaged record leaves the current
        // weapon in place.
        auto gun = DecodePayload<weapons::GunDataController::GunData>(weaponData, &error);
        if (!gun) {
            GetWorld().GetLog().Warning("CharacterControllerInMatch: gun record dropped: " + error);
            return;
        }
        if (GameObject* model = mount(weaponRoot.Gun, gun->ID))
            if (auto* g = model->GetComponent<GunController>()) {
                weapon.Gun = g;
                g->Set(*gun, &GetGameObject());
            }
        showOnly(weaponRoot.Gun.Get());
    } else {
        auto melee = DecodePayload<weapons::SecondWeaponDataController::SecondWeaponData>(weaponData, &error);
        if (!melee) {
            GetWorld().GetLog().Warning("CharacterControllerInMatch: melee record dropped: " + error);
            return;
        }
        // Sword is tested first, as in GetAnimationName, so an ID containing both words is mounted
        // and animated as a sword.
        const bool sword = ContainsNoCase(melee->ID, "sword");
        const bool axe = !sword && ContainsNoCase(melee->ID, "axe");
        if (sword || axe) {
            engine::Ref<GameObject>& root = sword ? weaponRoot.Sword : weaponRoot.Axe;
            if (GameObject* model = mount(root, melee->ID)) {
                if (axe) model->GetTransform().SetLocalEulerAngles({90, 0, 0});
                if (auto* m = model->GetComponent<SecondWeaponController>()) {
                    weapon.SecondWeapon = m;
                    m->Set(*melee, &GetGameObject());
                }
            }
            showOnly(root.Get());
        }
    }
    // Stored before Idle, because the animation names depend on DefaultWeapon; the other order
    // would play the previous weapon's idle.
    if (data) data->DefaultWeapon = WeaponTypes(weaponType);
    Idle(true);
    if (isMine) SendChangeFullData();
}

void CharacterControllerInMatch::ChangeDefaultWeapon() {
    if (!data) return;
    // The controller chooses the next type and the record takes it before SetWeapon looks up the
    // matching weapon.
    const WeaponTypes next = CharacterDataController::Instance()->ChangeDefaultWeapon(false, false);
    data->DefaultWeapon = next;
    SetWeapon(next);
}

void CharacterControllerInMatch::ChangeRotation(Quat rotation) {
    // A rotation with an invalid component is ignored and the present facing kept.
    if (Finite(rotation)) GetTransform().SetRotation(rotation);
}

void CharacterControllerInMatch::ChangePosition(Vec3 position) {
    if (!Finite(position)) return;
    GetTransform().SetPosition(position);
    // The path follower would pull the fighter back to where it stood.
    if (auto* agent = navMeshAgent.Get(); agent && agent->Enabled()) agent->Warp(position);
}

}  // namespace game
