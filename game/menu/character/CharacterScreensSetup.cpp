/*
 * Registers the templates of the gemstone and character screens and fills in the callbacks through
 * which data and reward code reaches them. Each refresh callback looks up its dialog, panel or
 * view at the moment it runs and does nothing when there is none, so no pointer to a screen is
 * kept. The reward callbacks wrap the handlers they find, so a second Install over the same owners
 * would refresh the panel twice per reward.
 */
#include "game/menu/character/CharacterScreensSetup.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/GemstoneDataController.h"
#include "game/menu/character/CharacterControllerInMenu.h"
#include "game/menu/character/CharacterPanelController.h"
#include "game/menu/character/GemstoneChestSelect.h"
#include "game/menu/character/GemstoneController.h"
#include "game/menu/character/GemstoneDialog.h"
#include "game/menu/character/GemstoneIcon.h"
#include "game/menu/character/GemstoneInDetailController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardDataController.h"

namespace game::menu {

void CharacterScreensSetup::Install(engine::World& world) {
    engine::World::Scope scope(world);
    auto& res = world.GetResources();
    GemstoneController::RegisterTemplate(res);
    GemstoneInDetailController::RegisterTemplate(res);
    GemstoneIcon::RegisterTemplate(res);
    GemstoneChestSelect::RegisterTemplate(res);
    GemstoneDialog::RegisterTemplate(res);
    CharacterPanelController::RegisterTemplate(res);
    CharacterControllerInMenu::RegisterTemplate(res);

    // The two hooks on the gemstone data are plain assignments: whatever was set before is
    // replaced, unlike the reward hooks below, which chain.
    auto& gems = character::GemstoneDataController::S();
    gems.checkDialogAlert = [] {
        if (auto* dialog = GemstoneDialog::Current()) dialog->CheckAlert();
    };
    gems.refreshCharacterPanel = [] {
        if (auto* panel = CharacterPanelController::Current()) panel->Set();
    };

    // A won gemstone shows as its card.
    auto& card = rewards::CongratulationDialog::S().gemstoneCard;
    card.build = [](engine::GameObject& widget) { GemstoneInDetailController::Build(widget); };
    card.show = [](engine::GameObject& widget, const rewards::RewardDataController::RewardData& reward) {
        if (auto* view = widget.GetComponent<GemstoneInDetailController>()) view->Set(reward.RewardID, false, nullptr);
    };

    // Experience and skins granted as rewards show in the open character panel at once.
    auto& owners = rewards::RewardDataController::S().owners;
    // The capture copies the old handler before the assignment replaces it. The old one runs
    // first, so the panel redraws after its work is done.
    owners.gotEXP = [previous = owners.gotEXP](int exp) {
        if (previous) previous(exp);
        if (auto* panel = CharacterPanelController::Current()) panel->Set();
    };
    // Chained the same way. The test matters because calling an empty std::function throws.
    owners.unlockCharacterSkin = [previous = owners.unlockCharacterSkin](const std::string& skin) {
        if (previous) previous(skin);
        if (auto* panel = CharacterPanelController::Current()) panel->Set();
    };
}

}  // namespace game::menu
