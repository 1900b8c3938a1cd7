#include "game/menu/MenuSetup.h"

#include "engine/Engine.h"
#include "game/character/GemstoneDataController.h"
#include "game/economy/EconomyGateway.h"
#include "game/menu/AlertController.h"
#include "game/menu/BackKey.h"
#include "game/menu/MenuScene.h"
#include "game/menu/TournamentsDialog.h"
#include "game/menu/UIMenuController.h"
#include "game/menu/character/GemstoneIcon.h"
#include "game/menu/liveops/LiveOpsScreensSetup.h"
#include "game/menu/weapons/FragsIcon.h"
#include "game/menu/weapons/WeaponMenusSetup.h"
#include "game/rewards/RewardDataController.h"
#include "game/weapons/WeaponRows.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"

namespace game::menu {

void MenuSetup::Install(engine::World& world) {
    engine::World::Scope scope(world);
    TournamentsDialog::RegisterTemplate(world.GetResources());
    BackKey::Install(world);
    LiveOpsScreensSetup::Install(world);
    world.Scenes().Register("Menu", [](engine::World& w, engine::Scene&) { MenuScene::Build(w); });
    weaponmenus::WeaponMenusSetup::Install(world);

    // The badges other code refreshes only count while the menu is at home.
    auto& weapons = weapons::WeaponSeams::S();
    weapons.gun.checkMenuBadge = [] {
        if (UIMenuController::AtHome())
            if (auto* alerts = AlertController::Current()) alerts->CheckGun();
    };
    weapons.secondWeapon.checkMenuBadge = [] {
        if (UIMenuController::AtHome())
            if (auto* alerts = AlertController::Current()) alerts->CheckSecondWeapon();
    };
    character::GemstoneDataController::S().checkMenuBadge = [] {
        if (UIMenuController::AtHome())
            if (auto* alerts = AlertController::Current()) alerts->CheckGemstone();
    };
    world.Service<economy::EconomyGateway>().refreshMenuCurrency = [] {
        if (auto* menu = UIMenuController::Current()) menu->SetCurrency();
    };
    // Experience granted as a reward shows in the character box at once.
    auto& owners = rewards::RewardDataController::S().owners;
    owners.gotEXP = [previous = owners.gotEXP](int exp) {
        if (previous) previous(exp);
        if (auto* menu = UIMenuController::Current()) menu->SetCharacterBaseInfo();
    };
    // The zombie level choice previews its bonus rewards with the menu's icons.
    auto& levels = zombie::ZombieMatchSelectionDialog::S();
    levels.addFragsIcon = [](engine::GameObject& grid, const std::string& fragsID) {
        engine::GameObject* go = grid.GetWorld().GetResources().Instantiate(weaponmenus::FragsIcon::kTemplate, &grid.GetTransform());
        if (auto* icon = go ? go->GetComponent<weaponmenus::FragsIcon>() : nullptr) icon->Set(fragsID, false, 1, 0.65f);
    };
    levels.addGemstoneIcon = [](engine::GameObject& grid, const std::string& gemstoneID, int minLevel, int maxLevel) {
        engine::GameObject* go = grid.GetWorld().GetResources().Instantiate(GemstoneIcon::kTemplate, &grid.GetTransform());
        if (auto* icon = go ? go->GetComponent<GemstoneIcon>() : nullptr)
            icon->SetGemstoneLevelInRange(gemstoneID, minLevel, maxLevel);
    };
}

}  // namespace game::menu
