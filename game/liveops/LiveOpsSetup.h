#pragma once
// The liveops folder's part of start-up: the mini games', achievements' and tutorial's login
// steps, and the hooks through which rewards and the login's first scene reach them.
namespace engine {
class World;
}

namespace game::liveops {

struct LiveOpsSetup {
    static void Install(engine::World& world);
};

}  // namespace game::liveops
