/*
 * Declares a dialog that fills its list of match items when it starts, using the row template
 * named in pf_item.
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

class ItemsDialog_1 : public DialogController {
    VEX_COMPONENT(ItemsDialog_1, DialogController)
public:
    void OnStart() override { SetListItem(); }
    void SetListItem();

    engine::Ref<engine::GameObject> listItemRoot;
    // The template's root must carry an ItemItem, or SetListItem leaves the row unfilled.
    std::string pf_item = "ItemItem";

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
