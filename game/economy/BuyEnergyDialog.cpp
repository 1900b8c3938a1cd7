#include "game/economy/BuyEnergyDialog.h"

#include <algorithm>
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

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

}  // namespace

void BuyEnergyDialog::OnShowDialog() { Set(); }

void BuyEnergyDialog::Set() {
    auto* energy = EnergyDataController::Instance();
    remainingEnergies = std::max(0, energy->baseData.MaxEnergies - energy->dataOnServer.CurrentEnegies);
    priceRequire = remainingEnergies * energy->baseData.PricePerEngery;
    SetText(txtEnergiesNeedToBuy, std::to_string(remainingEnergies));
    SetText(txtPrice, std::to_string(priceRequire));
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
        // The gems and the energy record go as one request, so both land or neither; the
        // energy joins the local record once the backend has them.
        auto* energy = EnergyDataController::Instance();
        EnergyDataController::DataOnServer refilled = energy->dataOnServer;
        refilled.CurrentEnegies =
            int(std::min<long long>((long long)refilled.CurrentEnegies + amount, energy->baseData.MaxEnergies));
        auto& gw = Gateway();
        gw.BeginOneWrite();
        currency->SetGem(currency->Gem() - priceRequire);
        gw.SetPlayerData(
            EnergyDataController::KEYDATAONSERVER, EnergyDataController::ToJson(refilled),
            [amount] { EnergyDataController::Instance()->UpdateEnergy(amount, true); }, nullptr);
        gw.EndOneWrite();
    }
    CloseImmediately();
}

}  // namespace game::economy
