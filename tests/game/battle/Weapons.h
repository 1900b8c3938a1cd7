/*
 * Gives weapon tests a fighter at a fixed spot, ways to arm it and something to hit. A test builds
 * a record with Gun or Melee, and the fixture encodes it and hands it to a fighter through the
 * same call for both kinds. Targets are placed around the fighter and keep the hit records they
 * receive, which the test then reads. A derived fixture must run this SetUp before its own work
 * and stop if it failed fatally.
 */
#pragma once
// What the weapon tests arm fighters with and shoot at: weapon records made to measure, and
// targets that write down every hit record they are sent.
#include <string>
#include <vector>

#include "FighterInMatch.h"
#include "engine/physics/Collider.h"
#include "game/battle/BulletDataController.h"
#include "game/battle/GunController.h"
#include "game/battle/SecondWeaponController.h"
#include "game/foundation/Payload.h"

namespace fightertest {

using GunData = game::weapons::GunDataController::GunData;
using MeleeData = game::weapons::SecondWeaponDataController::SecondWeaponData;

// A target that answers "HitByPlayerBullet" by writing the record down.
class HitTarget : public engine::Component {
    VEX_COMPONENT(HitTarget, engine::Component)
public:
    // Binds the message name to Hit; without this entry the message would not reach the target.
    static void RegisterOps(engine::OpRegistrar<HitTarget>& ops) { ops.Add("HitByPlayerBullet", &HitTarget::Hit); }
    // Stores a copy in order of arrival, so a test can check the number of hits as well as their
    // contents.
    void Hit(const game::BulletDataController::BulletData& record) { hits.push_back(record); }
    std::vector<game::BulletDataController::BulletData> hits;
};

inline GunData Gun(const std::string& id, float fireRate, float damage, std::vector<float> other = {}) {
    GunData g;
    g.ID = id;
    g.FireRate.Final = fireRate;
    g.Damage.Final = damage;
    g.Accuracy.Final = 70;
    g.Critical.Final = 20;
    // Allocated even when no extra values are given, so the pointer is never null, and no two guns
    // built here share a list.
    g.OtherParameters = std::make_shared<std::vector<float>>(std::move(other));
    return g;
}

inline MeleeData Melee(const std::string& id, float attackSpeed, float damage) {
    MeleeData m;
    m.ID = id;
    m.AttackSpeed.Final = attackSpeed;
    m.Damage.Final = damage;
    m.Accuracy.Final = 60;
    m.Critical.Final = 10;
    return m;
}

class WeaponsInMatch : public FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        if (HasFatalFailure()) return;
        Place(*own, {0, 0, -14});
        own->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    }
    void ArmGun(game::CharacterControllerInMatch& f, const GunData& g) {
        f.RPC_SetWeapon(int(game::GameContrants::WeaponTypes::Gun), game::EncodePayload(g));
    }
    void ArmMelee(game::CharacterControllerInMatch& f, const MeleeData& m) {
        f.RPC_SetWeapon(int(game::GameContrants::WeaponTypes::SecondWeapon), game::EncodePayload(m));
    }
    // A round target (radius 0.4) standing at `at`, tagged as given.
    HitTarget* Target(engine::Vec3 at, const char* tag = "Zombie") {
        // The counter goes up before it is used, giving Target_1, Target_2 and so on, so the names
        // stay distinct within a test.
        engine::GameObject* go = tw.Make(std::string("Target_") + std::to_string(++targets));
        go->SetTag(tag);
        go->GetTransform().SetPosition(at);
        auto* c = go->AddComponent<engine::SphereCollider>();
        c->radius = 0.4f;
        // Raised by 1.2, so the sphere spans heights 0.8 to 1.6 above the given position.
        c->center = {0, 1.2f, 0};
        return go->AddComponent<HitTarget>();
    }
    int targets = 0;
};

}  // namespace fightertest
