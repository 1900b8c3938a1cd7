#pragma once
// A match item lying on the map: the first fighter to touch it takes it. An ordinary item joins
// the fighter's match record (and, for the own player, the stored items); an energy item fills
// the power-up energy.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Collider;
class Collider2D;
class GameObject;
}  // namespace engine

namespace game {

class ItemShowInMatchController : public engine::Component {
    VEX_COMPONENT(ItemShowInMatchController, engine::Component)

public:
    static constexpr const char* kTemplateSuffix = "_Show";
    static void RegisterOps(engine::OpRegistrar<ItemShowInMatchController>& ops);

    std::string itemID;

    static engine::GameObject* SpawnItem(const std::string& itemID, const engine::Vec3& position);
    void HitCollider(engine::GameObject& other);

    void OnTriggerEnter(engine::Collider* other);
    void OnCollisionEnter(engine::Collider* other);
    void OnTriggerEnter2D(engine::Collider2D* other);
    void OnCollisionEnter2D(engine::Collider2D* other);

private:
    // Taken already: a second contact before the destroy lands gives nothing.
    bool taken = false;
};

}  // namespace game
