#pragma once
// The thrown bomb: where it lands it sweeps its capsule 10 units forward and hurts every enemy
// fighter and every zombie it touches, each once, then goes.
#include "game/battle/ItemInMatchController.h"

namespace game {

class ItemBombController : public ItemInMatchController {
    VEX_COMPONENT(ItemBombController, ItemInMatchController)

public:
    static constexpr float kSweepDistance = 10;
    void OnAwake() override;
    void Explode();
};

}  // namespace game
