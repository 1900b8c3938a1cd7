#pragma once
// The training map's fighter: the battle fighter with its own creation and start. It has no
// network object and no bot brain, so it is the own fighter with the player's match record.
#include "game/battle/CharacterControllerInMatch.h"

namespace game {

class CharacterControllerInTraining : public CharacterControllerInMatch {
    VEX_COMPONENT(CharacterControllerInTraining, CharacterControllerInMatch)

public:
    static constexpr const char* kShowUpEffect = "Eff_CharacterShowUp";

    void OnAwake() override;
    void OnStart() override;
};

}  // namespace game
