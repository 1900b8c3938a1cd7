/*
 * An offline fighter starts exactly as the base fighter does.
 */
#include "game/battle/CharacterControllerInMatchOffline.h"

namespace game {

void CharacterControllerInMatchOffline::OnStart() { CharacterControllerInMatch::OnStart(); }

}  // namespace game
