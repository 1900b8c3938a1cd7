#pragma once
// What the item and buff-item rows of the shop share: their labels, description and the gem check
// before a buy.
#include <string>

#include "engine/ui/Ui.h"
#include "game/economy/ItemDataController.h"

namespace game::shop {

// Gives the label the height its text needs.
void SetHeight(engine::Text* text, float height);
// Icon, name, quantity (red below one) and price of `item`; names are terms under `termPrefix`.
void ShowCommon(const economy::ItemDataController::ItemBaseData& item, int quantity, const std::string& termPrefix,
                engine::Image* icon, engine::Text* name, engine::Text* qty, engine::Text* desc, engine::Text* price);
// The item's description term with its first parameter filled in.
std::string Description(const economy::ItemDataController::ItemBaseData& item, const std::string& termPrefix);
// A buy the balance covers goes through; otherwise the shortage dialog for gems.
bool Affordable(float price);

}  // namespace game::shop
