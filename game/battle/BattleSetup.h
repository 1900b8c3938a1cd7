#pragma once
// The battle folder's part of start-up: the match data's login step.
namespace engine {
class World;
}

namespace game {

struct BattleSetup {
    static void Install(engine::World& world);
};

}  // namespace game
