#pragma once
// The economy's small dialogs on the dialog framework: the currency shortage, the purchase
// receipt and the energy refill. Each is opened by name (`DialogController::Show`) with text
// parameters; their templates are registered by `RegisterEconomyDialogTemplates`.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/DialogController.h"

namespace game::economy {

class NotEnoughCurrencyDialog : public game::DialogController {
    VEX_COMPONENT(NotEnoughCurrencyDialog, game::DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<NotEnoughCurrencyDialog>& ops) {
        ops.Add("BuyButtonOnClick", &NotEnoughCurrencyDialog::BuyButtonOnClick);
    }
    void OnStart() override;
    // A reused dialog is set up again for each shortage, not only the first.
    void OnShowDialog() override;
    void BuyButtonOnClick();

    engine::Ref<engine::Image> currencyIcon;
    engine::Ref<engine::Image> currencyIconInButton;
    std::string currencyCode;

private:
    void Apply();
};

class PurchaseCompletedDialog : public game::DialogController {
    VEX_COMPONENT(PurchaseCompletedDialog, game::DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<PurchaseCompletedDialog>&) {}
    void OnShowDialog() override;
    // Once open, a press of the primary pointer closes the receipt.
    void OnUpdate() override;
    void Set(const std::string& iconPath, float rewardValue);

    engine::Ref<engine::Image> img_rewardIcon;
    engine::Ref<engine::Text> txt_rewardValue;
};

class BuyEnergyDialog : public game::DialogController {
    VEX_COMPONENT(BuyEnergyDialog, game::DialogController)
public:
    static void RegisterOps(engine::OpRegistrar<BuyEnergyDialog>& ops) {
        ops.Add("BuyButtonOnClick", &BuyEnergyDialog::BuyButtonOnClick);
    }
    void OnShowDialog() override;
    void Set();
    void BuyButtonOnClick();

    engine::Ref<engine::Text> txtEnergiesNeedToBuy;
    engine::Ref<engine::Text> txtPrice;
    int priceRequire = 0;
    int remainingEnergies = 0;
};

// "NotEnoughCurrencyDialog", "PurchaseCompletedDialog", "BuyEnergyDialog" and the currency
// icons they show.
void RegisterEconomyDialogTemplates(engine::Resources& resources);

// The shortest text of a float: a whole number without decimals.
std::string ShortestText(float value);

}  // namespace game::economy
