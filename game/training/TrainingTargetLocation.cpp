/*
 * Reports the player's arrival at a training marker. A trigger contact passes only if it comes
 * from the player's own fighter and this object is the marker at the script's current index; the
 * script then takes the next step.
 */
#include "game/training/TrainingTargetLocation.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/training/TrainingController.h"

namespace game {

void TrainingTargetLocation::RegisterOps(engine::OpRegistrar<TrainingTargetLocation>& ops) {
    ops.Add("OnTriggerEnter", &TrainingTargetLocation::OnTriggerEnter);
}

void TrainingTargetLocation::OnTriggerEnter(engine::Collider* other) {
    if (!other) return;
    auto* fighter = other->GetGameObject().GetComponent<CharacterControllerInMatch>();
    if (!fighter || !fighter->isMine) return;
    TrainingController* script = TrainingController::Instance();
    if (!script) return;
    const auto& markers = script->targetLocations;
    // An index past the last marker matches nothing, so later contacts are ignored.
    const int i = script->currentTargetLocation;
    // Only the marker on show counts.
    if (i < 0 || size_t(i) >= markers.size() || markers[size_t(i)].Get() != &GetGameObject()) return;
    script->ReachTargetLocation();
}

}  // namespace game
