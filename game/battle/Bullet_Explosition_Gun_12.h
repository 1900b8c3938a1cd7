#pragma once
// The blast of the exploding bullet: one hit with the bullet's record to every object within
// its radius, then it goes.
#include "engine/Component.h"
#include "game/battle/BulletDataController.h"

namespace game {

class Bullet_Explosition_Gun_12 : public engine::Component {
    VEX_COMPONENT(Bullet_Explosition_Gun_12, engine::Component)

public:
    static constexpr float kRadius = 2.34f;
    void Explosion(const BulletDataController::BulletData& bulletData);
};

}  // namespace game
