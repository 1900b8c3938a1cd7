#pragma once
// The exploding bullet: on the level's geometry, a zombie or an enemy fighter it bursts into
// "Bullet_Explosition_Gun_12", whose blast hits everything within 2.34 units once.
#include <string>

#include "game/battle/BulletController.h"

namespace game {

class Bullet_Gun_12 : public BulletController {
    VEX_COMPONENT(Bullet_Gun_12, BulletController)

public:
    std::string pf_explosion = "Bullet_Explosition_Gun_12";
    void DestroyWhenHit(engine::GameObject& other) override;
};

}  // namespace game
