/*
 * Fills one shop row for a buff item and answers its buy, use and stop-using buttons. Set looks
 * the item up by ID, writes its texts and ends in SetButtons, which picks the visible button from
 * Quantity and IsUsing. Each click handler sends its request to ItemDataController and runs Set
 * twice: at once, and again from the callback. RegisterTemplate builds the row and ties its
 * buttons to the handlers by name.
 */
#include "game/shop/BuffItemItem.h"

#include <cmath>

#include "engine/Engine.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ItemRowParts.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;
using economy::ItemDataController;

void BuffItemItem::Set(const std::string& id) {
    // The click handlers pass itemID itself, so id may refer to this very member; assigning a
    // string to itself leaves it unchanged.
    itemID = id;
    itemData = ItemDataController::Instance()->GetBuffItemDataByID(id);
    // For an unknown ID the row keeps its earlier texts and buttons, while itemData is now null,
    // which makes SetButtons and BuyButtonOnClick return early.
    if (!itemData) {
        GetWorld().GetLog().Error("BuffItemItem: no buff item " + id);
        return;
    }
    ShowCommon(*itemData, itemData->Quantity, "BuffItems/", itemIcon.Get(), txtName.Get(), txtQuantity.Get(),
               txtDescription.Get(), nullptr);
    if (auto* t = txtValue.Get()) t->SetText("+" + economy::ShortestText(itemData->FirstParameter()) + "%");
    const std::string desc = Description(*itemData, "BuffItems/");
    if (auto* t = txtDescription.Get()) t->SetText(desc);
    // 24 characters give a height of 30, and 25 already give 39.
    SetHeight(txtDescription.Get(), CharacterCount(desc) < 25 ? 30.0f : 39.0f);
    const std::string price = economy::ShortestText(itemData->Price);
    GetWorld().GetLog().Info("ItemData.Price: " + price);
    if (auto* t = txtPrice.Get()) t->SetText(price);
    SetButtons();
}

void BuffItemItem::SetButtons() {
    if (!itemData) return;
    engine::GameObject* use = btnUse.Get();
    engine::GameObject* using_ = btnUsing.Get();
    // Changes the interactable state and the background tint together, so a button that can't be
    // pressed also looks grey. A missing button or background is skipped.
    auto enableUse = [use](bool on) {
        if (!use) return;
        if (auto* b = use->GetComponent<engine::Button>()) b->SetInteractable(on);
        if (engine::GameObject* bg = Extension::GetChildByName(use, "BG", true))
            if (auto* img = bg->GetComponent<engine::Image>())
                img->SetColor(on ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1));
    };
    // Quantity is tested first: with no units left the row shows a disabled use button even if
    // IsUsing is set. Each branch leaves just one of the two buttons active, because they share
    // the same place.
    if (itemData->Quantity <= 0) {
        if (using_) using_->SetActive(false);
        if (use) use->SetActive(true);
        enableUse(false);
    } else if (itemData->IsUsing) {
        if (using_) using_->SetActive(true);
        if (use) use->SetActive(false);
    } else {
        if (using_) using_->SetActive(false);
        if (use) use->SetActive(true);
        enableUse(true);
    }
}

void BuffItemItem::BuyButtonOnClick() {
    // Checked before the sound and the request, so a purchase that can't be afforded triggers
    // neither.
    if (!itemData || !Affordable(itemData->Price)) return;
    AudioController::Instance()->PlaySound("snd_buy");
    // The unit is added once the backend has taken the gems: the row shows it then.
    engine::Ref<BuffItemItem> self(this);
    // The callback goes through the reference because the row may be gone when the answer comes.
    // It reads the row's current itemID, so a row that has since been given another item refreshes
    // that one.
    ItemDataController::Instance()->BuyBuffItem(itemID, [self] {
        if (auto* me = self.Get()) me->Set(me->itemID);
    });
    Set(itemID);
}

void BuffItemItem::UseButtonOnClick() {
    AudioController::Instance()->PlaySound("snd_equiped", 1.5f);
    engine::Ref<BuffItemItem> self(this);
    ItemDataController::Instance()->UseItem(itemID, [self] {
        if (auto* me = self.Get()) me->Set(me->itemID);
    });
    Set(itemID);
}

void BuffItemItem::UnUseButtonOnClick() {
    engine::Ref<BuffItemItem> self(this);
    ItemDataController::Instance()->UnUseItem(itemID, [self] {
        if (auto* me = self.Get()) me->Set(me->itemID);
    });
    Set(itemID);
}

void BuffItemItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("BuffItemItem", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({600, 140});
        root.AddComponent<engine::Image>();
        auto* row = root.AddComponent<BuffItemItem>();
        row->itemIcon = AddImage(root, "Icon", {90, 90}, {-240, 10});
        row->txtValue = AddText(root, "Value", 22, {90, 30}, {-240, -50});
        row->txtName = AddText(root, "Name", 26, {260, 36}, {-40, 40});
        row->txtQuantity = AddText(root, "Quantity", 24, {60, 36}, {110, 40});
        row->txtDescription = AddText(root, "Description", 20, {300, 30}, {-40, 0});
        engine::GameObject* buy = AddButton(root, root, "BuyButton", "", "BuyButtonOnClick", {140, 50}, {220, 30});
        row->btnBuy = buy;
        row->txtPrice = TextOf(buy);
        engine::GameObject* use = AddButton(root, root, "UseButton", "Shop/Use", "UseButtonOnClick", {140, 50}, {220, -35});
        // SetButtons finds this image by the name "BG" to tint it; with raycastTarget off it takes
        // no pointer input itself.
        AddImage(*use, "BG", {140, 50})->raycastTarget = false;
        row->btnUse = use;
        row->btnUsing = AddButton(root, root, "UsingButton", "Shop/InUse", "UnUseButtonOnClick", {140, 50}, {220, -35});
        // Hidden until SetButtons has an item to judge by.
        row->btnUsing->SetActive(false);
    });
}

}  // namespace game::shop
