/*
 * Shows the icon of the currency that ran short and leads the player to the shop. Apply takes the
 * currency code from the first dialog parameter, both at start and on each showing, and the buy
 * button later picks the shop section by that kept code.
 */
#include "game/economy/NotEnoughCurrencyDialog.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"
#include "platform/i18n/Localization.h"

namespace game::economy {

namespace {

constexpr const char* kGemIcon = "gem_icon";
constexpr const char* kGoldIcon = "gold_icon";

void SetSprite(const engine::Ref<engine::Image>& image, const std::string& name) {
    // An image that is not assigned is skipped.
    if (auto* i = image.Get()) i->SetSprite(name);
}

}  // namespace

void NotEnoughCurrencyDialog::OnStart() { Apply(); }

void NotEnoughCurrencyDialog::OnShowDialog() { Apply(); }

void NotEnoughCurrencyDialog::Apply() {
    currencyCode = parameters.empty() ? "" : parameters[0];
    // Any code other than GOLDCODE, including a missing one, shows the gem icon.
    const char* icon = currencyCode == CurrencyController::GOLDCODE ? kGoldIcon : kGemIcon;
    SetSprite(currencyIcon, icon);
    SetSprite(currencyIconInButton, icon);
}

void NotEnoughCurrencyDialog::BuyButtonOnClick() {
    // Copied before closing, so that nothing of the dialog has to be read once it is closed.
    const std::string code = currencyCode;
    CloseImmediately();
    // Each shortage opens the shop on the packs that make up for it.
    if (code == CurrencyController::GEMCODE)
        Gateway().ShowDialog("ShopDialog", {"Items"});
    else if (code == CurrencyController::GOLDCODE)
        Gateway().ShowDialog("ShopDialog", {"Gold"});
    else
        Gateway().ShowDialog("ShopDialog");
}

}  // namespace game::economy
