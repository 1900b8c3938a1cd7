#pragma once
// The economy's small dialogs: the currency shortage, the purchase receipt and the energy refill.
// They are shown by name with text parameters; `OnStart` reads them.
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"

namespace game::economy {

// What the dialogs of this folder share until they sit on the game's dialog framework.
class EconomyDialog : public engine::Component {
    VEX_COMPONENT(EconomyDialog, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<EconomyDialog>&) {}
    std::vector<std::string> parameters;
    // Closes at once, without the closing animation.
    void CloseImmediately();
};

class NotEnoughCurrencyDialog : public EconomyDialog {
    VEX_COMPONENT(NotEnoughCurrencyDialog, EconomyDialog)
public:
    static void RegisterOps(engine::OpRegistrar<NotEnoughCurrencyDialog>& ops) {
        ops.Add("BuyButtonOnClick", &NotEnoughCurrencyDialog::BuyButtonOnClick);
    }
    void OnStart();
    void BuyButtonOnClick();

    std::string currencyIcon;          // sprite name
    std::string currencyIconInButton;  // sprite name
    std::string currencyCode;
};

class PurchaseCompletedDialog : public EconomyDialog {
    VEX_COMPONENT(PurchaseCompletedDialog, EconomyDialog)
public:
    static void RegisterOps(engine::OpRegistrar<PurchaseCompletedDialog>&) {}
    void OnStart();
    void Set(const std::string& iconPath, float rewardValue);

    std::string img_rewardIcon;   // sprite name
    std::string txt_rewardValue;  // shown text
};

class BuyEnergyDialog : public EconomyDialog {
    VEX_COMPONENT(BuyEnergyDialog, EconomyDialog)
public:
    static void RegisterOps(engine::OpRegistrar<BuyEnergyDialog>& ops) {
        ops.Add("BuyButtonOnClick", &BuyEnergyDialog::BuyButtonOnClick);
    }
    void OnShowDialog();
    void Set();
    void BuyButtonOnClick();

    std::string txtEnergiesNeedToBuy;
    std::string txtPrice;
    int priceRequire = 0;
    int remainingEnergies = 0;
};

// The shortest text of a float: a whole number without decimals.
std::string ShortestText(float value);

}  // namespace game::economy
