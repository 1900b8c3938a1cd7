/*
 * Shows one gold pack in the shop and sells it for gems. Set keeps a copy of the pack and fills
 * the labels; a click on the buy button later works from that copy, so Set has to come first.
 * RegisterTemplate builds the row and ties the button to its handler by name.
 */
#include "game/shop/GoldPackItem.h"

#include <cmath>
#include <climits>

#include "engine/Engine.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/foundation/AudioController.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;

void GoldPackItem::Set(const CurrencyController::CurrencyPack& pack) {
    goldPack = pack;
    if (auto* i = assignObjects.goldPackIcon.Get()) i->SetSprite(pack.ID);
    if (auto* t = assignObjects.packName.Get()) t->SetText(pack.DisplayName);
    if (auto* t = assignObjects.goldValue.Get()) t->SetText(std::to_string(pack.Value));
    if (auto* t = assignObjects.price.Get()) t->SetText(economy::ShortestText(pack.Price));
}

int GoldPackItem::PriceInGems(const CurrencyController::CurrencyPack& pack) {
    if (!std::isfinite(pack.Price) || pack.Price <= 0) return 0;
    if (pack.Price >= float(INT_MAX)) return INT_MAX;
    return int(std::ceil(pack.Price));
}

void GoldPackItem::OnBuyClick() {
    auto* currency = CurrencyController::Instance();
    const int price = PriceInGems(goldPack);
    if (float(price) > float(currency->Gem())) {
        economy::Gateway().ShowDialog("NotEnoughCurrencyDialog", {CurrencyController::GEMCODE});
        return;
    }
    AudioController::Instance()->PlaySound("snd_buy");
    // The price and the gold go as one request: both land or neither (a refusal puts both
    // balances back here).
    const int value = goldPack.Value;
    // Both setters must stay between Begin and End. The refusal above returns before Begin, so it
    // leaves no write open.
    economy::Gateway().BeginOneWrite();
    currency->SetGem(currency->Gem() - price);
    currency->SetGold(currency->Gold() + value);
    economy::Gateway().EndOneWrite();
}

void GoldPackItem::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("GoldPackItem", [](engine::GameObject& root) {
        engine::RectOf(root).SetSize({260, 320});
        root.AddComponent<engine::Image>();
        auto* row = root.AddComponent<GoldPackItem>();
        row->assignObjects.goldPackIcon = AddImage(root, "Icon", {160, 160}, {0, 50});
        row->assignObjects.packName = AddText(root, "PackName", 26, {240, 40}, {0, 130});
        row->assignObjects.goldValue = AddText(root, "GoldValue", 30, {200, 40}, {0, -50});
        engine::GameObject* buy = AddButton(root, root, "BuyButton", "", "OnBuyClick", {200, 60}, {0, -120});
        // The button is created with an empty label, which Set fills with the price.
        row->assignObjects.price = TextOf(buy);
    });
}

}  // namespace game::shop
