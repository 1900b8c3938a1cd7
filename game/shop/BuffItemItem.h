/*
 * Component for one buff item row, holding the item shown and references to the row's icon, texts
 * and buttons. RegisterTemplate fills the references, Set loads an item into them, and clicks
 * arrive through the operations registered by name.
 */
#pragma once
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

class BuffItemItem : public engine::Component {
    VEX_COMPONENT(BuffItemItem, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<BuffItemItem>& ops) {
        // These names must equal the strings RegisterTemplate gives to AddButton, since they link
        // a button to its method.
        ops.Add("BuyButtonOnClick", &BuffItemItem::BuyButtonOnClick);
        ops.Add("UseButtonOnClick", &BuffItemItem::UseButtonOnClick);
        ops.Add("UnUseButtonOnClick", &BuffItemItem::UnUseButtonOnClick);
    }

    void Set(const std::string& itemID);
    void SetButtons();
    void BuyButtonOnClick();
    void UseButtonOnClick();
    void UnUseButtonOnClick();

    engine::Ref<engine::Image> itemIcon;
    engine::Ref<engine::Text> txtValue;
    engine::Ref<engine::Text> txtQuantity;
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Text> txtDescription;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::GameObject> btnUse;
    engine::Ref<engine::GameObject> btnUsing;
    engine::Ref<engine::GameObject> btnBuy;
    // Null before the first Set and after a lookup that found nothing.
    std::shared_ptr<economy::ItemDataController::BuffItemData> itemData;
    std::string itemID;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
