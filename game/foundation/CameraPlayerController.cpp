/*
 * Copies the character's position to the rig in LateUpdate; without a character the rig stays put.
 */
#include "game/foundation/CameraPlayerController.h"

#include "engine/Engine.h"

namespace game {

void CameraPlayerController::LateUpdate() {
    if (engine::GameObject* c = character.Get()) GetTransform().SetPosition(c->GetTransform().Position());
}

}  // namespace game
