#pragma once
// The item shop rows: a match item (`ItemItem`) and a buff item (`BuffItemItem`), each showing
// the live entry of the item controller and buying it with gems; and `ItemsDialog_1`, a dialog
// listing the match items without the power-up energy ones.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/DialogController.h"

namespace game::shop {

class ItemItem : public engine::Component {
    VEX_COMPONENT(ItemItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<ItemItem>& ops) { ops.Add("BuyButtonOnClick", &ItemItem::BuyButtonOnClick); }

    void Set(const std::string& itemID);
    void BuyButtonOnClick();

    engine::Ref<engine::Image> itemIcon;
    engine::Ref<engine::Text> txtQuantity;
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Text> txtDescription;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::GameObject> btnBuy;
    std::shared_ptr<economy::ItemDataController::ItemData> itemData;
    std::string itemID;

    static void RegisterTemplate(engine::Resources& resources);
};

// Characters of UTF-8 text.
size_t CharacterCount(const std::string& text);

}  // namespace game::shop
