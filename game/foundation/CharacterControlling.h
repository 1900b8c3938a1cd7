#pragma once
// Kept on fighter templates; no behaviour of its own.
#include "engine/Component.h"

namespace game {

class CharacterControlling : public engine::Component {
    VEX_COMPONENT(CharacterControlling, engine::Component)
};

}  // namespace game
