/*
 * Builds a dialog whose list holds one ItemItem row per match item it lets through. The template
 * creates the frame and the list object and stores the latter in listItemRoot; SetListItem then
 * fills it from the item controller's list, and each row handles its own display and buying.
 */
#include "game/shop/ItemsDialog_1.h"

#include <cmath>

#include "engine/Engine.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/GameContrants.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ShopUi.h"

namespace game::shop {

using economy::CurrencyController;
using economy::ItemDataController;

void ItemsDialog_1::SetListItem() {
    engine::GameObject* root = listItemRoot.Get();
    if (!root) return;
    // Old rows go first, so a second call rebuilds the list instead of appending duplicates.
    Extension::ClearAllChilds(root);
    for (const auto& item : *ItemDataController::Instance()->listItem) {
        // The match is case-sensitive and finds the word anywhere in the ID.
        if (item->ID.find("Energy") != std::string::npos) continue;
        engine::GameObject* row = Extension::AddChild(root, pf_item);
        if (auto* r = row ? row->GetComponent<ItemItem>() : nullptr) r->Set(item->ID);
    }
}

void ItemsDialog_1::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("ItemsDialog_1", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::TopToCenter);
        auto* dialog = root.AddComponent<ItemsDialog_1>();
        engine::GameObject* main = AddDialogFrame(root, {700, 800});
        engine::GameObject* list = UiObject(*main, "ListItem", {640, 660}, {0, -40});
        list->AddComponent<engine::VerticalLayoutGroup>();
        dialog->listItemRoot = list;
        AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {310, 360});
    });
}

}  // namespace game::shop
