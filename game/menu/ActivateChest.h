#pragma once
// A chest lid a scene may carry: it swings toward its open or closed pose every frame, and a
// press opens it (or, when it may close, flips it between open and closed).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Transform;
}  // namespace engine

namespace game::menu {

class ActivateChest : public engine::Component, public engine::PointerHandler {
    VEX_COMPONENT(ActivateChest, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ActivateChest>&) {}

    engine::Transform* lid = nullptr;
    engine::Transform* lidOpen = nullptr;
    engine::Transform* lidClose = nullptr;
    float openSpeed = 5;
    bool canClose = false;
    bool open = false;

    void Update() override;
    unsigned PointerEvents() const override { return engine::kPointerDown; }
    void OnPointerDown(const engine::PointerEventData&) override;
};

}  // namespace game::menu
