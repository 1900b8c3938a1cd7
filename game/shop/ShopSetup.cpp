#include "game/shop/ShopSetup.h"

#include "game/shop/GoldPackItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/ShopDialog.h"

namespace game::shop {

void ShopSetup::RegisterTemplates(engine::Resources& resources) {
    ListCurrenyPackItem::RegisterTemplate(resources);
    GoldPackItem::RegisterTemplate(resources);
    ItemItem::RegisterTemplate(resources);
    BuffItemItem::RegisterTemplate(resources);
    ItemsDialog_1::RegisterTemplate(resources);
    ShopDialog::RegisterTemplate(resources);
}

}  // namespace game::shop
