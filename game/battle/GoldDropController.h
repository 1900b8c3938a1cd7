#pragma once
// A gold coin dropped where a fighter or zombie was killed; the own fighter walking over it
// adds 1 to the match's gold.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace game {

class GoldDropController : public engine::Component {
    VEX_COMPONENT(GoldDropController, engine::Component)

public:
    static constexpr const char* kTemplate = "GoldDrop";
    static void RegisterOps(engine::OpRegistrar<GoldDropController>& ops);

    // `goldValue` coins at `position`, the i-th turned i x 70 degrees about the vertical.
    static void DropGold(const engine::Vec3& position, int goldValue);
    void CollisionEnter(engine::GameObject* other);
};

}  // namespace game
