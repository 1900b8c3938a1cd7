#include "game/economy/EconomyDialogs.h"

#include <charconv>
#include <cmath>

#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"

namespace game::economy {

void EconomyDialog::CloseImmediately() { GetGameObject().SetActive(false); }

void NotEnoughCurrencyDialog::OnStart() {
    currencyCode = parameters.empty() ? "" : parameters[0];
    const char* icon = currencyCode == CurrencyController::GOLDCODE ? "gold_icon" : "gem_icon";
    currencyIcon = icon;
    currencyIconInButton = icon;
}

void NotEnoughCurrencyDialog::BuyButtonOnClick() {
    CloseImmediately();
    // Each shortage opens the shop on the packs that make up for it.
    if (currencyCode == CurrencyController::GEMCODE)
        Gateway().ShowDialog("ShopDialog", {"Items"});
    else if (currencyCode == CurrencyController::GOLDCODE)
        Gateway().ShowDialog("ShopDialog", {"Gold"});
    else
        Gateway().ShowDialog("ShopDialog");
}

std::string ShortestText(float value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f)
        return std::to_string((long long)value);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void PurchaseCompletedDialog::OnStart() {
    Gateway().PlaySound("snd_getReward");
    if (parameters.size() >= 2) {
        float value = 0;
        const std::string& text = parameters[1];
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        if (r.ec != std::errc()) engine::CurrentWorld().GetLog().Warning("PurchaseCompletedDialog: bad value " + text);
        Set(parameters[0], value);
    }
}

void PurchaseCompletedDialog::Set(const std::string& iconPath, float rewardValue) {
    // A sprite key from the closed catalogue of resources, never a file path.
    img_rewardIcon = iconPath;
    txt_rewardValue = ShortestText(rewardValue);
}

void BuyEnergyDialog::OnShowDialog() { Set(); }

void BuyEnergyDialog::Set() {
    auto* energy = EnergyDataController::Instance();
    remainingEnergies = std::max(0, energy->baseData.MaxEnergies - energy->dataOnServer.CurrentEnegies);
    priceRequire = remainingEnergies * energy->baseData.PricePerEngery;
    txtEnergiesNeedToBuy = std::to_string(remainingEnergies);
    txtPrice = std::to_string(priceRequire);
}

void BuyEnergyDialog::BuyButtonOnClick() {
    // Priced at the click: a recharge since the dialog opened is not paid for again.
    Set();
    auto* currency = CurrencyController::Instance();
    if (currency->Gem() < priceRequire) {
        Gateway().ShowDialog("NotEnoughCurrencyDialog", {CurrencyController::GEMCODE});
    } else if (remainingEnergies > 0) {
        Gateway().PlaySound("snd_buy");
        const int amount = remainingEnergies;
        // The energy follows the backend's acceptance of the gems.
        currency->SetGem(currency->Gem() - priceRequire, [amount] {
            EnergyDataController::Instance()->UpdateEnergy(amount, true);
        });
    }
    CloseImmediately();
}

}  // namespace game::economy
