/*
 * Registers the templates of the live-ops screens, and of the rows they list, with the world's
 * resources in a single call. Each class brings its own template name and builder, and this code
 * just gathers them.
 */
#include "game/menu/liveops/LiveOpsScreensSetup.h"

#include "engine/Engine.h"
#include "game/menu/liveops/AchievementDialog.h"
#include "game/menu/liveops/AchievementItemItem.h"
#include "game/menu/liveops/AchievementsMisionsDialog.h"
#include "game/menu/liveops/DailyLoginGiftPanel.h"
#include "game/menu/liveops/DailyOnlineGiftContainerItem.h"
#include "game/menu/liveops/DailyQuestDialog.h"
#include "game/menu/liveops/DailyQuestItem.h"
#include "game/menu/liveops/GiftCenterDialog.h"
#include "game/menu/liveops/OpenTreasureChestDialog.h"
#include "game/menu/liveops/OpenTreasureChestPanel.h"
#include "game/menu/liveops/TreasureChestController.h"

namespace game::menu {

// Must run before one of these screens is opened by name. A new screen or row template needs its
// own line here.
void LiveOpsScreensSetup::Install(engine::World& world) {
    engine::Resources& res = world.GetResources();
    DailyQuestItem::RegisterTemplate(res);
    DailyQuestDialog::RegisterTemplate(res);
    AchievementItemItem::RegisterTemplate(res);
    AchievementDialog::RegisterTemplate(res);
    AchievementsMisionsDialog::RegisterTemplate(res);
    TreasureChestController::RegisterTemplate(res);
    OpenTreasureChestDialog::RegisterTemplate(res);
    OpenTreasureChestPanel::RegisterTemplate(res);
    DailyOnlineGiftContainerItem::RegisterTemplate(res);
    // Registers the login panel's row, not the panel: the gift center's builder makes the panel
    // itself through DailyLoginGiftPanel::Build.
    DailyLoginGiftPanel::RegisterRowTemplate(res);
    GiftCenterDialog::RegisterTemplate(res);
}

}  // namespace game::menu
