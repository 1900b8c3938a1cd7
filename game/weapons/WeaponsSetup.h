#pragma once
// The weapons folder's part of start-up: the gun and melee records' login steps and the hooks
// through which a reward reaches them.
namespace engine {
class World;
}

namespace game::weapons {

struct WeaponsSetup {
    static void Install(engine::World& world);
};

}  // namespace game::weapons
