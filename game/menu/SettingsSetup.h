#pragma once
// The settings dialog's part of the start-up: its template "SettingsDialog".
#include "engine/World.h"

namespace game {

struct SettingsSetup {
    static void Install(engine::World& world);
};

}  // namespace game
