#pragma once
// The currency shortage: names the missing currency and opens the shop on its packs.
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

}  // namespace game::economy
