#pragma once
// The melee weapon in a fighter's hand (or a menu model with `isInMenu`). It keeps one hit
// record for its life; each swing writes the swing's damage and rolls into it, and the
// fighter's hit volume "SecondWeaponCollider" delivers it to what it touches from 0.15 s to
// 0.5 s into the swing. The sword and axe kinds add nothing.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "game/battle/BulletDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

namespace engine {
class GameObject;
}

namespace game {

class CharacterControllerInMatch;

class SecondWeaponController : public engine::Component {
    VEX_COMPONENT(SecondWeaponController, engine::Component)

public:
    using SecondWeaponData = weapons::SecondWeaponDataController::SecondWeaponData;
    static constexpr float kWindowOpens = 0.15f;
    static constexpr float kWindowCloses = 0.5f;

    static void RegisterOps(engine::OpRegistrar<SecondWeaponController>& ops);

    std::string secondWeaponID;
    bool isInMenu = false;
    SecondWeaponData secondWeaponData;
    std::shared_ptr<SecondWeaponData> secondWeaponDataPowerUp;
    engine::Ref<CharacterControllerInMatch> characterController;
    const engine::AudioClip* attackSound = nullptr;
    BulletDataController::BulletData bulletData;

    void Awake() override;
    void Start() override { OnStart(); }

    // ---- virtual operations, in slot order ----
    virtual void OnStart();
    virtual void Attack(float randomNumberForCritical, float randomNumberForDodge);
    virtual void EndAttack() {}
    virtual void EnableCollider();
    virtual void DisableCollider();

    void Set(const SecondWeaponData& data, engine::GameObject* characterObject);
    void HitCollider(engine::GameObject& other);

private:
    void RemoveRigidbodiesOutsideZombieMatch();
};

}  // namespace game
