#pragma once
// The character folder's part of start-up: the character, skin and gemstone records' login
// steps and the hooks through which rewards and the first-time setup reach them.
namespace engine {
class World;
}

namespace game::character {

struct CharacterSetup {
    static void Install(engine::World& world);
};

}  // namespace game::character
