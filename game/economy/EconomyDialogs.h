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

// "NotEnoughCurrencyDialog", "PurchaseCompletedDialog", "BuyEnergyDialog" and the currency
// icons they show.
void RegisterEconomyDialogTemplates(engine::Resources& resources);

// The shortest text of a float: a whole number without decimals.
std::string ShortestText(float value);

}  // namespace game::economy
