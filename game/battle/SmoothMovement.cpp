#include "game/battle/SmoothMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void SmoothMovement::Start() {
    // Until the owner's first values arrive a copy stays where it was made, rather than sliding
    // to the world's origin.
    correctPlayerPos = GetTransform().Position();
    correctPlayerRot = GetTransform().Rotation();
    if (auto* view = GetComponent<platform::rooms::NetworkView>()) view->Observe(this);
}

bool SmoothMovement::IsMine() const {
    auto* view = GetComponent<platform::rooms::NetworkView>();
    return !view || view->IsMine();
}

void SmoothMovement::OnSerializeView(platform::rooms::Stream& stream, const platform::rooms::MessageInfo&) {
    if (stream.IsWriting()) {
        stream.Write(GetTransform().Position());
        stream.Write(GetTransform().Rotation());
        return;
    }
    engine::Vec3 p;
    engine::Quat q;
    // Values that are no numbers never move a copy.
    if (stream.Read(p) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) correctPlayerPos = p;
    if (stream.Read(q) && std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))
        correctPlayerRot = q;
}

void SmoothMovement::Update() {
    if (IsMine()) return;
    const float t = std::min(1.0f, 5 * GetWorld().GetTime().deltaTime);
    engine::Transform& tr = GetTransform();
    tr.SetPosition(tr.Position() + (correctPlayerPos - tr.Position()) * t);
    // A rotation of all zeros has no direction: the copy keeps its own rather than turning
    // into not-a-number.
    const float len = glm::length(correctPlayerRot);
    if (!(len > 1e-6f)) return;
    engine::Quat from = tr.Rotation();
    engine::Quat to = correctPlayerRot / len;
    if (glm::dot(from, to) < 0) to = -to;
    tr.SetRotation(glm::normalize(from * (1 - t) + to * t));
}

}  // namespace game
