/*
 * Fills a shop row from the item controller's entry for an ID and buys that item with gems. Set
 * looks the entry up and writes the labels; the buy button checks the balance, asks the controller
 * to buy, then calls Set again so the row follows the controller's data. The template wires up the
 * fields that Set writes to.
 */
#include "game/shop/ItemItem.h"

#include <cmath>

#include "engine/Engine.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/ItemsDialog_1.h"
#include "game/shop/ItemRowParts.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;
using economy::ItemDataController;

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is C3 A9, so only C3
// counts and the result is 1.
size_t CharacterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- match item row ----

void ItemItem::Set(const std::string& id) {
    itemID = id;
    itemData = ItemDataController::Instance()->GetItemDataByID(id);
    // An unknown ID leaves itemData null, which BuyButtonOnClick checks before it reads the price;
    // the labels keep their earlier content.
    if (!itemData) {
        GetWorld().GetLog().Error("ItemItem: no match item " + id);
        return;
    }
    ShowCommon(*itemData, itemData->Quantity, "Items/", itemIcon.Get(), txtName.Get(), txtQuantity.Get(),
               txtDescription.Get(), txtPrice.Get());
    const std::string desc = Description(*itemData, "Items/");
    if (auto* t = txtDescription.Get()) t->SetText(desc);
    // 24 characters keep the height of 30; 25 switch to 43.
    SetHeight(txtDescription.Get(), CharacterCount(desc) > 24 ? 43.0f : 30.0f);
}

void ItemItem::BuyButtonOnClick() {
    if (!itemData || !Affordable(itemData->Price)) return;
    AudioController::Instance()->PlaySound("snd_buy");
    // The unit is added once the backend has taken the gems: the row shows it then.
    engine::Ref<ItemItem> self(this);
    // The row may be gone when the callback runs, so the lambda holds a Ref and checks it instead
    // of capturing `this`.
    ItemDataController::Instance()->BuyItem(itemID, [self] {
        if (auto* me = self.Get()) me->Set(me->itemID);
    });
    Set(itemID);
}

// ---- templates ----

void ItemItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("ItemItem", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({600, 120});
        root.AddComponent<engine::Image>();
        auto* row = root.AddComponent<ItemItem>();
        row->itemIcon = AddImage(root, "Icon", {90, 90}, {-240, 0});
        row->txtName = AddText(root, "Name", 26, {300, 36}, {-20, 35});
        row->txtQuantity = AddText(root, "Quantity", 24, {60, 36}, {-240, -45});
        row->txtDescription = AddText(root, "Description", 20, {300, 30}, {-20, -15});
        engine::GameObject* buy = AddButton(root, root, "BuyButton", "", "BuyButtonOnClick", {140, 60}, {210, 0});
        row->btnBuy = buy;
        // The button is made with an empty label, so no localized term competes with the price.
        row->txtPrice = TextOf(buy);
    });
}

}  // namespace game::shop
