#pragma once
// The "Menu" scene built in code: the menu camera and light rig, the three model stands
// ("CharacterShowRoot", "GunShowRoot", "SecondWeaponShowRoot"), and the canvas "MenuCanvas"
// with its four parts ("Upper", "Left", "Right", "Bottom") and fixed button names, so tests
// press them by path ("MenuCanvas/Bottom/BattleButton").
//
// Screens of their own join the scene through their templates, instantiated under the canvas
// when registered: "GunPanel", "SecondWeaponPanel" and "CharacterPanel" (the detail panels;
// each root carries an Animator with "Show" and "Hide" and a back button that calls
// `UIMenuController::GoToHome`), "MiniGamePanel", "OpenTreasureChestPanel", "GemstoneDialog",
// "FirstTopUpPanel" and "TodayPackPanel" (each shown by the operation "Show").
#include "engine/World.h"

namespace game::menu {

struct MenuScene {
    static void Build(engine::World& world);
};

}  // namespace game::menu
