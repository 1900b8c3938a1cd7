#pragma once
// Kept on match screen templates; no behaviour of its own.
#include "engine/Component.h"

namespace game {

class ListPlayersInGameplay : public engine::Component {
    VEX_COMPONENT(ListPlayersInGameplay, engine::Component)
};

}  // namespace game
