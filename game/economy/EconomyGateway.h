#pragma once
// What the economy controllers need of the backend gateway, the dialogs and their neighbours,
// kept behind one small per-world service (`World::Service<EconomyGateway>()`). It talks to the
// world's BackendClient directly; once the game's gateway and dialog framework are in, these
// calls forward to them and nothing above this file changes.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/foundation/Record.h"
#include "platform/backend/BackendTypes.h"

namespace game::economy {

using Action = std::function<void()>;
using TextAction = std::function<void(const std::string&)>;
using ServerDateTime = std::chrono::system_clock::time_point;

class EconomyGateway {
public:
    explicit EconomyGateway(engine::World& world) : world(world) {}

    // Cached title data; a missing key fails with "NoData".
    void GetTitleData(const std::string& key, TextAction onComplete, TextAction onFail);
    // Player data of the signed-in player; a missing key fails with "NoData".
    void GetPlayerData(const std::string& key, TextAction onComplete, TextAction onFail);
    // At most one write per key is in flight; later writes of the same key wait and coalesce to
    // the newest value, so an older whole record never lands after a newer one. Every caller's
    // callbacks run with the outcome of the write that carried its value.
    void SetPlayerData(const std::string& key, const std::string& json, Action onComplete, Action onFail);
    void AddCurrency(const std::string& code, int amount, Action onComplete, Action onFail);
    void SubtractCurrency(const std::string& code, int amount, Action onComplete, Action onFail);
    void GetCurrentInventory(std::function<void(const platform::backend::Inventory&)> onComplete, Action onFail);
    // Fetches the backend clock into `serverTime`, then calls back; a failure runs onFail only.
    void GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete, Action onFail = nullptr);

    std::optional<ServerDateTime> serverTime;  // never advanced between reads

    // Neighbours. Defaults log what would happen; the game (and tests) replace them.
    std::function<void(const std::string& name, const std::vector<std::string>& params)> showDialog;
    std::function<void(const std::string& achievement, int amount)> increaseAchievement;
    std::function<void()> refreshMenuCurrency;
    std::function<void()> rebuildCharacter;  // the character's match record, from the beginning
    std::function<void(const std::string& clip)> playSound;

    void ShowDialog(const std::string& name, const std::vector<std::string>& params = {});
    void IncreaseAchievement(const std::string& achievement, int amount);
    void RefreshMenuCurrency();
    void RebuildCharacter();
    void PlaySound(const std::string& clip);

private:
    struct PendingWrite {
        std::string json;
        std::vector<Action> onComplete, onFail;
    };
    struct KeyWrites {
        bool inFlight = false;
        std::optional<PendingWrite> next;
    };
    void SendWrite(const std::string& key, PendingWrite w);
    void ChangeCurrency(bool add, const std::string& code, int amount, Action onComplete, Action onFail);
    bool SignedIn(const char* what);

    engine::World& world;
    std::map<std::string, KeyWrites> writes;
};

// A stored record from its JSON text; throws std::runtime_error with the reason when it does not read.
template <class T>
T ReadRecord(const std::string& text) {
    std::string error;
    auto json = game::ParseJson(text, &error);
    if (!json) throw std::runtime_error(error);
    auto value = game::FromJson<T>(*json, &error);
    if (!value) throw std::runtime_error(error);
    return std::move(*value);
}

inline EconomyGateway& Gateway() { return engine::CurrentWorld().Service<EconomyGateway>(); }

}  // namespace game::economy
