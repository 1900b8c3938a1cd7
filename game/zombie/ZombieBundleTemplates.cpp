/*
 * Builds the objects a zombie level spawns: the bodies, what they throw, the element above their
 * heads, damage numbers and blood effects. Register stores one builder per template name. The
 * playable bodies go through BuildBody, which lays down the shared collider, agent, children and
 * clip table and adds the behaviour; each builder then adds the children its kind needs. FromAsset
 * turns a looked-up asset into a template, either loaded by its local name or built from its
 * bundle description, so Register has to run before a description that rests on one of these
 * bodies is built.
 */
#include "game/zombie/ZombieBundleTemplates.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/bundles/BundleTemplate.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/anim/ParticleSystem.h"
#include "game/battle/DetectCollision.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "game/foundation/ParabolMovement.h"
#include "game/foundation/SimpleMove.h"
#include "game/foundation/SimpleRotate.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/Zombie_04.h"
#include "game/zombie/Zombie_05.h"
#include "game/zombie/Zombie_14.h"
#include "game/zombie/Zombie_15.h"

namespace game::zombie {

namespace {

// One row of a body's clip table. BuildBody turns it into an animator state, and its moments into
// events on that state. The names are bare pointers, so they must outlive the row; the tables here
// use string literals.
struct Clip {
    const char* name;
    float length;
    bool loop;
    float meleeAt;  // seconds into the clip the melee volume comes on; negative: never
    std::vector<std::pair<const char*, float>> events = {};  // the kind's own events and their moments
};

// Clip lengths and melee moments every body shares; kinds add their own attacks.
const std::vector<Clip>& BaseClips() {
    // Built on first use and then shared by the bodies, so it must stay unchanged. In the Attack1
    // row, 0.4 opens the melee volume 0.4 seconds into a one-second clip; the other rows never
    // open it.
    static const std::vector<Clip> clips{
        {"Spawn", 1.0f, false, -1}, {"Idle", 1.2f, true, -1},   {"Run", 0.8f, true, -1},
        {"Walk", 1.0f, true, -1},   {"Die", 1.5f, false, -1},   {"GetHit", 0.5f, false, -1},
        {"Attack1", 1.0f, false, 0.4f},
    };
    return clips;
}

void Tag(engine::GameObject& root) {
    root.SetTag("Zombie");
    const int layer = root.GetWorld().Service<engine::Physics>().GetLayers().NameToLayer("Zombie");
    // A negative number means the world has no layer of that name; the object then keeps the layer
    // it has, but still carries the tag.
    if (layer >= 0) root.SetLayer(layer);
}

// The position is local to the parent, so the point moves and turns with it.
engine::GameObject* Point(engine::GameObject& root, const char* name, engine::Vec3 at) {
    engine::GameObject* p = root.GetWorld().CreateObject(name, &root.GetTransform());
    p->GetTransform().SetLocalPosition(at);
    return p;
}

// A trigger ball that hurts what it touches while shown; hidden until its moment.
engine::GameObject* Volume(engine::GameObject& parent, const char* name, engine::Vec3 at, float radius) {
    engine::GameObject* v = Point(parent, name, at);
    auto* ball = v->AddComponent<engine::SphereCollider>();
    ball->isTrigger = true;
    ball->radius = radius;
    v->AddComponent<DetectCollision>();
    // Hidden last, once the collider and the detector are in place. A caller that wants the ball
    // shown from the start has to activate it again.
    v->SetActive(false);
    return v;
}

// The model of `look`: its mesh "Mesh_<look>" drawn with its material "Mat_<look>" (content/models).
void Model(engine::GameObject& go, const std::string& look) {
    auto* r = go.AddComponent<engine::SkinnedMeshRenderer>();
    r->sharedMesh = "Mesh_" + look;
    r->sharedMaterials = {"Mat_" + look};
}

// A projectile: a trigger ball that flies straight ahead and reports what it touches.
void BuildProjectile(engine::GameObject& root, float radius, float speed) {
    auto* ball = root.AddComponent<engine::SphereCollider>();
    ball->isTrigger = true;
    ball->radius = radius;
    auto* mover = root.AddComponent<SimpleMove>();
    mover->speed = speed;
    mover->direction = {0, 0, 1};
    root.AddComponent<DetectCollision>();
}

// The behaviour is added last, when the collider, agent, named children and animator already
// exist, so it can find them from the moment it is added. Children that a caller creates after
// this returns come later than the behaviour. The behaviour is returned so that a caller can set
// its fields.
template <class Behaviour>
Behaviour* BuildBody(engine::GameObject& root, const std::vector<Clip>& kindClips) {
    engine::World& world = root.GetWorld();
    Tag(root);
    auto* body = root.AddComponent<engine::CapsuleCollider>();
    // With its centre at 1 and a height of 2, the capsule spans 0 to 2, which puts the root's
    // origin at the zombie's feet.
    body->center = {0, 1, 0};
    body->radius = 0.5f;
    body->height = 2;
    root.AddComponent<engine::NavMeshAgent>();
    // These three children are bare transforms, found by name; nothing is put into them here.
    world.CreateObject("Main", &root.GetTransform());
    world.CreateObject("OtherObjects", &root.GetTransform());
    world.CreateObject("LockedTarget", &root.GetTransform());
    engine::GameObject* model = world.CreateObject("Model", &root.GetTransform());
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Base Layer");
    auto add = [&layer](const Clip& c) {
        auto& state = layer.AddState(c.name, c.length, c.loop);
        // Zero counts as a moment, at the very start of the clip; only a negative value leaves the
        // event out.
        if (c.meleeAt >= 0) state.events.push_back({c.meleeAt, "EnableMeleeAttackCollider", {}});
        for (auto [event, at] : c.events) state.events.push_back({at, event, {}});
    };
    // A kind's clip of a shared name replaces the shared one.
    for (const Clip& c : BaseClips())
        if (std::none_of(kindClips.begin(), kindClips.end(), [&c](const Clip& k) { return std::string_view(k.name) == c.name; }))
            add(c);
    // Clips are replaced whole, not merged, and names are compared as text. The flame body's own
    // Attack1 drops the shared one together with its melee moment at 0.4, leaving EnableAttack1 as
    // that clip's only event.
    for (const Clip& c : kindClips) add(c);
    model->AddComponent<engine::Animator>()->SetController(controller);
    model->AddComponent<ZombieModelEvents>();
    // Each kind has its own model: while a template builds, its copy carries the template's
    // name ("Zombie_03" from the bundle, "ZombieKnife" for the body itself).
    Model(*model, root.Name());
    engine::GameObject* melee = world.CreateObject("MeleeAttackCollider", &root.GetTransform());
    // Centred 1.5 ahead with a radius of 1.6, the ball ends at 3.1 in front of the root. Changing
    // either number moves that reach.
    melee->GetTransform().SetLocalPosition({0, 1, 1.5f});
    auto* volume = melee->AddComponent<engine::SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 1.6f;  // reaches past the attack range of 3
    melee->AddComponent<DetectCollision>();
    // Its dot on the level's minimap: zombies stand out red from the green team.
    world.CreateObject("MapMarker", &root.GetTransform())->AddComponent<MiniMapMarker>()->SetColor(GameContrants::Colors::Red);
    return root.AddComponent<Behaviour>();
}

// Anchored to the parent's centre, so `position` is the offset between the two centres with y
// going up.
engine::GameObject* UiChild(engine::GameObject& parent, const char* name, engine::Vec2 size, engine::Vec2 position) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSize(size);
    rect.SetAnchoredPosition(position);
    return go;
}

// Above a zombie: its health bar with the health in numbers, the damage numbers and the alert icons.
void OverheadElement(engine::GameObject& root) {
    auto& rect = engine::RectOf(root);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSize({140, 80});
    engine::GameObject* bars = UiChild(root, "HealthBars", {140, 30}, {0, 60});
    const engine::Color colours[] = {engine::Color(0.85f, 0.15f, 0.1f, 1), engine::Color(0.95f, 0.55f, 0.1f, 1)};
    // Both bars are built at the same spot and left active. Types count from 1, so HealthBar_1
    // takes colours[0], the red one, and HealthBar_2 the orange.
    for (int type = 1; type <= 2; ++type) {
        const std::string name = "HealthBar_" + std::to_string(type);
        engine::GameObject* bar = UiChild(*bars, name.c_str(), {140, 30}, {0, 0});
        engine::GameObject* back = UiChild(*bar, "HealthBarBackground", {100, 10}, {0, -6});
        back->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.6f));
        engine::GameObject* fill = UiChild(*back, "HealthBarForceground", {100, 10}, {0, 0});
        auto* image = fill->AddComponent<engine::Image>();
        // The fill covers its background exactly and shortens sideways through its fill amount, so
        // its size need not change with health.
        image->type = engine::Image::Type::Filled;
        image->fillMethod = engine::Image::FillMethod::Horizontal;
        image->SetColor(colours[type - 1]);
        engine::GameObject* index = UiChild(*bar, "HealthIndex", {140, 18}, {0, 8});
        auto* text = index->AddComponent<engine::Text>();
        text->fontSize = 14;
        text->alignment = engine::TextAnchor::MiddleCenter;
        // Keeps the number from catching pointer input meant for what lies beneath it.
        text->raycastTarget = false;
    }
    UiChild(root, "HealthLostRoot", {120, 40}, {0, 90});
    engine::GameObject* alerts = UiChild(root, "AlertRoot", {100, 36}, {0, 118});
    // The icons land at -22 and 22. Being 32 wide, they span -38 to -6 and 6 to 38, centred with a
    // gap of 12.
    float x = -22;
    for (const char* icon : {"SlowMovementAlert", "LockedTargetByRocket"}) {
        engine::GameObject* a = UiChild(*alerts, icon, {32, 32}, {x, 0});
        a->AddComponent<engine::Image>()->SetColor(engine::Color(1, 0.85f, 0.2f, 1));
        x += 44;
    }
}

// A damage number that floats up one of two ways.
void HealthLostNumber(engine::GameObject& root) {
    engine::RectOf(root).SetSize({120, 30});
    engine::GameObject* label = UiChild(root, "Text", {120, 30}, {0, 0});
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 20;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    text->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("HealthLostZombie_1", 1.0f, false);
    layer.AddState("HealthLostZombie_2", 1.0f, false);
    root.AddComponent<engine::Animator>()->SetController(controller);
}

}  // namespace

// A local template name wins over a description. The template is returned by value, so the caller
// holds a copy of the loaded one. Being static, this takes the current world, which must therefore
// exist.
std::optional<engine::Template> ZombieBundleTemplates::FromAsset(const AssetBundleManager::Asset& asset) {
    engine::World& world = engine::CurrentWorld();
    engine::Resources& resources = world.GetResources();
    if (!asset.localTemplate.empty()) {
        if (const engine::Template* t = resources.LoadTemplate(asset.localTemplate)) return *t;
        return std::nullopt;
    }
    if (!asset.templateDescription) {
        world.GetLog().Error("ZombieBundleTemplates: " + asset.name + " is not a template");
        return std::nullopt;
    }
    // Filled by BuildTemplate when it fails; the empty result is then logged and passed on to the
    // caller.
    std::string error;
    auto t = engine::bundles::BuildTemplate(resources, world.Service<engine::Physics>().GetLayers(), asset.name,
                                            *asset.templateDescription, &error);
    if (!t) world.GetLog().Error("ZombieBundleTemplates: " + error);
    return t;
}

// The builders capture nothing, so they stay valid after this returns. Clip, event and child names
// are plain strings shared with the code that plays or finds them, so a spelling changed here has
// to change there too.
void ZombieBundleTemplates::Register(engine::Resources& resources) {
    resources.RegisterTemplate(kMinimalBody, [](engine::GameObject& root) {
        Tag(root);
        root.GetWorld().CreateObject("Model", &root.GetTransform());
    });
    // With no clips of its own, this body gets exactly the shared table.
    resources.RegisterTemplate(kBaseBody, [](engine::GameObject& root) { BuildBody<ZombieController>(root, {}); });
    resources.RegisterTemplate(kKnifeBody, [](engine::GameObject& root) {
        // The knife leaves 0.5 seconds into the clip. The negative melee moment keeps this attack
        // from opening the melee volume, while the shared Attack1 still does.
        BuildBody<Zombie_03>(root, {{"Attack2", 1.2f, false, -1, {{"ThrowKnife", 0.5f}}}});
        Point(root, "KnifePosition", {0.4f, 1.5f, 0.6f});
    });
    resources.RegisterTemplate(kBomberBody, [](engine::GameObject& root) {
        BuildBody<Zombie_08>(root, {{"Blowup_Prepair", 2.5f, false, -1}});
        // Unlike a ball made by Volume, this trigger carries no DetectCollision and stays active
        // from the start.
        engine::GameObject* blast = root.GetWorld().CreateObject("ExplosionCollider", &root.GetTransform());
        auto* volume = blast->AddComponent<engine::SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 3;
    });
    resources.RegisterTemplate(kJumperBody, [](engine::GameObject& root) {
        // Attack2 uses the common melee volume at 0.4. The jump leaves it shut, takes off at 0.3
        // and has its own ball, JumpingAttackCollider below.
        BuildBody<Zombie_09>(root, {{"Attack2", 1.0f, false, 0.4f},
                                    {"JumpingAttack", 1.5f, false, -1, {{"JumpToTarget", 0.3f}}}});
        auto* arc = root.AddComponent<ParabolMovement>();
        arc->heightVal = 4;
        arc->speed = 1;  // ten units a second along the arc
        arc->framesNum = 12;
        Volume(root, "JumpingAttackCollider", {0, 0.5f, 0}, 2.5f);
    });
    resources.RegisterTemplate(kFlameBody, [](engine::GameObject& root) {
        // Attack3 is a sequence inside one clip: the flame is on from 0.3 to 1.0, and the second
        // attack follows at 1.2, after the flame has ended.
        BuildBody<Zombie_10>(root, {{"Attack1", 1.0f, false, -1, {{"EnableAttack1", 0.4f}}},
                                    {"Attack3", 1.6f, false, -1,
                                     {{"EnableSpitFlame", 0.3f}, {"DisableSpitFlame", 1.0f}, {"EnableAttack2", 1.2f}}}});
        engine::GameObject* flame = Point(root, "SpitFlame", {0, 1.4f, 0.8f});
        flame->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        // Volume hides the ball, so it is activated again and its visibility then follows the
        // SpitFlame parent. It lies 3 ahead of a point already 0.8 ahead, so its centre is 3.8
        // from the root and it covers 1.8 to 5.8.
        Volume(*flame, "SpitFlameCollider", {0, 0, 3}, 2)->SetActive(true);  // out with the flame
        Point(root, "Attack2Position", {0, 0, 7});
        // Shares its distance of 7 with Attack2Position, so the two have to be moved together. The
        // ball covers 4.5 to 9.5 ahead.
        Volume(root, "Attack2Collider", {0, 0.5f, 7}, 2.5f);
    });
    resources.RegisterTemplate(kArcherBody, [](engine::GameObject& root) {
        // The archer's Attack1 replaces the shared melee one: it shoots at 0.7 and calls
        // PrepairToShoot at 1.1, before the clip ends at 1.4. Attack2 takes over as the melee
        // attack.
        BuildBody<Zombie_13>(root, {{"Attack1", 1.4f, false, -1, {{"Shoot", 0.7f}, {"PrepairToShoot", 1.1f}}},
                                    {"Attack2", 1.0f, false, 0.4f}});
        Point(root, "ArrowPosition", {0.3f, 1.5f, 0.5f});
    });
    resources.RegisterTemplate(kRockBossBody, [](engine::GameObject& root) {
        // A clip and its event may share a name, as Attack1 does here. The rock is created at 0.4
        // and thrown at 1.1, so it exists for 0.7 seconds before it leaves. Since the shared
        // Attack1 is replaced as well, no clip of this body opens the melee volume.
        auto* boss = BuildBody<Zombie_05>(root, {{"Attack1", 1.4f, false, -1, {{"Attack1", 0.7f}}},
                                    {"Attack2", 1.8f, false, -1, {{"CreateRock", 0.4f}, {"ThrowRock", 1.1f}}},
                                    {"Attack3", 1.8f, false, -1, {{"CreateFallingRock", 0.9f}}}});
        // A boss holds out longer against a bigger team.
        boss->adjustHealthByPlayerAmount = true;
        Point(root, "RockPosition", {0.6f, 2.4f, 0.4f});
        Point(root, "Attack1Position", {0, 0, 2});
    });
    resources.RegisterTemplate(kHealerBody, [](engine::GameObject& root) {
        // The healing magic runs from 0.5 to 1.6, or 1.1 seconds of a two-second clip. Replacing
        // the shared Attack1 with a shot leaves this body without a melee moment.
        BuildBody<Zombie_14>(root, {{"Attack1", 1.2f, false, -1, {{"ShootBullet", 0.6f}}},
                                    {"Attack2_Healing", 2.0f, false, -1,
                                     {{"EnableHealingMagic", 0.5f}, {"DisableHealingMagic", 1.6f}}}});
        Point(root, "BulletPosition", {0, 1.4f, 0.8f});
        engine::GameObject* magic = Point(root, "HealingMagic", {0, 0, 0});
        auto* sweep = magic->AddComponent<engine::CapsuleCollider>();
        sweep->isTrigger = true;
        sweep->center = {0, 1, 0};
        sweep->radius = 1.5f;
        sweep->height = 3;
        magic->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        // Hiding the whole object switches off the trigger and the particles together.
        magic->SetActive(false);
    });
    resources.RegisterTemplate(kNecromancerBody, [](engine::GameObject& root) {
        // There is no Attack1 in this table, so the shared melee attack stays available beside the
        // tornado and the raising of minions.
        BuildBody<Zombie_15>(root, {{"Attack2", 1.4f, false, -1, {{"CreateTornado", 0.7f}}},
                                    {"RaiseMinion", 2.2f, false, -1, {{"RaiseMinions", 1.2f}}}});
        Point(root, "TornadoPosition", {0, 0.5f, 1.2f});
    });
    resources.RegisterTemplate(kRockTemplate, [](engine::GameObject& root) {
        auto* ball = root.AddComponent<engine::SphereCollider>();
        ball->isTrigger = true;
        ball->radius = 1.2f;
        auto* mover = root.AddComponent<SimpleMove>();
        // Mover and spinner both start idle, so a new rock stays still until its behaviour or its
        // thrower sets them going.
        mover->status = SimpleMove::Status::Idle;
        mover->speed = 300;  // falling rocks: 30 units a second
        // The spin and the model sit on a child, so the rock tumbles without turning the root that
        // flies.
        engine::GameObject* main = root.GetWorld().CreateObject("Main", &root.GetTransform());
        auto* spin = main->AddComponent<SimpleRotate>();
        spin->status = SimpleRotate::Status::Idle;
        spin->rotateDirection = {1, 0, 1};
        spin->speed = 360;
        spin->isRotateToDirection = false;
        Model(*main, kRockTemplate);
        root.AddComponent<Zombie_05_Rock>();
    });
    resources.RegisterTemplate(kRollerBody, [](engine::GameObject& root) {
        // Attack2 plays once for 0.6 seconds, while Attack2_1 loops and so lasts until something
        // changes the state. Neither opens the melee volume; the rolling attack has its own ball.
        BuildBody<Zombie_04>(root, {{"Attack2", 0.6f, false, -1}, {"Attack2_1", 0.8f, true, -1}});
        Volume(root, "RollingAttackCollider", {0, 0.8f, 0.6f}, 1.2f);
    });
    resources.RegisterTemplate(kKnifeTemplate, [](engine::GameObject& root) {
        BuildProjectile(root, 0.3f, 16);
        // Set after BuildProjectile has added the mover, which would otherwise keep its default
        // status. The knife waits until it is thrown.
        root.GetComponent<SimpleMove>()->status = SimpleMove::Status::Idle;
        // The template name doubles as the look, giving "Mesh_ZombieKnifeProjectile" and
        // "Mat_ZombieKnifeProjectile"; renaming the template means renaming both.
        Model(root, kKnifeTemplate);
    });
    resources.RegisterTemplate(kArrowTemplate, [](engine::GameObject& root) {
        BuildProjectile(root, 0.25f, 20);
        root.GetComponent<SimpleMove>()->status = SimpleMove::Status::Idle;  // waits in the hand
        root.AddComponent<Zombie_12_Arrow>();
        Model(root, kArrowTemplate);
    });
    for (const char* blood : {ZombieController::kBlastEffect, ZombieController::kPuddleEffect}) {
        // An effect already registered under this name is kept, so a fuller one has to be
        // registered before this runs. Otherwise a plain half-second burst takes the name.
        if (resources.HasTemplate(blood)) continue;
        resources.RegisterTemplate(blood, [](engine::GameObject& root) {
            auto* burst = root.AddComponent<engine::ParticleSystem>();
            burst->duration = 0.5f;
            burst->startLifetime = 0.5f;
        });
    }
    resources.RegisterTemplate(ZombieController::kOverheadElement, OverheadElement);
    resources.RegisterTemplate(ZombieController::kHealthLost, HealthLostNumber);
    resources.RegisterTemplate(kHealerBulletTemplate,
                               [](engine::GameObject& root) {
                                   // The mover's status is left at its default here, unlike the
                                   // knife and the arrow, which are set idle to wait for release.
                                   // The tornado below is built the same way.
                                   BuildProjectile(root, 0.4f, 14);
                                   Model(root, kHealerBulletTemplate);
                               });
    resources.RegisterTemplate(kTornadoTemplate, [](engine::GameObject& root) {
        BuildProjectile(root, 1.2f, 6);
        Model(root, kTornadoTemplate);
    });
}

}  // namespace game::zombie
