/*
 * Offers to fill the player's energy up to its maximum for gems. Set works out the missing amount
 * and its price when the dialog shows and again on each click, so the charge matches the count at
 * that moment.
 */
#pragma once
// The energy refill offer: how many energies and their price.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/DialogController.h"

namespace game::economy {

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

}  // namespace game::economy
