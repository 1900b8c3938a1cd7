/*
 * Shows a currency pack and carries its store purchase through to the outcome on screen. Set
 * copies the pack into the row, OnClick sends its SKU to the store controller, and Purchased runs
 * as the completion callback: it reports the event, opens the receipt and, for gems, calls
 * CountTopUp. CountTopUp updates the top-up data at once but returns the follow-up dialogs as a
 * function, which Purchased attaches to the closing of the receipt.
 */
#include "game/shop/ListCurrenyPackItem.h"

#include "engine/Engine.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/PurchaseCompletedDialog.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/IAPController.h"
#include "game/shop/ShopUi.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/shop/VIPDialog.h"
#include "platform/attribution/Attribution.h"

namespace game::shop {

using economy::CurrencyController;

void ListCurrenyPackItem::Set(const CurrencyController::CurrencyPack& pack) {
    currencyPack = pack;
    const std::string priceText = economy::ShortestText(pack.Price);
    if (auto* t = assignObjects.packValue.Get()) t->SetText(std::to_string(pack.Value));
    if (auto* t = assignObjects.price.Get()) t->SetText("$" + priceText);
    GetWorld().GetLog().Info("CURRENCY_PACK_PRICE: " + priceText);
    if (auto* i = assignObjects.icon.Get()) i->SetSprite(pack.ID);
    // An empty description hides the whole root, so text left from an earlier pack cannot show.
    if (auto* root = assignObjects.descriptionRoot.Get()) root->SetActive(!pack.Description.empty());
    if (!pack.Description.empty())
        if (auto* t = assignObjects.description.Get()) t->SetText(pack.Description);
    // Any code other than the gem code gets the gold icon.
    if (auto* i = assignObjects.currencyIcon.Get())
        i->SetSprite(pack.CurrencyCode == CurrencyController::GEMCODE ? "gem_icon" : "gold_icon");
}

void ListCurrenyPackItem::OnClick() {
    // The callback owns a copy of the pack and calls a static method, so a purchase can complete
    // after the row is destroyed or set to another pack.
    auto pack = currencyPack;
    IAPController::Instance()->PurchaseProduct(pack.SKU, [pack] { Purchased(pack); });
}

void ListCurrenyPackItem::Purchased(const CurrencyController::CurrencyPack& pack) {
    engine::World& world = engine::CurrentWorld();
    const std::string value = std::to_string(pack.Value);
    world.Service<platform::attribution::Attribution>().TrackEvent(
        "af_purchase", {{"af_currency", "USD"},
                        {"af_revenue", economy::ShortestText(pack.Price)},
                        {"af_quantity", value},
                        {"af_content_type", "Redurivezid"}});
    const bool gems = pack.CurrencyCode == CurrencyController::GEMCODE;
    engine::GameObject* receipt =
        economy::Gateway().ShowDialog("PurchaseCompletedDialog", {gems ? "gem_icon" : "gold_icon", value});
    // Packs of other currencies stop here: they add nothing to the top-up value.
    if (!gems) return;
    auto afterReceipt = CountTopUp(pack.Value);
    if (!afterReceipt) return;
    // The receipt closes on any press: what follows opens once it has gone, never under it.
    auto* dialog = receipt ? receipt->GetComponent<DialogController>() : nullptr;
    // With no receipt dialog to wait for, the outcome is shown at once instead of being dropped.
    if (dialog)
        dialog->onCloseComplete = std::move(afterReceipt);
    else
        afterReceipt();
}

std::function<void()> ListCurrenyPackItem::CountTopUp(int value) {
    // Counted with the purchase itself, not when the player closes the receipt: a closed
    // application or a scene change never loses it, and no later close counts it twice.
    engine::World& world = engine::CurrentWorld();
    auto* topUp = TopUpDataController::Instance();
    // Cleared first, so a dialog from an earlier purchase is not taken for this one's; the
    // returned function sets it again if this purchase raises the VIP level.
    VIPDataController::Instance()->levelUpDialog = nullptr;
    const bool vipLevelUp = topUp->AddTopUpValue(value, false);
    // Refilled only after the new value has been added, so a VIP dialog already on screen does not
    // keep showing the old state.
    for (auto* dialog : world.FindObjectsOfType<VIPDialog>())
        if (dialog->isShowing) dialog->Set();
    // Stays empty unless this is the first top-up; the checks below use that emptiness to tell
    // whether there are rewards to show.
    std::function<void(std::function<void()>)> firstTopUp;
    if (topUp->dataOnServer.IsFirstTopUp) {
        topUp->DoFirstTopUp();
        firstTopUp = rewards::RewardDataController::Instance()->GotRewardsShownLater(
            topUp->baseData.FirstTopUp.ListReward);
    }
    if (!vipLevelUp && !firstTopUp) return nullptr;
    // Captures by value, since it runs after this method has returned.
    return [vipLevelUp, firstTopUp] {
        // After a level-up without a first top-up, this is still passed on as the callback and
        // does nothing.
        auto showFirstTopUp = [firstTopUp] {
            if (firstTopUp) firstTopUp(nullptr);
        };
        if (!vipLevelUp) {
            showFirstTopUp();
            return;
        }
        VIPDataController::Instance()->levelUpDialog = rewards::CongratulationDialog::ShowNew(
            rewards::CongratulationDialog::Type::VIPLevelUp, {}, showFirstTopUp);
    };
}

void ListCurrenyPackItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("ListCurrenyPackItem", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({260, 320});
        root.AddComponent<engine::Image>();
        auto* row = root.AddComponent<ListCurrenyPackItem>();
        row->assignObjects.icon = AddImage(root, "Icon", {160, 160}, {0, 50});
        row->assignObjects.packValue = AddText(root, "PackValue", 30, {200, 40}, {0, -50});
        row->assignObjects.currencyIcon = AddImage(root, "CurrencyIcon", {40, 40}, {-90, -50});
        engine::GameObject* desc = UiObject(root, "DescriptionRoot", {240, 40}, {0, 130});
        row->assignObjects.descriptionRoot = desc;
        row->assignObjects.description = AddText(*desc, "Description", 22, {240, 40});
        engine::GameObject* buy = AddButton(root, root, "BuyButton", "", "OnClick", {200, 60}, {0, -120});
        row->assignObjects.price = TextOf(buy);
    });
}

}  // namespace game::shop
