/*
 * Shared steps for shop rows that show an item and check its price against the gem balance.
 * ShowCommon leaves the description label alone; a row gets that text from Description and sizes
 * the label through SetHeight.
 */
#include "game/shop/ItemRowParts.h"

#include <cmath>

#include "engine/Engine.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/GameContrants.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;
using economy::ItemDataController;

void SetHeight(engine::Text* text, float height) {
    if (!text) return;
    auto& rect = engine::RectOf(text->GetGameObject());
    rect.SetSize({rect.Size().x, height});
}

void ShowCommon(const ItemDataController::ItemBaseData& item, int quantity, const std::string& termPrefix,
                engine::Image* icon, engine::Text* name, engine::Text* qty, engine::Text* desc, engine::Text* price) {
    // For the ID "Bomb" and the prefix "Items/", the sprite is "Bomb_Icon" and the name term
    // "Items/Bomb_Name".
    if (icon) icon->SetSprite(item.ID + "_Icon");
    if (name) name->SetText(Term(termPrefix + item.ID + "_Name"));
    if (qty) {
        qty->SetText(std::to_string(quantity));
        qty->SetColor(quantity < 1 ? GameContrants::Colors::Red : GameContrants::Colors::Green);
    }
    if (price) price->SetText(economy::ShortestText(item.Price));
    (void)desc;
}

std::string Description(const ItemDataController::ItemBaseData& item, const std::string& termPrefix) {
    std::string text = Term(termPrefix + item.ID + "_Des");
    // Without parameters, a placeholder in the term stays as it is; the check also keeps
    // FirstParameter from being called on a missing or empty list.
    if (item.Parameters && !item.Parameters->empty())
        text = ReplaceAll(text, "<parameter[0]>", economy::ShortestText(item.FirstParameter()));
    return text;
}

// A price of 4.2 needs 5 gems, so a balance of 4 opens the dialog and returns false. Nothing is
// charged here.
bool Affordable(float price) {
    // Whole gems, as the item controller charges them.
    if (std::ceil(double(price)) <= double(CurrencyController::Instance()->Gem())) return true;
    economy::Gateway().ShowDialog("NotEnoughCurrencyDialog", {CurrencyController::GEMCODE});
    return false;
}

}  // namespace game::shop
