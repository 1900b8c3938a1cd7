#pragma once
// The liveops folder's part of start-up: the mini games', daily quests', achievements', gift
// center's, rankings' and tutorial's login steps, and the hooks through which rewards, the
// character's stats and the login's first scene reach them.
namespace engine {
class World;
}

namespace game::liveops {

struct LiveOpsSetup {
    static void Install(engine::World& world);
};

}  // namespace game::liveops
