#pragma once
// Relays what its object touches: to the bound listeners by operation name, to a receiver
// object with [this object, the touching one], then to `onHit`; and may destroy its own object
// on contact (only for the named layers when some are given). Melee hit volumes and zombie
// projectiles carry it.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Collider;
class Collider2D;
class GameObject;
}  // namespace engine

namespace game {

class DetectCollision : public engine::Component {
    VEX_COMPONENT(DetectCollision, engine::Component)

public:
    struct Listener {
        engine::Ref<engine::Component> behaviour;
        std::string operation;
    };

    static void RegisterOps(engine::OpRegistrar<DetectCollision>& ops);

    std::vector<Listener> onCollision;
    engine::Ref<engine::GameObject> receiver;
    std::string methodName;
    std::function<void(engine::GameObject&)> onHit;
    bool isDestroyWhenHitCollider = false;
    std::vector<std::string> destroyWhenHitThisLayerName;

    void HitCollider(engine::GameObject& other);

    void OnTriggerEnter(engine::Collider* other);
    void OnCollisionEnter(engine::Collider* other);
    void OnTriggerEnter2D(engine::Collider2D* other);
    void OnCollisionEnter2D(engine::Collider2D* other);
};

}  // namespace game
