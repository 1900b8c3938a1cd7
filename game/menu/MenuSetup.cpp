/*
 * Wires the menu into a world: it registers a dialog template and the "Menu" scene, runs the
 * installers of the menu's other parts, then fills hooks held by the weapon, gemstone, economy,
 * reward and zombie level code. Those call the hooks later without knowing the menu. A refresh
 * looks up the current menu or alert controller at the moment of the call and leaves the menu
 * alone when there is none. Two helpers turn a reward id into a gemstone icon.
 */
#include "game/menu/MenuSetup.h"

#include <charconv>
#include <optional>
#include <vector>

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
#include "game/rewards/RewardItem.h"
#include "game/weapons/WeaponRows.h"
#include "game/zombie/ZombieMatchSelectionDialog.h"

namespace game::menu {

namespace {

// The whole text must be a number: "12" gives 12, while "", "12a" and a value too large for int
// give nullopt, so a name part of an id is never taken for a level.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A reward row's gemstone: "Gemstone_<Type>_<Stat>_<level>_..." one level, "Gemstone_<Type>_<low>_<high>"
// a range (the form a chest or a level's bonus names).
bool ShowGemstoneReward(engine::GameObject& variant, const std::string& id) {
    std::vector<std::string> parts;
    // Splits at each underscore. The last piece runs to the end of the text, and two underscores
    // in a row give an empty part.
    for (size_t start = 0;;) {
        const size_t end = id.find('_', start);
        parts.push_back(id.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() < 4) return false;
    const auto low = WholeNumber(parts[2]), high = WholeNumber(parts[3]);
    // Both forms carry a number in the fourth part, so anything else is refused before the variant
    // is touched.
    if (!high) return false;
    GemstoneIcon* icon = variant.GetComponentInChildren<GemstoneIcon>(true);
    // An icon already under the variant, even an inactive one, is reused, so showing a second
    // reward does not stack icons.
    if (!icon) {
        engine::GameObject* go = variant.GetWorld().GetResources().Instantiate(GemstoneIcon::kTemplate, &variant.GetTransform());
        icon = go ? go->GetComponent<GemstoneIcon>() : nullptr;
        if (!icon) return false;
        go->GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    }
    icon->GetGameObject().SetActive(true);
    // "Gemstone_A_2_5" has four parts and a numeric third, so it shows "Gemstone_A" at levels 2 to
    // 5. "Gemstone_A_B_3_x" shows "Gemstone_A_B" at level 3.
    if (low && parts.size() == 4)
        icon->SetGemstoneLevelInRange(parts[0] + "_" + parts[1], *low, *high);
    else
        icon->Set(parts[0] + "_" + parts[1] + "_" + parts[2], *high);
    return true;
}

}  // namespace

void MenuSetup::Install(engine::World& world) {
    // Held until Install returns, so the S() calls below, which are given no world, run within
    // this world's scope.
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
    // The capture copies the old handler before the assignment replaces it, so both run, the old
    // one first. Installing again over the same owners would wrap the handler once more.
    owners.gotEXP = [previous = owners.gotEXP](int exp) {
        if (previous) previous(exp);
        if (auto* menu = UIMenuController::Current()) menu->SetCharacterBaseInfo();
    };
    rewards::RewardItem::S().showGemstone = ShowGemstoneReward;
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
