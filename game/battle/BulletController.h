#pragma once
// A flying bullet. It lives in the pool of the gun that fired it, flies forward at its record's
// speed every physics step, homes on the nearest enemy within 4 units when fired with the
// magnet, and delivers its hit record by "HitByPlayerBullet" to what it touches. Its kinds
// (piercing, slowing, exploding) replace single steps.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/battle/BulletDataController.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

class GunController;

class BulletController : public engine::Component {
    VEX_COMPONENT(BulletController, engine::Component)

public:
    using BulletData = BulletDataController::BulletData;
    static constexpr float kHomingRadius = 4;

    static void RegisterOps(engine::OpRegistrar<BulletController>& ops);

    BulletData bulletData;
    engine::Ref<GunController> gunController;
    bool usingMagnet = false;
    engine::Ref<engine::GameObject> playerTarget;
    float timeToDestroy = 0.7f;
    bool reachTheTarget = false;
    engine::Ref<engine::Rigidbody> rb;
    bool isSet = false;

    void Awake() override;
    void FixedUpdate() override;

    // ---- virtual operations, in slot order ----
    virtual void OnUpdate();
    // Arms the bullet with the shooter, the shot's damage (the gun chooses it), the gun's
    // accuracy and critical and the shooter's rolls, and starts its life.
    virtual void SetAndStart(const std::string& playerShotID, int playerTeam, GunController* gun, float damage,
                             bool magnet, float randomNumberForCritical, float randomNumberForDodge);
    virtual void HideBullet();
    virtual void CheckNearestEnemy();
    virtual void HitCollider(engine::GameObject& other);
    virtual void DestroyWhenHit(engine::GameObject& other);

    void OnTriggerEnter(engine::Collider* other);
    void OnCollisionEnter(engine::Collider* other);

protected:
    // Whether `other` is a fighter that is neither the shooter nor of the shooter's team.
    bool IsEnemyFighter(engine::GameObject& other) const;
    bool IsEnvironment(engine::GameObject& other) const;
};

}  // namespace game
