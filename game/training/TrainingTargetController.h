#pragma once
// A training dummy: a health bar that takes bullet, melee and bomb hits and tells the training
// script when it dies.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/battle/BulletDataController.h"

namespace engine {
class Animation;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class TrainingTargetController : public engine::Component {
    VEX_COMPONENT(TrainingTargetController, engine::Component)

public:
    static constexpr const char* kAppearClip = "TrainingTargetAppear";
    static constexpr const char* kDeadClip = "TrainingTargetDead";
    static constexpr const char* kAppearSound = "snd_targetAppear";
    static constexpr const char* kKilledSound = "snd_killedEnemy";
    // The dummy's head element on the screen's gameplay layer: its "HealthBarForceground" fill.
    static constexpr const char* kHeadElement = "TrainingTargetHeadElement";

    static void RegisterOps(engine::OpRegistrar<TrainingTargetController>& ops);

    float maxHealth = 100;
    float currentHealth = 0;
    engine::Ref<engine::Image> healthBar;
    engine::Ref<engine::Animation> ani;
    engine::Ref<engine::GameObject> headElement;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

    void HitByPlayerBullet(const BulletDataController::BulletData& bulletDataObj);
    void HitByBomb(float damage);
    void HitBySecondWeapon(float damage);
    bool IsDead() const { return dead; }

private:
    void Damage(float damage, const char* overlay);
    void Dead(bool byBomb);
    // Dead already: a second bomb contact or a late beam tick reports nothing more.
    bool dead = false;
    bool started = false;
};

}  // namespace game
