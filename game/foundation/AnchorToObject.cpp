/*
 * Samples a target's world position once on waking, then in each late update projects that point
 * plus an offset through the camera and moves a widget there.
 */
#include "game/foundation/AnchorToObject.h"

#include "engine/Engine.h"

namespace game {

void AnchorToObject::Awake() {
    if (!rectransform) rectransform = &engine::RectOf(GetGameObject());
    if (engine::GameObject* target = objectToAnchor.Get()) {
        engine::Vec3 p = target->GetTransform().Position();
        pos = {xPos ? 0 : p.x, yPos ? 0 : p.y, zPos ? 0 : p.z};
    }
}

void AnchorToObject::LateUpdate() {
    engine::Camera* cam = camera ? camera.Get() : engine::Camera::Main(GetWorld());
    engine::Canvas* c = canvas.Get();
    engine::RectTransform* r = rectransform.Get();
    if (!cam || !c || !r) return;
    engine::Vec3 v = cam->WorldToViewportPoint(pos + offerSet);
    engine::Vec2 size = c->Size();
    // Subtracting half the size moves the origin to the canvas centre: 0.75 of a width of 800
    // gives 600 - 400 = 200.
    r->SetAnchoredPosition({v.x * size.x - size.x * 0.5f, v.y * size.y - size.y * 0.5f});
}

}  // namespace game
