#pragma once
// Carries a networked object's position and rotation from its owner to the other clients and
// eases the copies toward the last values received (a fifth of the way a tenth of a second).
#include "engine/Component.h"
#include "engine/Math.h"
#include "platform/rooms/NetworkView.h"

namespace game {

class SmoothMovement : public engine::Component, public platform::rooms::StreamObserver {
    VEX_COMPONENT(SmoothMovement, engine::Component)

public:
    engine::Vec3 correctPlayerPos{0, 0, 0};
    engine::Quat correctPlayerRot{0, 0, 0, 0};

    void Start() override;
    void Update() override;
    void OnSerializeView(platform::rooms::Stream& stream, const platform::rooms::MessageInfo& info) override;

private:
    bool IsMine() const;
};

}  // namespace game
