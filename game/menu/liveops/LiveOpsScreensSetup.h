#pragma once
// The menu's live-ops screens: the daily quests, the achievements and their two-tab dialog, the
// treasure chest and the gift center, as templates the menu opens by name.
#include "engine/World.h"

namespace game::menu {

struct LiveOpsScreensSetup {
    static void Install(engine::World& world);
};

}  // namespace game::menu
