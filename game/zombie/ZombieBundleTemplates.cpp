#include "game/zombie/ZombieBundleTemplates.h"

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/bundles/BundleTemplate.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/DetectCollision.h"
#include "game/zombie/ZombieController.h"

namespace game::zombie {

namespace {

struct Clip {
    const char* name;
    float length;
    bool loop;
    float meleeAt;  // seconds into the clip the melee volume comes on; negative: never
};

// Clip lengths and melee moments every body shares; kinds add their own attacks.
const std::vector<Clip>& BaseClips() {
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
    if (layer >= 0) root.SetLayer(layer);
}

template <class Behaviour>
void BuildBody(engine::GameObject& root, const std::vector<Clip>& kindClips) {
    engine::World& world = root.GetWorld();
    Tag(root);
    auto* body = root.AddComponent<engine::CapsuleCollider>();
    body->center = {0, 1, 0};
    body->radius = 0.5f;
    body->height = 2;
    root.AddComponent<engine::NavMeshAgent>();
    world.CreateObject("Main", &root.GetTransform());
    world.CreateObject("OtherObjects", &root.GetTransform());
    world.CreateObject("LockedTarget", &root.GetTransform());
    engine::GameObject* model = world.CreateObject("Model", &root.GetTransform());
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Base Layer");
    auto add = [&layer](const Clip& c) {
        auto& state = layer.AddState(c.name, c.length, c.loop);
        if (c.meleeAt >= 0) state.events.push_back({c.meleeAt, "EnableMeleeAttackCollider", {}});
    };
    for (const Clip& c : BaseClips()) add(c);
    for (const Clip& c : kindClips) add(c);
    model->AddComponent<engine::Animator>()->SetController(controller);
    model->AddComponent<ZombieModelEvents>();
    engine::GameObject* melee = world.CreateObject("MeleeAttackCollider", &root.GetTransform());
    melee->GetTransform().SetLocalPosition({0, 1, 1.5f});
    auto* volume = melee->AddComponent<engine::SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 1.6f;  // reaches past the attack range of 3
    melee->AddComponent<DetectCollision>();
    root.AddComponent<Behaviour>();
}

}  // namespace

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
    std::string error;
    auto t = engine::bundles::BuildTemplate(resources, world.Service<engine::Physics>().GetLayers(), asset.name,
                                            *asset.templateDescription, &error);
    if (!t) world.GetLog().Error("ZombieBundleTemplates: " + error);
    return t;
}

void ZombieBundleTemplates::Register(engine::Resources& resources) {
    resources.RegisterTemplate(kMinimalBody, [](engine::GameObject& root) {
        Tag(root);
        root.GetWorld().CreateObject("Model", &root.GetTransform());
    });
    resources.RegisterTemplate(kBaseBody, [](engine::GameObject& root) { BuildBody<ZombieController>(root, {}); });
    resources.RegisterTemplate(kKnifeBody, [](engine::GameObject& root) {
        BuildBody<Zombie_03>(root, {{"Attack2", 1.2f, false, -1}});
    });
    resources.RegisterTemplate(kBomberBody, [](engine::GameObject& root) {
        BuildBody<Zombie_08>(root, {{"Blowup_Prepair", 2.5f, false, -1}});
        engine::GameObject* blast = root.GetWorld().CreateObject("ExplosionCollider", &root.GetTransform());
        auto* volume = blast->AddComponent<engine::SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 3;
    });
    resources.RegisterTemplate(kJumperBody, [](engine::GameObject& root) {
        BuildBody<Zombie_09>(root, {{"Attack2", 1.0f, false, 0.4f}, {"JumpingAttack", 1.5f, false, -1}});
    });
    resources.RegisterTemplate(kFlameBody, [](engine::GameObject& root) {
        BuildBody<Zombie_10>(root, {{"Attack3", 1.6f, false, -1}});
    });
    resources.RegisterTemplate(kArcherBody, [](engine::GameObject& root) {
        BuildBody<Zombie_13>(root, {{"Attack2", 1.0f, false, 0.4f}});
    });
}

}  // namespace game::zombie
