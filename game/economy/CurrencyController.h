#pragma once
// The gem and gold balances. Read from the backend inventory at login, then kept here: every
// change stores the new balance at once and sends the difference to the backend.
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game::economy {

class CurrencyController : public Singleton<CurrencyController> {
    VEX_COMPONENT(CurrencyController, Singleton<CurrencyController>)
public:
    static void RegisterOps(engine::OpRegistrar<CurrencyController>&) {}

    static constexpr const char* GEMCODE = "GE";
    static constexpr const char* GOLDCODE = "GO";
    static constexpr const char* KEYCURRENCYPACKSBASEDATAONSERVER = "CurrencyPacks";

    struct CurrencyPack {
        std::string ID;
        std::string SKU;
        std::string CurrencyCode;
        std::string DisplayName;
        std::string Description;
        float Price = 0;
        int Value = 0;
        VEX_RECORD(CurrencyPack, VEX_FIELD(ID), VEX_FIELD(SKU), VEX_FIELD(CurrencyCode), VEX_FIELD(DisplayName),
                   VEX_FIELD(Description), VEX_FIELD(Price), VEX_FIELD(Value))
    };
    struct CurrencyPacks {
        std::vector<CurrencyPack> listCurrencyPack;
        VEX_RECORD(CurrencyPacks, VEX_FIELD(listCurrencyPack))
    };

    // The properties: change a balance without callbacks.
    int Gem() const { return _gem; }
    int Gold() const { return _gold; }
    void Gem(int value);
    void Gold(int value);

    void SetGem(int gemValue, Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetGold(int goldValue, Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetCurrency(const std::string& currencyCode, int newValue, Action onComplete = nullptr,
                     OnFail onFail = nullptr);
    // A change the backend has already made itself (a redeemed store purchase): stored here
    // without sending anything.
    void ApplyBackendChange(const std::string& code, int amount);
    int GetCurrencyByCode(const std::string& code) const;
    void UpdateCurrencyByCode(const std::string& code, int amount);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetCurrencyPacksBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);

    CurrencyPacks currencyPacks;

private:
    int _gem = 0;
    int _gold = 0;
};

}  // namespace game::economy
