#include "game/shop/ShopSetup.h"

#include "game/rewards/CongratulationDialog.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/FirstTopUpPanel.h"
#include "game/shop/GetFreeGemDialog.h"
#include "game/shop/GoldPackItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ItemsDialog_1.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/ShopDialog.h"
#include "game/shop/TodayPackPanel.h"
#include "game/shop/TopUpDialog.h"
#include "game/shop/VIPDialog.h"

namespace game::shop {

void ShopSetup::RegisterTemplates(engine::Resources& resources) {
    ListCurrenyPackItem::RegisterTemplate(resources);
    GoldPackItem::RegisterTemplate(resources);
    ItemItem::RegisterTemplate(resources);
    BuffItemItem::RegisterTemplate(resources);
    ItemsDialog_1::RegisterTemplate(resources);
    ShopDialog::RegisterTemplate(resources);
    TopUpDialog::RegisterTemplate(resources);
    TodayPackPanel::RegisterTemplate(resources);
    FirstTopUpPanel::RegisterTemplate(resources);
    VIPDialog::RegisterTemplate(resources);
    GetFreeGemDialog::RegisterTemplate(resources);
    // The reward rows the panels and the VIP dialog show.
    if (!resources.HasTemplate("RewardItem")) rewards::CongratulationDialog::RegisterTemplates(resources);
}

}  // namespace game::shop
