/*
 * Builds a fighter's object tree in code and carries it through moving, being hit, dying and
 * coming back. RegisterTemplates names the parts and AssignObjects looks them up by those names,
 * so the two must be changed together; the code tests its part references because a part may be
 * absent. A hit lowers the health through ChangeHealth and goes no further, while Dead switches
 * the body off and starts the wait that ends in Respawn, which switches it on again. Delayed and
 * joystick callbacks hold an engine::Ref and test it, since the fighter may be gone when they run.
 */
#include "game/zombie/CharacterControllerInZombieMatch1.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Collider.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/FighterTemplates.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchContext.h"
#include "game/battle/UIMatchController.h"
#include "game/character/CharacterMeshTemplates.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/CameraPlayerController.h"
#include "game/foundation/EffectController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/MiniMap.h"
#include "game/zombie/ZombieMatchController.h"
#include "game/zombie/ZombieMatchDataController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

namespace {

// Tries the transform's own lookup first, then walks the tree with a stack, testing a node's
// children before going deeper. Later children are popped first, so if two deep parts share a
// name, the one found depends on this order: part names should be unique within the fighter.
// Returns null when nothing matches.
GameObject* Find(GameObject& root, const char* name) {
    engine::Transform* t = root.GetTransform().Find(name);
    if (t) return &t->GetGameObject();
    // Deeper parts: a search of the whole tree under the fighter.
    std::vector<engine::Transform*> open{&root.GetTransform()};
    while (!open.empty()) {
        engine::Transform* at = open.back();
        open.pop_back();
        for (engine::Transform* c : at->Children()) {
            if (c->GetGameObject().Name() == name) return &c->GetGameObject();
            open.push_back(c);
        }
    }
    return nullptr;
}

GameObject* Part(GameObject& parent, const char* name, Vec3 local = {0, 0, 0}) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    go->GetTransform().SetLocalPosition(local);
    return go;
}

GameObject* UiPart(GameObject& parent, const char* name, engine::Vec2 size, engine::Vec2 at) {
    GameObject* go = engine::CurrentWorld().CreateObject(name, &parent.GetTransform());
    auto& r = engine::RectOf(*go);
    r.SetSize(size);
    r.SetAnchoredPosition(at);
    return go;
}

bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 can
    // be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void CharacterControllerInZombieMatch1::RegisterOps(engine::OpRegistrar<CharacterControllerInZombieMatch1>& ops) {
    // GetHit has two overloads, so the cast is needed to pick the one taking a list of values.
    ops.Add("GetHit", static_cast<void (CharacterControllerInZombieMatch1::*)(const std::vector<std::any>&)>(
                          &CharacterControllerInZombieMatch1::GetHit));
}

void CharacterControllerInZombieMatch1::RegisterTemplates(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](GameObject& root) {
        root.SetTag(FighterTemplates::kTag);
        root.AddComponent<engine::AudioSource>();
        auto* body = root.AddComponent<engine::CapsuleCollider>();
        // Half of the height of 2 lies on each side of y = 1, so the capsule reaches from 0 to 2
        // and the object's origin is at the feet.
        body->center = {0, 1, 0};
        body->radius = 0.5f;
        body->height = 2;
        GameObject* model = Part(root, "Model");
        // The renderers a skin is put on, as on every fighter.
        for (int i = 0; i < character::CharacterMeshTemplates::kModelParts; ++i)
            Part(*model, ("Part_" + std::to_string(i + 1)).c_str())->AddComponent<engine::SkinnedMeshRenderer>();
        auto ctl = std::make_shared<engine::AnimatorController>();
        // The order of the two calls fixes the indexes: the base layer is 0 and the upper layer is
        // 1. Each clip's `layer` is used below as an index into them, and GetHit picks between the
        // same two numbers.
        ctl->AddLayer("Base Layer");
        ctl->AddLayer("Upper Layer");
        for (const auto& clip : FighterTemplates::FighterClips())
            ctl->layers[size_t(clip.layer)].AddState(clip.name, clip.length, clip.loop).events = clip.events;
        model->AddComponent<engine::Animator>()->SetController(ctl);
        GameObject* mounts = Part(root, "WeaponRoot", {0.3f, 1.2f, 0.4f});
        Part(*mounts, "GunRoot");
        Part(*mounts, "SwordRoot");
        Part(*mounts, "AxeRoot");
        Part(root, "ItemRoot", {0.3f, 1.2f, 0.4f});
        Part(root, "EffectRoot", {0, 1, 0});
        Part(root, "LockedTarget", {0, 0.05f, 0});
        Part(root, "MapMarker")->AddComponent<MiniMapMarker>();
        Part(root, "SecondWeaponCollider", {0, 1, 1});
        // The head element lives on the fighter's own canvas.
        GameObject* canvas = Part(root, "UIRoot");
        canvas->AddComponent<engine::Canvas>();
        engine::RectOf(*canvas).Stretch();
        GameObject* anchor = UiPart(*canvas, "UIAnchorRoot", {160, 60}, {0, 0});
        GameObject* info = UiPart(*anchor, "PlayerInfo", {160, 60}, {0, 70});
        GameObject* back = UiPart(*info, "HealthBarBackground", {120, 12}, {0, -12});
        back->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
        // A child of the background with the same size, so the dark background shows wherever the
        // bar is not filled.
        auto* bar = UiPart(*back, "HealthBarForceground", {120, 12}, {0, 0})->AddComponent<engine::Image>();
        bar->type = engine::Image::Type::Filled;
        auto* name = UiPart(*info, "PlayerName", {160, 24}, {0, 10})->AddComponent<engine::Text>();
        // With rich text off, markup typed into a player's name is shown as plain characters.
        name->richText = false;
        name->alignment = engine::TextAnchor::MiddleCenter;
        UiPart(*anchor, "Emoji", {40, 40}, {0, 150})->AddComponent<engine::Image>();
        GameObject* alerts = UiPart(*anchor, "Alert", {150, 40}, {0, 110});
        // The icons are 36 wide and 45 apart, at -45, 0 and 45, which leaves a gap of 9 and keeps
        // the row centred. They start hidden, and ShowAlert finds them by these names.
        float x = -45;
        for (const char* icon : {"UsingMagnetAlert", "SlowMovementAlert", "LockedTargetByRocket"}) {
            GameObject* a = UiPart(*alerts, icon, {36, 36}, {x, 0});
            a->AddComponent<engine::Image>()->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
            a->SetActive(false);
            x += 45;
        }
        // Added after all the parts, so that a lookup by name made as soon as the component wakes
        // finds the whole tree.
        root.AddComponent<CharacterControllerInZombieMatch1>();
    });
}

void CharacterControllerInZombieMatch1::OnAwake() {
    CharacterControllerInMatch::OnAwake();
    if (GameObject* canvas = Find(GetGameObject(), "UIRoot"))
        if (auto* c = canvas->GetComponent<engine::Canvas>()) {
            // The camera belongs to the scene and not to the template, so it can only be found by
            // name once the fighter is in a world. Without one the canvas gets a null camera.
            GameObject* cameraObject = GetWorld().Find("UICamera");
            c->worldCamera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
            c->renderMode = engine::RenderMode::ScreenSpaceCamera;
        }
}

void CharacterControllerInZombieMatch1::AssignObjects() {
    GameObject& go = GetGameObject();
    if (GameObject* model = Find(go, "Model")) animator = model->GetComponent<engine::Animator>();
    // A model without an animator falls back to one on the fighter's own object.
    if (!animator) animator = GetComponent<engine::Animator>();
    audioSource = GetComponent<engine::AudioSource>();
    if (GameObject* anchor = Find(go, "UIAnchorRoot")) uiAnchorRoot = &engine::RectOf(*anchor);
    playerInfoUI = Find(go, "PlayerInfo");
    if (GameObject* bar = Find(go, "HealthBarForceground")) healthBar = bar->GetComponent<engine::Image>();
    if (GameObject* name = Find(go, "PlayerName")) playerNameTxt = name->GetComponent<engine::Text>();
    emoji = Find(go, "Emoji");
    alertRoot = Find(go, "Alert");
    itemRoot = Find(go, "ItemRoot");
    effectRoot = Find(go, "EffectRoot");
    lockedTarget = Find(go, "LockedTarget");
    secondWeaponCollider = Find(go, "SecondWeaponCollider");
    weaponRoot.Root = Find(go, "WeaponRoot");
    weaponRoot.Gun = Find(go, "GunRoot");
    weaponRoot.Sword = Find(go, "SwordRoot");
    weaponRoot.Axe = Find(go, "AxeRoot");
    // These three start hidden whatever state the template left them in. Their references must be
    // set before this loop, and a missing part is skipped.
    for (GameObject* off : {emoji.Get(), lockedTarget.Get(), secondWeaponCollider.Get()})
        if (off) off->SetActive(false);
    GetAnimationClipInfo();
}

void CharacterControllerInZombieMatch1::OnStart() {
    if (isMine) {
        if (UIMatchController* battle = UIMatchController::Instance()) {
            battle->SetListPlayers();
            battle->SetMatchStats();
        }
        if (JoystickController* sticks = JoystickController::Current()) {
            // The joystick keeps these callbacks for as long as it likes, so they capture a Ref
            // and not `this`; after the fighter is destroyed a press does nothing.
            engine::Ref<CharacterControllerInMatch> self(this);
            sticks->AddAttackPointerDownEvent([self] {
                if (auto* f = self.Get()) f->StartAttack();
            });
            sticks->AddAttackPointerUpEvent([self] {
                if (auto* f = self.Get()) f->EndAttack();
            });
        }
        // Inside the isMine branch, so other fighters in the level never use up the local player's
        // buff item.
        economy::ItemDataController::Instance()->ConsumeBuffItemUsing(1);
    }
    if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->SetMiniMap();
}

// Joystick input reaches only a local fighter that is not driven by AI; a bot's movement has to
// come from elsewhere. CheckHealth is outside the condition because bots need it too.
void CharacterControllerInZombieMatch1::OnUpdate() {
    if (isMine && !useAI) {
        const JoystickController::Statics& sticks = JoystickController::S();
        if (!sticks.isPressingMovement) Idle(true);
        else Move(sticks.joystickDirection_Movement, true);
        AttackRotateController();
    }
    CheckHealth();
}

// Runs in the late update so that the head element follows the position the fighter reached in
// this frame, not the one before.
void CharacterControllerInZombieMatch1::OnLateUpdate() {
    engine::RectTransform* rect = uiAnchorRoot.Get();
    if (!rect) return;
    auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>();
    // The player's camera rig comes first and any other camera serves only when there is no rig. A
    // rig whose camera is not set leaves the element where it was.
    engine::Camera* cam = rig ? rig->camera.Get() : GetWorld().FindObjectOfType<engine::Camera>();
    engine::Transform* parent = rect->GetTransform().Parent();
    if (!cam || !parent) return;
    const Vec3 vp = cam->WorldToViewportPoint(GetTransform().Position());
    const engine::Rect r = engine::RectOf(parent->GetGameObject()).GetRect();
    // Viewport coordinates run from 0 to 1 from a corner, while the anchored position is counted
    // from the parent's centre, hence the half subtracted. With a parent 800 wide and vp.x = 0.75,
    // x is 600 - 400 = 200, to the right of the centre.
    rect->SetAnchoredPosition({r.width * vp.x - r.width * 0.5f, r.height * vp.y - r.height * 0.5f});
}

void CharacterControllerInZombieMatch1::Move(Vec3 direction, bool isRotate) {
    // A locked fighter is put into idle first, because the return below would otherwise leave its
    // run animation playing.
    if (lockedMove) Idle(true);
    if (IsDead() || MatchContext::IsOver() || status.SecondWeaponAttacking || status.ThrowingItem ||
        status.GettingHit || lockedMove)
        return;
    // While attack is pressed or an item is held, the walking direction must not turn the fighter,
    // or it would spoil the aim.
    if (isRotate && !useAI && !isPressingAttack && !status.HoldingItem)
        GetTransform().SetRotation(JoystickController::S().targetRotation_Movement);
    if (!IsZero(direction) && data && moveControllerEnabled) {
        const float dt = GetWorld().GetTime().deltaTime;
        // The step grows with the length of `direction` as well as with the speed. With a length
        // of 1, MoveSpeed 50, offerMoveSpeed 1 and a frame of 0.02 s it is 50 * 0.02 * 0.1 = 0.1,
        // or 5 units a second.
        GetTransform().SetPosition(GetTransform().Position() + direction * dt * data->MoveSpeed * offerMoveSpeed * 0.1f);
    }
    SetAction(ActionName(Actions::Run), true);
    PlayAnimation(Actions::Run, 0, true, false);
    PlayUpperIdle();
}

void CharacterControllerInZombieMatch1::Rotate(engine::Quat rotation) { GetTransform().SetRotation(rotation); }

void CharacterControllerInZombieMatch1::GetHit(const std::vector<std::any>& hitData) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
    // exact: damage stored as a double or an int counts as missing.
    const float* damage = hitData.size() > 0 ? std::any_cast<float>(&hitData[0]) : nullptr;
    const bool* react = hitData.size() > 2 ? std::any_cast<bool>(&hitData[2]) : nullptr;
    // A malformed hit is dropped rather than read as something else.
    if (!damage) {
        GetWorld().GetLog().Error("CharacterControllerInZombieMatch1.GetHit: no damage in the hit");
        return;
    }
    if (!data || IsDead() || MatchContext::IsOver() || status.Respawning || status.UsingShield) return;
    // A NaN would pass the upper limit in ChangeHealth, since every comparison with it is false,
    // and would then stay in the health.
    if (!std::isfinite(*damage)) return;
    if (GetWorld().GetResources().HasTemplate(kBloodEffect))
        EffectController::CreateEffect(kBloodEffect, GetTransform().Position() + Vec3(0, 0.2f, 0), nullptr, kBloodScale,
                                       kBloodSeconds);
    ChangeHealth(data->CurrentHealth - *damage);
    // Placed after the health change, so a hit without a reaction, or with no flag at all, still
    // does its damage.
    if (!react || !*react) return;
    // The reaction breaks off an attack in progress. GettingHit also makes Move return early, so
    // the fighter stands still until the callback clears the flag 0.7 s later.
    status.SecondWeaponAttacking = false;
    status.GunShooting = false;
    status.GettingHit = true;
    PlayAnimation(Actions::GetHit, MeleeIsDefault() ? 0 : 1, true, true);
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(0.7f, [self] {
        if (auto* f = self.Get()) {
            f->status.GettingHit = false;
            f->Idle(true);
        }
    }, true);
}

void CharacterControllerInZombieMatch1::GetHit(float damage, const std::string& playerHitID, bool playGetHitAnimation) {
    // The values must go in as exactly float and bool, in this order, for the casts in the other
    // overload to find them.
    GetHit(std::vector<std::any>{damage, playerHitID, playGetHitAnimation});
}

// Limits the health at the top only: with 30 left, a hit of 50 stores -20. The index goes up on
// every call, even when the value stays the same.
void CharacterControllerInZombieMatch1::ChangeHealth(float health) {
    // The death check is the frame's.
    if (!data) return;
    ++changedHealthIndex;
    data->CurrentHealth = health > data->MaxHealth ? data->MaxHealth : health;
}

void CharacterControllerInZombieMatch1::Dead(const std::string&) {
    // Once dead, dead until the respawn; nobody dies once the level is over.
    if (!data || IsDead() || MatchContext::IsOver()) return;
    // Set before the rest, so that a second call stops at the IsDead check above and one death is
    // neither counted nor timed twice.
    SetAction(ActionName(Actions::Dead), false);
    for (GameObject* g : {playerInfoUI.Get(), lockedTarget.Get()})
        if (g) g->SetActive(false);
    if (auto* body = GetComponent<engine::CapsuleCollider>()) body->SetEnabled(false);
    moveControllerEnabled = false;
    PlayAnimation(Actions::Dead, 0, true, false);
    // Clears every flag at once, so an attack, throw or hit reaction cut short by death cannot
    // block Move after the respawn.
    status = Status{};
    // A record without statistics counts as having no earlier deaths, so 1 is passed.
    ChangeDeadCount((data->Stats ? data->Stats->Dead : 0) + 1);
    if (isMine) AudioController::Instance()->PlaySound("snd_dead", 2);
    StartRespawning();
}

void CharacterControllerInZombieMatch1::StartRespawning() {
    if (isMine)
        if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ShowRespawning(true);
    const auto& table = ZombieMatchDataController::Instance()->baseData;
    // Without a loaded table the wait is 10.
    const float wait = float(table ? table->PlayerRespawnTime : 10);
    engine::Ref<CharacterControllerInZombieMatch1> self(this);
    Delay(wait, [self] {
        CharacterControllerInZombieMatch1* f = self.Get();
        // The director is looked up when the wait ends, because the level may have changed
        // meanwhile. With no director or no points the fighter stays dead: nothing here tries
        // again.
        ZombieMatchController* director = ZombieMatchController::Instance();
        if (!f) return;
        if (!director || director->listSpawnPoint.empty()) {
            f->GetWorld().GetLog().Warning("CharacterControllerInZombieMatch1: no spawn point to respawn at");
            return;
        }
        const auto& points = director->listSpawnPoint;
        // The index stays inside the list only if Range leaves out its upper bound: with 4 points
        // it must give 0 to 3.
        f->Respawn(points[size_t(f->GetWorld().GetRandom().Range(0, int(points.size())))]);
    }, true);
}

void CharacterControllerInZombieMatch1::Respawn(Vec3 newPosition) {
    // Nobody comes back once the level is over.
    if (!data || MatchContext::IsOver() || !std::isfinite(newPosition.x) || !std::isfinite(newPosition.y) ||
        !std::isfinite(newPosition.z))
        return;
    // The move comes before the collider is enabled, so the body never becomes solid at the place
    // of death.
    GetTransform().SetPosition(newPosition);
    if (isMine)
        if (ZombieUIMatchController* screen = ZombieUIMatchController::Instance()) screen->ShowRespawning(false);
    moveControllerEnabled = true;
    data->CurrentHealth = data->MaxHealth;
    // The dead action has to be replaced before Idle at the end, and the status is cleared again
    // because flags may have been set during the wait.
    SetAction(ActionName(Actions::NoAction), true);
    status = Status{};
    if (auto* body = GetComponent<engine::CapsuleCollider>()) body->SetEnabled(true);
    if (GameObject* info = playerInfoUI.Get()) info->SetActive(true);
    if (GameObject* r = weaponRoot.Root.Get()) r->SetActive(true);
    if (GameObject* r = itemRoot.Get()) r->SetActive(false);
    Idle(false);
}

void CharacterControllerInZombieMatch1::RPC_AddEmoji(const std::string& emojiName, float timeToDestroy) {
    GameObject* shown = emoji.Get();
    if (!shown) return;
    if (auto* image = shown->GetComponent<engine::Image>()) image->SetSprite(Lower(emojiName));
    shown->SetActive(true);
    if (auto* a = shown->GetComponent<engine::Animation>()) a->Play();
    // Written as a negation so that NaN, for which every comparison is false, also ends here.
    // Exactly 0 means the default of 3 seconds, so 0 cannot be used to hide the emoji at once.
    if (!(timeToDestroy >= 0)) return;  // negative (or not a number): it stays
    if (timeToDestroy == 0) timeToDestroy = 3;
    engine::Ref<GameObject> ref(shown);
    Extension::WaitAndDo(timeToDestroy, [ref] {
        if (GameObject* e = ref.Get()) e->SetActive(false);
    }, this, WaitsInRealTime());
}

void CharacterControllerInZombieMatch1::ShowAlert(const std::string& alertName, bool isShow) {
    GameObject* root = alertRoot.Get();
    if (!root) return;
    // An icon under an inactive root would stay invisible, so the root is switched on first, even
    // when the call is there to hide an icon. An unknown name changes nothing else.
    root->SetActive(true);
    engine::Transform* icon = root->GetTransform().Find(alertName);
    if (!icon) return;
    icon->SetLocalScale({1, 1, 1});
    icon->GetGameObject().SetActive(isShow);
}

void CharacterControllerInZombieMatch1::HoldItem(const std::string& itemID) {
    // The template's own size.
    GameObject* item = TakeItemInHand(itemID);
    if (!item) return;
    // The item's own behaviour expects a fighter of the other kind as its holder: it gets none
    // and stays in the hand when thrown.
    if (auto* controller = item->GetComponent<ItemInMatchController>()) controller->itemID = itemID;
}

void CharacterControllerInZombieMatch1::FireRocket(const std::string& targetPlayerID) {
    MatchContext* match = MatchContext::Current();
    CharacterControllerInMatch* target = match ? match->PlayerById(targetPlayerID) : nullptr;
    if (!target) return;
    target->LockedTarget("LockedTargetByRocket");
    // The target is held by reference to its object, which may be destroyed during the 2 s; Fire
    // is then given null as its aim.
    engine::Ref<GameObject> aimed(&target->GetGameObject());
    engine::Ref<CharacterControllerInMatch> self(this);
    Delay(2, [self, aimed] {
        if (auto* f = self.Get()) ItemRocketController::Fire(aimed.Get(), f);
    }, true);
}

void CharacterControllerInZombieMatch1::RPC_SetWeapon(int weaponType, const Bytes& weaponData) {
    // The base call must come first: it mounts the weapon with its own rotation, which the loop
    // below then overwrites. Only models under an active axe root are touched, so other second
    // weapons keep the base rotation.
    CharacterControllerInMatch::RPC_SetWeapon(weaponType, weaponData);
    if (weaponType != int(WeaponTypes::SecondWeapon)) return;
    if (GameObject* axe = weaponRoot.Axe.Get(); axe && axe->ActiveSelf())
        for (engine::Transform* model : axe->GetTransform().Children()) model->SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

}  // namespace game::zombie
