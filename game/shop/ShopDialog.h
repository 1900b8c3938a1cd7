#pragma once
// The in-game shop: three panels, one visible at a time: buff items for gems, gold packs for
// gems, and the gem panel (the "rezezuvadi" panel), whose content comes with the template. The
// first parameter chooses the panel it opens on.
#include <functional>

#include "game/foundation/DialogController.h"

namespace game::shop {

class ShopDialog : public DialogController {
    VEX_COMPONENT(ShopDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<ShopDialog>& ops);

    struct AssignObjects {
        struct Objects {
            engine::Ref<engine::GameObject> panel;
            engine::Ref<engine::GameObject> listGridRoot;
            std::string item;  // the row template
        };
        Objects buffItems;
        Objects gold;
        Objects rezezuvadi;
    };

    void OnShowDialog() override;
    void OnOpenComplete() override;
    void ShowBuffItemsPanel();
    void ShowGoldPanel();
    void ShowRezezuvadiPanel();
    void ShowPanel(engine::GameObject* panel);
    void ShowGoButton(bool isShow, std::function<void()> onClickGoButton);
    void GoButtonOnClick();

    AssignObjects assignObjects;
    engine::Ref<engine::GameObject> goButton;
    std::function<void()> onClickGoButton;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
