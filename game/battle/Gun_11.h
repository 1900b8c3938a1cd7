#pragma once
// The beam gun: while the attack is held its beam runs from the muzzle to the first thing in
// line, and a target it can hurt takes the gun's own damage at once and then every
// `OtherParameters[0]` seconds, with the rolls drawn once per beam.
#include "engine/Object.h"
#include "game/battle/BulletDataController.h"
#include "game/battle/GunController.h"

namespace engine {
class Collider;
}

namespace game {

class Gun_11 : public GunController {
    VEX_COMPONENT(Gun_11, GunController)

public:
    static void RegisterOps(engine::OpRegistrar<Gun_11>& ops);

    engine::Ref<engine::GameObject> bullet;
    engine::Ref<engine::Collider> bulletCollider;
    bool isShooting = false;
    engine::Ref<engine::GameObject> maxEndPoint;
    engine::Ref<engine::GameObject> endPoint;
    engine::Ref<engine::GameObject> muzzleSplashStart;
    engine::Ref<engine::GameObject> muzzleSplashEnd;
    float maxDistance = 0;
    engine::Ref<engine::GameObject> target;
    BulletDataController::BulletData bulletData;
    bool isHit = false;

    void OnAwake() override;
    void OnStart() override;
    void Set(const GunData& data, engine::GameObject* characterObject) override;
    void Shoot(std::vector<engine::Vec3> positions, float randomNumberForCritical, float randomNumberForDodge) override;
    void EndShoot() override;
    void Update() override;

    void StartSendDamage();
    void StopSendDamage();
    void SendDamage();

private:
    void ShowBeam(bool on);
    // The beam's record from the gun and its holder; filled when bound, so a shot in the frame
    // of the binding already carries it.
    void FillRecord();
};

}  // namespace game
