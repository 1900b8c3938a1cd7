#pragma once
// The purchase receipt: the reward's icon and amount.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/DialogController.h"

namespace game::economy {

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

}  // namespace game::economy
