#pragma once
// The battle bot's brain on a bot fighter. Its presence makes the fighter a bot this client
// runs; the brain's timers (moving, scanning, attacking, items) come with the bot's own work.
#include "engine/Component.h"

namespace game {

class CharacterAIController : public engine::Component {
    VEX_COMPONENT(CharacterAIController, engine::Component)

public:
    // The bot aims at its target offset by up to this much on both ground axes.
    float deflectionValue = 2;
    // The brain wants to keep attacking: the fighter's attack repeat goes on while it is set.
    bool isStartAttack = false;
};

}  // namespace game
