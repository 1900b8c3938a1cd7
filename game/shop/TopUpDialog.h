#pragma once
// The top-up dialog: the gem packs for sale through the store, the two balances, a link to the
// manual top-up web page and the way to the free gem dialog.
#include <string>

#include "engine/ui/Ui.h"
#include "game/foundation/DialogController.h"

namespace game::shop {

class TopUpDialog : public DialogController {
    VEX_COMPONENT(TopUpDialog, DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<TopUpDialog>& ops);
    struct AssignObjects {
        engine::Ref<engine::Text> currentGemValue;
        engine::Ref<engine::Text> currentGoldValue;
        engine::Ref<engine::GameObject> listPackRoot;
        std::string packItem = "ListCurrenyPackItem";
        engine::Ref<engine::GameObject> topUpUsingMobileDes;
    };

    void OnStart() override;
    // The balances follow the real ones: a purchase made here, or anywhere, shows at once.
    void OnUpdate() override { SetBalances(); }
    void SetBalances();
    void SetPacks(const std::string& currencyCode);
    void GoToManualTopUpUsingMobile();
    void FreeGemButtonOnClick();

    AssignObjects assignObjects;

    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::shop
