#pragma once
// The slowing bullet: an enemy fighter it touches is slowed by the gun's first two extra
// parameters (percent of normal speed, seconds).
#include "game/battle/BulletController.h"

namespace game {

class Bullet_Gun_08 : public BulletController {
    VEX_COMPONENT(Bullet_Gun_08, BulletController)

public:
    void HitCollider(engine::GameObject& other) override;
};

}  // namespace game
