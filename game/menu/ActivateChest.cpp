/*
 * Turns a chest lid a little toward the chosen pose each frame, while a press only changes which
 * pose is chosen.
 */
#include "game/menu/ActivateChest.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game::menu {

namespace {

// The straight blend of two rotations, normalised (the shorter way round).
engine::Quat Lerp(const engine::Quat& from, const engine::Quat& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    engine::Quat target = to;
    // A quaternion and its negation are the same rotation; flipping the sign avoids the long way
    // round.
    if (glm::dot(from, to) < 0) target = -to;
    return glm::normalize(from * (1 - t) + target * t);
}

}  // namespace

void ActivateChest::Update() {
    engine::Transform* pose = open ? lidOpen : lidClose;
    if (!lid || !pose) return;
    const engine::Quat now = lid->Rotation();
    const engine::Quat goal = pose->Rotation();
    if (now == goal) return;
    // A share of the remaining turn, so the lid slows as it arrives: speed 5 at 0.02 s gives 0.1.
    lid->SetRotation(Lerp(now, goal, GetWorld().GetTime().deltaTime * openSpeed));
}

void ActivateChest::OnPointerDown(const engine::PointerEventData&) { open = canClose ? !open : true; }

}  // namespace game::menu
