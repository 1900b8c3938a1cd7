#pragma once
// The homing rocket: it comes in at the match's overhead height 6 units beside its target,
// flies at it at 35 units a second turning every frame, and under 0.8 units explodes on the
// target alone. A target that is gone makes it vanish without a blast.
#include "engine/Object.h"
#include "game/battle/ItemInMatchController.h"

namespace game {

class ItemRocketController : public ItemInMatchController {
    VEX_COMPONENT(ItemRocketController, ItemInMatchController)

public:
    static constexpr const char* kTemplate = "Item_Rocket";
    static constexpr float kSpeed = 35;
    static constexpr float kExplodeDistance = 0.8f;

    bool isStartFire = false;
    engine::Ref<engine::GameObject> target;

    static engine::GameObject* Fire(engine::GameObject* target, CharacterControllerInMatch* player);
    void StartFire(engine::GameObject* newTarget);
    void OnUpdate() override;

private:
    void Explode(engine::GameObject& hit);
};

}  // namespace game
