#pragma once
// The whole game's start-up, above every subsystem: each folder's Install in folder order
// (lower folders first, so a higher one may fill the seams a lower one offers), then the
// stand-ins of the scenes nobody built. The program and the tests that run the whole game call
// this once per world, before its first scene.
namespace engine {
class World;
}

namespace game {

class Game {
public:
    static void Install(engine::World& world);
};

}  // namespace game
