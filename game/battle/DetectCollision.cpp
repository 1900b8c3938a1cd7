/*
 * Four physics callbacks, trigger and collision in 3D and 2D, lead into HitCollider, so a contact
 * is handled the same way whichever kind of collider reports it. The handlers it calls run foreign
 * code that may destroy either object. The touched one is therefore held by reference and tested
 * again before each step, and destroying the own object comes last.
 */
#include "game/battle/DetectCollision.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace game {

void DetectCollision::RegisterOps(engine::OpRegistrar<DetectCollision>& ops) {
    ops.Add("OnTriggerEnter", &DetectCollision::OnTriggerEnter);
    ops.Add("OnCollisionEnter", &DetectCollision::OnCollisionEnter);
    ops.Add("OnTriggerEnter2D", &DetectCollision::OnTriggerEnter2D);
    ops.Add("OnCollisionEnter2D", &DetectCollision::OnCollisionEnter2D);
}

void DetectCollision::OnTriggerEnter(engine::Collider* other) {
    if (other) HitCollider(other->GetGameObject());
}
void DetectCollision::OnCollisionEnter(engine::Collider* other) {
    if (other) HitCollider(other->GetGameObject());
}
void DetectCollision::OnTriggerEnter2D(engine::Collider2D* other) {
    if (other) HitCollider(other->GetGameObject());
}
void DetectCollision::OnCollisionEnter2D(engine::Collider2D* other) {
    if (other) HitCollider(other->GetGameObject());
}

void DetectCollision::HitCollider(engine::GameObject& other) {
    engine::Ref<engine::GameObject> touched(&other);
    for (const Listener& l : onCollision)
        if (engine::Component* c = l.behaviour.Get())
            if (touched) c->GetGameObject().SendMessage(l.operation, std::any(touched.Get()));
    // The receiver gets the own object at index 0 and the touched one at index 1; an empty method
    // name turns this step off.
    if (engine::GameObject* r = receiver.Get(); r && touched && !methodName.empty())
        r->SendMessage(methodName, std::any(std::vector<engine::GameObject*>{&GetGameObject(), touched.Get()}));
    if (onHit && touched) onHit(*touched);
    if (!isDestroyWhenHitCollider || !touched) return;
    // Without layer names every contact destroys; with two names, a match on either one is enough.
    bool destroy = destroyWhenHitThisLayerName.empty();
    auto& layers = GetWorld().Service<engine::Physics>().GetLayers();
    for (const std::string& name : destroyWhenHitThisLayerName)
        if (layers.NameToLayer(name) == touched->Layer()) destroy = true;
    if (destroy) GetWorld().Destroy(&GetGameObject());
}

}  // namespace game
