/*
 * Installs the game's subsystems into one world by calling their Install functions in a fixed
 * order. The world is all that passes from one step to the next, so whatever a step leaves for a
 * later one has to be kept there.
 */
#include "game/Game.h"

#include "engine/World.h"
#include "game/backend/BackendSetup.h"
#include "game/backend/UILoginController.h"
#include "game/battle/BattleSetup.h"
#include "game/character/CharacterSetup.h"
#include "game/economy/EconomySetup.h"
#include "game/foundation/FoundationSetup.h"
#include "game/liveops/LiveOpsSetup.h"
#include "game/menu/MenuSetup.h"
#include "game/menu/SettingsSetup.h"
#include "game/menu/character/CharacterScreensSetup.h"
#include "game/rewards/RewardsSetup.h"
#include "game/rooms/MatchScreens.h"
#include "game/shop/ShopSetup.h"
#include "game/training/TrainingSetup.h"
#include "game/weapons/WeaponsSetup.h"
#include "game/zombie/ZombieSetup.h"

namespace game {

// A new subsystem belongs after those whose seams it fills and before RegisterPlaceholderScenes,
// which must find the real scenes already registered to leave them alone.
void Game::Install(engine::World& world) {
    FoundationSetup::Install(world);
    BackendSetup::Install(world);
    economy::EconomySetup::Install(world);
    rewards::RewardsSetup::Install(world);
    weapons::WeaponsSetup::Install(world);
    character::CharacterSetup::Install(world);
    liveops::LiveOpsSetup::Install(world);
    BattleSetup::Install(world);
    TrainingSetup::Install(world);
    zombie::ZombieSetup::Install(world);
    MatchScreens::Install(world);
    shop::ShopSetup::Install(world);
    SettingsSetup::Install(world);
    menu::MenuSetup::Install(world);
    menu::CharacterScreensSetup::Install(world);
    // Last, so a subsystem that builds one of these scenes keeps its own.
    UILoginController::RegisterPlaceholderScenes(world);
}

}  // namespace game
