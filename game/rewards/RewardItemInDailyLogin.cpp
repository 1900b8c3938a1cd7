/*
 * Shows a check-in day as an ordinary reward row with a day number and a claimed tick added.
 */
#include "game/rewards/RewardItemInDailyLogin.h"

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Extension.h"

namespace game::rewards {

namespace {

void SetTextOf(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}

}  // namespace

void RewardItemInDailyLogin::Set(const RewardDataController::RewardData& data, int day, bool isClaimed,
                                 bool /*isCanClaim*/) {
    RewardItem::Set(data, true, true);
    SetTextOf(txtDay.Get(), std::to_string(day));
    // Must follow the base Set, which switches the background on; a claimed day ends with the
    // background off and the tick on.
    if (auto* b = bg.Get()) b->SetActive(!isClaimed);
    if (auto* t = tickIcon.Get()) t->SetActive(isClaimed);
}

}  // namespace game::rewards
