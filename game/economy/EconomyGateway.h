#pragma once
// What the economy controllers need of their neighbours, behind one small per-world service
// (`World::Service<EconomyGateway>()`). Backend calls go to the game's gateway (`PlayFabManager`:
// the login-time caches, the ordered player-data writes, the currency requests) and the clock to
// `StatsDataController`; dialogs open through the dialog framework and sounds through
// `AudioController`. Neighbours not built yet (achievements, the main menu, the character) are
// hooks that the game installs when they exist.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/backend/ServerTime.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "platform/backend/BackendTypes.h"

namespace game::economy {

using Action = std::function<void()>;
using TextAction = std::function<void(const std::string&)>;
using ServerDateTime = game::ServerDateTime;

class EconomyGateway {
public:
    explicit EconomyGateway(engine::World& world) : world(world) {}

    // Title data and player data from the caches filled at login; a missing key fails with
    // "NoData", during the call.
    void GetTitleData(const std::string& key, TextAction onComplete, TextAction onFail);
    void GetPlayerData(const std::string& key, TextAction onComplete, TextAction onFail);
    // The gateway orders writes of one key and merges waiting ones into the latest, so an older
    // whole record never lands after a newer one.
    void SetPlayerData(const std::string& key, const std::string& json, Action onComplete, OnFail onFail);
    void AddCurrency(const std::string& code, int amount, Action onComplete, OnFail onFail);
    void SubtractCurrency(const std::string& code, int amount, Action onComplete, OnFail onFail);
    // The currency changes and record writes asked for between the two go as one request that
    // lands whole or not at all (a purchase's charge with its item).
    void BeginOneWrite();
    void EndOneWrite();
    void GetCurrentInventory(std::function<void(const platform::backend::Inventory&)> onComplete, OnFail onFail);
    // Fetches the backend clock into the career statistics' `serverTime`, then calls back; a
    // failure runs onFail only.
    void GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete, OnFail onFail = nullptr);
    // The backend clock: the last read advanced by the real time since it.
    std::optional<ServerDateTime> ServerTime();

    // Neighbours still to come; unset hooks do nothing.
    std::function<void(const std::string& achievement, int amount)> increaseAchievement;
    std::function<void()> refreshMenuCurrency;
    std::function<void()> rebuildCharacter;  // the character's match record, from the beginning

    // Opens a dialog by name through the dialog framework; null when there is no such dialog.
    engine::GameObject* ShowDialog(const std::string& name, const std::vector<std::string>& params = {});
    void IncreaseAchievement(const std::string& achievement, int amount);
    void RefreshMenuCurrency();
    void RebuildCharacter();
    void PlaySound(const std::string& clip);

private:
    engine::World& world;
};

inline EconomyGateway& Gateway() { return engine::CurrentWorld().Service<EconomyGateway>(); }

}  // namespace game::economy
