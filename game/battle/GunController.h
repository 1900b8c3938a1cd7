#pragma once
// A gun model. In a fighter's hand it keeps pools of 10 bullets and 10 muzzle flashes of its
// own and fires pooled bullets that carry the shooter, the shot's damage and the shooter's
// rolls; in a menu (`isInMenu`) it is only shown. Gun_09, Gun_10 and the beam Gun_11 derive
// from it.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/weapons/GunDataController.h"

namespace engine {
class AudioSource;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CharacterControllerInMatch;

class GunController : public engine::Component {
    VEX_COMPONENT(GunController, engine::Component)

public:
    using GunData = weapons::GunDataController::GunData;

    std::string gunID;
    GunData gunData;
    std::shared_ptr<GunData> gunDataPowerUp;
    std::vector<engine::Ref<engine::GameObject>> bulletSpawns;
    engine::Ref<engine::GameObject> body;
    bool isInMenu = false;
    engine::Ref<engine::GameObject> character;
    engine::Ref<CharacterControllerInMatch> characterController;
    const engine::AudioClip* shootSound = nullptr;
    engine::Ref<engine::AudioSource> audioSource;
    std::vector<engine::Vec3> bulletSpawnPositions;

    void Awake() override { OnAwake(); }
    void Start() override { OnStart(); }

    // ---- virtual operations, in slot order ----
    virtual void OnAwake();
    virtual void OnStart();
    virtual void Set(const GunData& data, engine::GameObject* characterObject);
    virtual void Shoot(std::vector<engine::Vec3> positions, float randomNumberForCritical, float randomNumberForDodge);
    virtual void EndShoot() {}
    virtual void CreatBullet(float randomNumberForCritical, float randomNumberForDodge);

    void ReturnBullet(engine::GameObject& bullet);

    std::string BulletKey() const;
    std::string MuzzleKey() const;
    // The shot's damage: the power-up copy's while the fighter is powered up; the records stay.
    float ShotDamage() const;

protected:
    // A bullet out of the pool, detached, at `position` turned to `rotation`; none when the
    // pool is empty.
    engine::GameObject* TakeBullet(const engine::Vec3& position, const engine::Quat& rotation, bool turnBody);
    // Arms a taken bullet for the holder (nothing without a holder).
    void StartBullet(engine::GameObject& bullet, float damage, float randomNumberForCritical, float randomNumberForDodge);
    engine::Quat CharacterRotation() const;
};

}  // namespace game
