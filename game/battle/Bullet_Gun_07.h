#pragma once
// The piercing bullet: it passes through fighters and zombies, losing a share of its first
// damage for every enemy passed (never below 5), and ends only on the level's geometry.
#include "game/battle/BulletController.h"

namespace game {

class Bullet_Gun_07 : public BulletController {
    VEX_COMPONENT(Bullet_Gun_07, BulletController)

public:
    static constexpr float kMinDamage = 5;

    int enemiesThrough = 0;
    float percentDecreaseDamageAfterThroughEnemy = 30;
    BulletData firstBulletData;

    void SetAndStart(const std::string& playerShotID, int playerTeam, GunController* gun, float damage, bool magnet,
                     float randomNumberForCritical, float randomNumberForDodge) override;
    void HideBullet() override;
    void HitCollider(engine::GameObject& other) override;
    void DestroyWhenHit(engine::GameObject& other) override;
};

}  // namespace game
