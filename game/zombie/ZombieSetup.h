#pragma once
// The zombie folder's part of start-up: the login steps of the level and kind tables.
namespace engine {
class World;
}

namespace game::zombie {

struct ZombieSetup {
    static void Install(engine::World& world);
};

}  // namespace game::zombie
