#include "game/economy/EconomyGateway.h"

#include "platform/backend/BackendClient.h"

namespace game::economy {

using namespace platform::backend;

namespace {
std::string Joined(const std::vector<std::string>& params) {
    std::string out;
    for (const auto& p : params) out += (out.empty() ? "" : ", ") + p;
    return out;
}
}  // namespace

bool EconomyGateway::SignedIn(const char* what) {
    // No request without a player: like the gateway, neither callback runs.
    if (world.Service<BackendClient>().IsClientLoggedIn()) return true;
    world.GetLog().Warning(std::string("PlayFab: ") + what + " without a signed-in player");
    return false;
}

void EconomyGateway::GetTitleData(const std::string& key, TextAction onComplete, TextAction onFail) {
    if (!SignedIn("GetTitleData")) return;
    world.Service<BackendClient>().GetTitleData({key}, [this, key, onComplete, onFail](const Result<TextMap>& r) {
        if (!r) {
            world.GetLog().Error("PlayFab: GetTitleData " + key + " failed: " + r.Err().Report());
            if (onFail) onFail(r.Err().message);
            return;
        }
        auto it = r.Value().find(key);
        if (it == r.Value().end()) {
            world.GetLog().Error("PlayFab: title data " + key + ": NoData");
            if (onFail) onFail("NoData");
            return;
        }
        if (onComplete) onComplete(it->second);
    });
}

void EconomyGateway::GetPlayerData(const std::string& key, TextAction onComplete, TextAction onFail) {
    auto& client = world.Service<BackendClient>();
    if (!SignedIn("GetPlayerData")) return;
    client.GetUserData(client.PlayFabId(), {key}, [this, key, onComplete, onFail](const Result<DataMap>& r) {
        if (!r && r.Err().code == ErrorCode::NotFound) {
            if (onFail) onFail("NoData");
            return;
        }
        if (!r) {
            world.GetLog().Error("PlayFab: GetPlayerData " + key + " failed: " + r.Err().Report());
            if (onFail) onFail(r.Err().message);
            return;
        }
        auto it = r.Value().find(key);
        if (it == r.Value().end()) {
            if (onFail) onFail("NoData");
            return;
        }
        if (onComplete) onComplete(it->second.value);
    });
}

void EconomyGateway::SetPlayerData(const std::string& key, const std::string& json, Action onComplete, Action onFail) {
    if (!SignedIn("SetPlayerData")) return;
    KeyWrites& k = writes[key];
    if (k.inFlight) {
        if (!k.next) k.next.emplace();
        k.next->json = json;
        if (onComplete) k.next->onComplete.push_back(std::move(onComplete));
        if (onFail) k.next->onFail.push_back(std::move(onFail));
        return;
    }
    PendingWrite w{json, {}, {}};
    if (onComplete) w.onComplete.push_back(std::move(onComplete));
    if (onFail) w.onFail.push_back(std::move(onFail));
    SendWrite(key, std::move(w));
}

void EconomyGateway::SendWrite(const std::string& key, PendingWrite w) {
    writes[key].inFlight = true;
    auto shared = std::make_shared<PendingWrite>(std::move(w));
    world.Service<BackendClient>().UpdateUserData({{key, shared->json}}, {}, [this, key, shared](const Result<Empty>& r) {
        if (!r) world.GetLog().Error("PlayFab: SetPlayerData " + key + " failed: " + r.Err().Report());
        KeyWrites& k = writes[key];
        k.inFlight = false;
        if (k.next) {
            PendingWrite next = std::move(*k.next);
            k.next.reset();
            SendWrite(key, std::move(next));
        }
        for (auto& fn : r ? shared->onComplete : shared->onFail) fn();
    });
}

void EconomyGateway::ChangeCurrency(bool add, const std::string& code, int amount, Action onComplete, Action onFail) {
    if (!SignedIn(add ? "AddCurrency" : "SubtractCurrency")) return;
    auto reply = [this, add, code, amount, onComplete, onFail](const Result<CurrencyResult>& r) {
        if (!r) {
            world.GetLog().Error(std::string("PlayFab: ") + (add ? "AddCurrency " : "SubtractCurrency ") + code + " " +
                                 std::to_string(amount) + " failed: " + r.Err().Report());
            if (onFail) onFail();
            return;
        }
        if (onComplete) onComplete();
    };
    auto& client = world.Service<BackendClient>();
    if (add)
        client.AddUserVirtualCurrency(code, amount, reply);
    else
        client.SubtractUserVirtualCurrency(code, amount, reply);
}

void EconomyGateway::AddCurrency(const std::string& code, int amount, Action onComplete, Action onFail) {
    ChangeCurrency(true, code, amount, std::move(onComplete), std::move(onFail));
}

void EconomyGateway::SubtractCurrency(const std::string& code, int amount, Action onComplete, Action onFail) {
    ChangeCurrency(false, code, amount, std::move(onComplete), std::move(onFail));
}

void EconomyGateway::GetCurrentInventory(std::function<void(const Inventory&)> onComplete, Action onFail) {
    if (!SignedIn("GetUserInventory")) return;
    world.Service<BackendClient>().GetUserInventory([this, onComplete, onFail](const Result<Inventory>& r) {
        if (!r) {
            world.GetLog().Error("PlayFab: GetUserInventory failed: " + r.Err().Report());
            if (onFail) onFail();
            return;
        }
        if (onComplete) onComplete(r.Value());
    });
}

void EconomyGateway::GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete, Action onFail) {
    if (!SignedIn("GetTime")) return;
    world.Service<BackendClient>().GetTime([this, onComplete, onFail](const Result<TimePoint>& r) {
        if (!r) {
            world.GetLog().Error("PlayFab: GetTime failed: " + r.Err().Report());
            if (onFail) onFail();
            return;
        }
        serverTime = r.Value();
        if (onComplete) onComplete(r.Value());
    });
}

void EconomyGateway::ShowDialog(const std::string& name, const std::vector<std::string>& params) {
    if (showDialog) return showDialog(name, params);
    world.GetLog().Info("Dialog: show " + name + (params.empty() ? "" : " (" + Joined(params) + ")"));
}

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
    if (playSound) playSound(clip);
}

}  // namespace game::economy
