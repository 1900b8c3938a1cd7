/*
 * Chooses at each attack between healing and shooting, and carries out the choice when the clip's
 * events call back. The heal is decided and carried out by separate sweeps of the same capsule: a
 * short one in ChooseState asks whether someone is hurt, and a longer one in EnableHealingMagic
 * finds whom to heal at that moment. Two flags, each reset by its own delayed task, track whether
 * the heal is ready and whether it is in progress. A third task hides the magic object after its
 * particles stop.
 */
#include "game/zombie/Zombie_14.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/MatchContext.h"

namespace game::zombie {

using engine::GameObject;
using engine::Vec3;

void Zombie_14::RegisterOps(engine::OpRegistrar<Zombie_14>& ops) {
    ops.Add("EnableHealingMagic", &Zombie_14::EnableHealingMagic);
    ops.Add("DisableHealingMagic", &Zombie_14::DisableHealingMagic);
    ops.Add("ShootBullet", &Zombie_14::ShootBullet);
    ops.Add("EnableCanUseHealingMagic", &Zombie_14::EnableCanUseHealingMagic);
    ops.Add("DisableUsingHealingMagic", &Zombie_14::DisableUsingHealingMagic);
}

void Zombie_14::AttackController() {
    if (!BeginAttack()) return;
    const std::string state = ChooseState();
    // With nobody to shoot at and nobody to heal, no clip; the attack still ends.
    if (!state.empty()) PlayAnimation(state, 0.1f, 0, [this] { Idle(); }, false);
    // Runs for the empty state too; otherwise an attack begun with nothing to do would have no end
    // scheduled.
    ScheduleAttackEnd(state);
}

std::string Zombie_14::ChooseState() {
    // The flag is tested first, so the physics sweep is skipped while the heal is recharging.
    const bool heal = isCanUseHealingMagic && CheckAlliesToHeal();
    if (!heal) return currentTarget.Get() ? "Attack1" : "";
    isCanUseHealingMagic = false;
    isUsingHealingMagic = true;
    if (healReadyTask) CancelDelay(healReadyTask);
    // With the default 10 and 15 this gives 10 to 14 seconds, counted from the start of the
    // healing clip and not from its end.
    const int wait = GetWorld().GetRandom().Range(timeToUseHealingMagic[0], timeToUseHealingMagic[1]);
    healReadyTask = Delay(float(wait), [this] {
        healReadyTask = 0;
        EnableCanUseHealingMagic();
    });
    if (healingDoneTask) CancelDelay(healingDoneTask);
    healingDoneTask = Delay(ClipLength("Attack2_Healing"), [this] {
        healingDoneTask = 0;
        DisableUsingHealingMagic();
    });
    return "Attack2_Healing";
}

// Casts the capsule of the "HealingMagic" child along the healer's forward direction. Without that
// child or its capsule the result is empty, so the healer never chooses to heal.
std::vector<ZombieController*> Zombie_14::SweepZombies(float distance) {
    std::vector<ZombieController*> found;
    GameObject* magic = Child("HealingMagic");
    auto* capsule = magic ? magic->GetComponent<engine::CapsuleCollider>() : nullptr;
    if (!capsule) return found;
    auto& physics = GetWorld().Service<engine::Physics>();
    // The capsule's centre is added as it stands, without the healer's rotation, so an offset
    // sideways or forward would not turn with it.
    const Vec3 centre = GetTransform().Position() + capsule->center;
    const Vec3 half(0, capsule->height / 2, 0);
    const Vec3 forward = GetTransform().Forward();
    for (const auto& hit : physics.CapsuleCastAll(centre - half, centre + half, capsule->radius, forward, distance,
                                                  physics.GetLayers().GetMask({"Zombie"}),
                                                  engine::QueryTriggers::Ignore)) {
        if (!hit.gameObject) continue;
        auto* zombie = hit.gameObject->GetComponentInParent<ZombieController>();
        // One zombie may be hit through several colliders; without this check it would be healed
        // once for each of them.
        if (zombie && std::find(found.begin(), found.end(), zombie) == found.end()) found.push_back(zombie);
    }
    return found;
}

// One hurt zombie within the short reach is enough to start a heal, which then also covers zombies
// up to 100 units away.
bool Zombie_14::CheckAlliesToHeal() {
    const auto zombies = SweepZombies(kCheckReach);
    return std::any_of(zombies.begin(), zombies.end(),
                       [](ZombieController* z) { return z->data.CurrentHealth < z->data.MaxHealth; });
}

void Zombie_14::EnableHealingMagic() {
    GameObject* magic = Child("HealingMagic");
    if (magic) {
        // A hide still pending from the previous heal would switch the new effect off midway.
        if (hideMagicTask) CancelDelay(hideMagicTask);
        hideMagicTask = 0;
        magic->SetActive(true);
        if (auto* particles = magic->GetComponent<engine::ParticleSystem>()) particles->Play();
    }
    const auto zombies = SweepZombies(kHealReach);
    // Everyone swept gets the heal, hurt or not; health was only compared when the attack was
    // chosen.
    for (ZombieController* z : zombies) z->GetHeal(healPercent);
    GetWorld().GetLog().Info("HealingMagic: " + std::to_string(zombies.size()));
}

void Zombie_14::DisableHealingMagic() {
    GameObject* magic = Child("HealingMagic");
    if (!magic) return;
    if (auto* particles = magic->GetComponent<engine::ParticleSystem>()) particles->Stop();
    if (hideMagicTask) CancelDelay(hideMagicTask);
    // The object stays active for three seconds after the particles are told to stop, and the
    // child is looked up again when the time is up.
    hideMagicTask = Delay(3, [this] {
        hideMagicTask = 0;
        if (GameObject* m = Child("HealingMagic")) m->SetActive(false);
    });
}

void Zombie_14::ShootBullet() {
    GameObject* muzzle = Child("BulletPosition");
    GameObject* bullet = GetWorld().GetResources().Instantiate(pfBullet);
    if (!bullet) {
        GetWorld().GetLog().Error("Zombie_14: no bullet template " + pfBullet);
        return;
    }
    bullet->GetTransform().SetPosition(muzzle ? muzzle->GetTransform().Position() : GetTransform().Position());
    bullet->GetTransform().SetRotation(GetTransform().Rotation());
    if (auto* relay = bullet->GetComponent<DetectCollision>()) {
        // The bullet can outlive its shooter, so it keeps a Ref; once the healer is gone, a hit
        // does nothing.
        engine::Ref<ZombieController> self(this);
        relay->onHit = [self](GameObject& touched) {
            if (ZombieController* z = self.Get()) z->AttackHitObject(touched);
        };
    }
    // The bullet goes after four seconds, whether or not it hit something.
    GetWorld().Destroy(bullet, 4);
}

}  // namespace game::zombie
