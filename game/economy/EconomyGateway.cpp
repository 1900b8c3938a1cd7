/*
 * Passes the economy's requests on to the backend manager, the server clock, the dialogs and the
 * audio. Calls to those services first make this gateway's world the current one, because code
 * below them may look up its objects through the current world. The scope ends when the method
 * returns, so a callback that runs later is not covered by it. The three hook methods just call
 * what the game has installed.
 */
#include "game/economy/EconomyGateway.h"

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"

namespace game::economy {

namespace bk = platform::backend;

void EconomyGateway::GetTitleData(const std::string& key, TextAction onComplete, TextAction onFail) {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->GetTitleData(key, std::move(onComplete), std::move(onFail));
}

void EconomyGateway::GetPlayerData(const std::string& key, TextAction onComplete, TextAction onFail) {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->GetPlayerData(key, std::move(onComplete), std::move(onFail));
}

void EconomyGateway::SetPlayerData(const std::string& key, const std::string& json, Action onComplete, OnFail onFail) {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->SetPlayerData(key, json, std::move(onComplete), std::move(onFail));
}

// Pair each call with EndOneWrite. BuyEnergyDialog puts its gem charge and its energy record
// between the two.
void EconomyGateway::BeginOneWrite() {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->BeginOneWrite();
}

void EconomyGateway::EndOneWrite() {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->EndOneWrite();
}

void EconomyGateway::AddCurrency(const std::string& code, int amount, Action onComplete, OnFail onFail) {
    engine::World::Scope scope(world);
    // The economy's callbacks take no arguments, so the wrapper drops the backend's result. It
    // tests onComplete because calling an empty std::function throws, while onFail is handed on as
    // it is.
    PlayFabManager::Instance()->AddCurrency(
        code, amount,
        [onComplete](const bk::CurrencyResult&) {
            if (onComplete) onComplete();
        },
        std::move(onFail));
}

void EconomyGateway::SubtractCurrency(const std::string& code, int amount, Action onComplete, OnFail onFail) {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->SubtractCurrency(
        code, amount,
        [onComplete](const bk::CurrencyResult&) {
            // The same guard as in AddCurrency: SetGem without callbacks passes an empty
            // onComplete down to here.
            if (onComplete) onComplete();
        },
        std::move(onFail));
}

void EconomyGateway::GetCurrentInventory(std::function<void(const bk::Inventory&)> onComplete, OnFail onFail) {
    engine::World::Scope scope(world);
    PlayFabManager::Instance()->GetCurrentInventory(std::move(onComplete), std::move(onFail));
}

void EconomyGateway::GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete, OnFail onFail) {
    engine::World::Scope scope(world);
    StatsDataController::Instance()->GetDateTimeOnServer(std::move(onComplete), std::move(onFail));
}

// The result is optional, so callers must check that there is a time before using it.
std::optional<ServerDateTime> EconomyGateway::ServerTime() {
    engine::World::Scope scope(world);
    return ServerClock::Now();
}

engine::GameObject* EconomyGateway::ShowDialog(const std::string& name, const std::vector<std::string>& params) {
    engine::World::Scope scope(world);
    return DialogController::Show(name, params);
}

// The hook is tested first, so a balance change still works before achievements are installed. No
// world scope is set here, so the hook runs in the caller's world.
void EconomyGateway::IncreaseAchievement(const std::string& achievement, int amount) {
    if (increaseAchievement) increaseAchievement(achievement, amount);
}

void EconomyGateway::RefreshMenuCurrency() {
    if (refreshMenuCurrency) refreshMenuCurrency();
}

void EconomyGateway::RebuildCharacter() {
    if (rebuildCharacter) rebuildCharacter();
}

void EconomyGateway::PlaySound(const std::string& clip) {
    engine::World::Scope scope(world);
    AudioController::Instance()->PlaySound(clip);
}

}  // namespace game::economy
