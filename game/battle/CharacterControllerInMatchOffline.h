#pragma once
// The fighter of an offline room, the own player's and the bots': every operation acts on this
// client alone and sends nothing.
#include "game/battle/CharacterControllerInMatch.h"

namespace game {

class CharacterControllerInMatchOffline : public CharacterControllerInMatch {
    VEX_COMPONENT(CharacterControllerInMatchOffline, CharacterControllerInMatch)

public:
    void OnStart() override;
};

}  // namespace game
