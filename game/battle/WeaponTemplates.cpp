/*
 * Registers the builders that assemble weapons, bullets, effects, pickups and coins from
 * components. Register pairs a template name with a function that fills a root object, and the
 * helpers before it hold the shapes that several templates share. A weapon's ID picks its
 * controller class, its model and the names of its related templates, so it has to match the model
 * names, and a new weapon begins in one of the two ID lists.
 */
#include "game/battle/WeaponTemplates.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/battle/AxeController.h"
#include "game/battle/Bullet_Explosition_Gun_12.h"
#include "game/battle/Bullet_Gun_07.h"
#include "game/battle/Bullet_Gun_08.h"
#include "game/battle/Bullet_Gun_12.h"
#include "game/battle/BulletController.h"
#include "game/battle/GunController.h"
#include "game/battle/Gun_09.h"
#include "game/battle/Gun_10.h"
#include "game/battle/Gun_11.h"
#include "game/battle/SwordController.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/ItemBombController.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/foundation/SimpleRotate.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

// Built on the first call and then shared, so callers may keep the reference. Each ID yields three
// templates in Register: Gun_07 gives Gun_07, Bullet_Gun_07 and MuzzleSplash_Gun_07.
const std::vector<std::string>& WeaponTemplates::GunIDs() {
    static const std::vector<std::string> ids{"Gun_01", "Gun_02", "Gun_03", "Gun_04", "Gun_05", "Gun_06",
                                              "Gun_07", "Gun_08", "Gun_09", "Gun_10", "Gun_11", "Gun_12"};
    return ids;
}

const std::vector<std::string>& WeaponTemplates::SecondWeaponIDs() {
    static const std::vector<std::string> ids{"Sword_01", "Sword_02", "Sword_03", "Axe_01", "Axe_02", "Axe_03"};
    return ids;
}

namespace {

GameObject* Child(GameObject& parent, const char* name, Vec3 local = {0, 0, 0}) {
    GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    go->GetTransform().SetLocalPosition(local);
    return go;
}

// The model of `look`: its mesh "Mesh_<look>" drawn with its material "Mat_<look>" (content/models).
void Model(GameObject& go, const std::string& look) {
    auto* r = go.AddComponent<engine::SkinnedMeshRenderer>();
    r->sharedMesh = "Mesh_" + look;
    r->sharedMaterials = {"Mat_" + look};
}

void Gun(GameObject& root, const std::string& id) {
    if (id == "Gun_09") root.AddComponent<Gun_09>();
    else if (id == "Gun_10") root.AddComponent<Gun_10>();
    else if (id == "Gun_11") root.AddComponent<Gun_11>();
    else root.AddComponent<GunController>();
    Model(*Child(root, "Body"), id);
    // The muzzle first, then one to either side (the two-barrel and fan guns use those).
    GameObject* spawns = Child(root, "BulletSpawns");
    Child(*spawns, "BulletSpawn_1", {0, 0, 0.8f});
    Child(*spawns, "BulletSpawn_2", {-0.15f, 0, 0.75f});
    Child(*spawns, "BulletSpawn_3", {0.15f, 0, 0.75f});
    if (id != "Gun_11") return;
    root.AddComponent<engine::AudioSource>();
    // The beam box is 20 long and centred at 10.8, so it runs from 0.8, level with the muzzle, to
    // 20.8, where the end points start. A new length means moving the centre and those points
    // together: 10 long would be centred at 5.8 and end at 10.8.
    GameObject* beam = Child(root, "Beam", {0, 0, 10.8f});
    auto* box = beam->AddComponent<engine::BoxCollider>();
    box->size = {0.2f, 0.2f, 20};
    box->isTrigger = true;
    Child(root, "MuzzleSplashStart", {0, 0, 0.8f});
    Child(root, "MaxEndPoint", {0, 0, 20.8f});
    Child(root, "EndPoint", {0, 0, 20.8f});
    Child(root, "MuzzleSplashEnd", {0, 0, 20.8f});
}

void Bullet(GameObject& root, const std::string& gunID) {
    auto* sphere = root.AddComponent<engine::SphereCollider>();
    sphere->radius = 0.15f;
    sphere->isTrigger = true;
    auto* rb = root.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the body isn't moved by forces; as a trigger, the sphere
    // reports contacts without pushing what it meets.
    rb->isKinematic = true;
    rb->useGravity = false;
    Model(root, gunID == "Gun_12" ? "Bullet_Gun_12" : "Bullet");
    // Model and controller are chosen separately: Gun_07 and Gun_08 use the common bullet model
    // with controllers of their own, while Gun_12 has its own of both.
    if (gunID == "Gun_07") root.AddComponent<Bullet_Gun_07>();
    else if (gunID == "Gun_08") root.AddComponent<Bullet_Gun_08>();
    else if (gunID == "Gun_12") root.AddComponent<Bullet_Gun_12>();
    else root.AddComponent<BulletController>();
}

void Burst(GameObject& root, float seconds) {
    auto* ps = root.AddComponent<engine::ParticleSystem>();
    ps->duration = seconds;
    ps->startLifetime = seconds;
}

}  // namespace

void WeaponTemplates::Register(engine::Resources& resources) {
    for (const std::string& id : GunIDs()) {
        resources.RegisterTemplate(id, [id](GameObject& root) { Gun(root, id); });
        resources.RegisterTemplate("Bullet_" + id, [id](GameObject& root) { Bullet(root, id); });
        resources.RegisterTemplate("MuzzleSplash_" + id, [](GameObject& root) { Burst(root, 0.1f); });
    }
    resources.RegisterTemplate("Bullet_Explosition_Gun_12", [](GameObject& root) {
        root.AddComponent<Bullet_Explosition_Gun_12>();
        root.AddComponent<engine::AudioSource>()->SetClip("Audio/Sounds/snd_bombExplosion");
        Burst(root, 0.8f);
    });
    // The bomb in the hand and in flight; its capsule is what its blast sweeps forward.
    resources.RegisterTemplate("Item_Bomb", [](GameObject& root) {
        auto* capsule = root.AddComponent<engine::CapsuleCollider>();
        // With radius 1 and height 2 the capsule is a plain ball, and its centre at 1 makes it
        // span 0 to 2 above the root's origin. It is switched off, so it supplies measures without
        // colliding.
        capsule->radius = 1;
        capsule->height = 2;
        capsule->center = {0, 1, 0};
        capsule->SetEnabled(false);
        root.AddComponent<ItemBombController>();
        GameObject* main = Child(root, "Main");
        main->AddComponent<SimpleRotate>()->status = SimpleRotate::Status::Idle;
        Model(*main, "Item_Bomb");
    });
    resources.RegisterTemplate(ItemRocketController::kTemplate, [](GameObject& root) {
        root.AddComponent<ItemRocketController>();
        Burst(root, 0.3f);
        Model(root, "Item_Rocket");
    });
    // The pickups lying on the map, one a match item.
    for (const char* id : {"Item_Bomb", "Item_Energy", "Item_Health", "Item_Magnet", "Item_Rocket", "Item_Shield"}) {
        // The suffix keeps a pickup's template apart from the one used in play: Item_Bomb is
        // already registered for the bomb itself. `name` lives for one pass of the loop, so the
        // builder must hold a copy.
        const std::string name = std::string(id) + ItemShowInMatchController::kTemplateSuffix;
        resources.RegisterTemplate(name, [name](GameObject& root) {
            auto* touch = root.AddComponent<engine::SphereCollider>();
            touch->radius = 0.7f;
            touch->center = {0, 0.7f, 0};
            touch->isTrigger = true;
            root.AddComponent<ItemShowInMatchController>();
            Model(root, name);
        });
    }
    // A coin: it falls onto the ground, and its "Main" reports who walks over it.
    resources.RegisterTemplate(GoldDropController::kTemplate, [](GameObject& root) {
        // Two spheres with separate jobs: this small solid one lets the coin rest on the ground,
        // and the wider trigger on "Main", 0.6 against 0.15, notices a fighter without blocking.
        auto* body = root.AddComponent<engine::SphereCollider>();
        body->radius = 0.15f;
        root.AddComponent<engine::Rigidbody>();
        auto* coin = root.AddComponent<GoldDropController>();
        Model(root, "GoldDrop");
        GameObject* main = Child(root, "Main");
        auto* pick = main->AddComponent<engine::SphereCollider>();
        pick->radius = 0.6f;
        pick->isTrigger = true;
        // The receiver's method is given as a string, so GoldDropController has to answer to
        // CollisionEnter under that exact name.
        main->AddComponent<DetectCollision>()->onCollision.push_back({coin, "CollisionEnter"});
    });
    for (const std::string& id : SecondWeaponIDs()) {
        resources.RegisterTemplate(id, [id](GameObject& root) {
            // rfind at position 0 tests the beginning of the ID: Sword_02 gets SwordController,
            // and an ID that begins otherwise gets AxeController.
            if (id.rfind("Sword", 0) == 0) root.AddComponent<SwordController>();
            else root.AddComponent<AxeController>();
            Model(*Child(root, "Body"), id);
        });
    }
}

}  // namespace game
