/*
 * Keeps the gem and gold balances in memory in step with the backend. SetCurrency turns a wanted
 * balance into a difference, sends that, stores the new balance without waiting and takes the
 * difference back if the backend refuses. GetAndSetData replaces both balances from the inventory
 * and then loads the currency packs, so it should finish before balances are changed.
 */
#include "game/economy/CurrencyController.h"

#include "game/backend/RecordLoading.h"

namespace game::economy {

void CurrencyController::Gem(int value) { SetGem(value); }
void CurrencyController::Gold(int value) { SetGold(value); }

void CurrencyController::SetGem(int gemValue, Action onComplete, OnFail onFail) {
    SetCurrency(GEMCODE, gemValue, std::move(onComplete), std::move(onFail));
}

void CurrencyController::SetGold(int goldValue, Action onComplete, OnFail onFail) {
    SetCurrency(GOLDCODE, goldValue, std::move(onComplete), std::move(onFail));
}

void CurrencyController::SetCurrency(const std::string& currencyCode, int newValue, Action onComplete, OnFail onFail) {
    const bool gem = currencyCode == GEMCODE;
    const bool gold = currencyCode == GOLDCODE;
    // An unknown code counts as an old balance of 0: the whole new value is sent, but neither
    // field changes.
    const int old = gem ? _gem : gold ? _gold : 0;
    // With 120 stored and 90 wanted this is -30, and SubtractCurrency gets 30; the backend is
    // given positive amounts in both directions.
    const long long diff = (long long)newValue - old;
    auto& gw = Gateway();
    // A refused change is undone here, so the balance shown is the one the backend keeps.
    auto undo = [code = currencyCode, diff, onFail](const std::string& reason) {
        // Takes back the difference instead of restoring the old balance, so later changes
        // survive: 100 set to 70 and then to 90 becomes 120 when the first change is refused.
        if (auto* me = CurrencyController::Instance()) {
            if (code == GEMCODE) me->_gem -= int(diff);
            if (code == GOLDCODE) me->_gold -= int(diff);
            Gateway().RefreshMenuCurrency();
        }
        Fail(onFail, reason);
    };
    if (diff > 0) {
        gw.AddCurrency(currencyCode, int(diff),
                       [gold, gem, onComplete] {
                           // Achievements count confirmed additions, one step each whatever the
                           // amount.
                           auto& g = Gateway();
                           if (gold) g.IncreaseAchievement("Achievement_EarnGold", 1);
                           if (gem) g.IncreaseAchievement("Achievement_EarnGem", 1);
                           if (onComplete) onComplete();
                       },
                       undo);
    } else if (diff < 0) {
        gw.SubtractCurrency(currencyCode, int(-diff), onComplete, undo);
    } else if (onComplete) {
        // Nothing to send, yet callers wait for the answer: the change is complete.
        onComplete();
    }
    // Stored before a later answer arrives, so the next change takes its difference from this
    // balance.
    if (gem) _gem = newValue;
    if (gold) _gold = newValue;
    gw.RefreshMenuCurrency();
}

void CurrencyController::ApplyBackendChange(const std::string& code, int amount) {
    if (code == GEMCODE) _gem += amount;
    else if (code == GOLDCODE) _gold += amount;
    else return;
    Gateway().RefreshMenuCurrency();
}

int CurrencyController::GetCurrencyByCode(const std::string& code) const {
    if (code == GEMCODE) return _gem;
    if (code == GOLDCODE) return _gold;
    return 0;
}

// Adds to the balance, and a negative amount lowers it. There are no callbacks, and an unknown
// code is ignored.
void CurrencyController::UpdateCurrencyByCode(const std::string& code, int amount) {
    if (code == GEMCODE)
        Gem(_gem + amount);
    else if (code == GOLDCODE)
        Gold(_gold + amount);
}

void CurrencyController::GetAndSetData(Action onComplete, OnFail onFail) {
    // A Ref lets a late answer find the controller gone; it then stops without calling either
    // callback.
    engine::Ref<CurrencyController> self(this);
    Gateway().GetCurrentInventory(
        [self, onComplete, onFail](const platform::backend::Inventory& inv) {
            CurrencyController* me = self.Get();
            if (!me) return;
            auto read = [&](const char* code) {
                auto it = inv.virtualCurrency.find(code);
                if (it != inv.virtualCurrency.end()) return it->second;
                // The title must define both currencies; without one the balance reads 0.
                engine::CurrentWorld().GetLog().Warning(std::string("PlayFab: inventory has no currency ") + code);
                return 0;
            };
            me->_gem = read(GEMCODE);
            me->_gold = read(GOLDCODE);
            // onComplete is handed on, so success is reported after the packs have loaded too.
            me->GetCurrencyPacksBaseDataOnServer(onComplete, onFail);
        },
        [onFail](const std::string& reason) { Fail(onFail, "the balances could not be read: " + reason); });
}

void CurrencyController::GetCurrencyPacksBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &CurrencyController::currencyPacks,
                   {"CurrencyController", KEYCURRENCYPACKSBASEDATAONSERVER, TableNeed::Required, false},
                   std::move(onComplete), std::move(onFail));
}

}  // namespace game::economy
