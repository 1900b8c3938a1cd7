#pragma once
#include "engine/Component.h"

namespace engine {
class Collider;
}

namespace game {

// A location marker of the training map: the own fighter walking into the active one tells the
// script.
class TrainingTargetLocation : public engine::Component {
    VEX_COMPONENT(TrainingTargetLocation, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<TrainingTargetLocation>& ops);
    void OnTriggerEnter(engine::Collider* other);
};

}  // namespace game
