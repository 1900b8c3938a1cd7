#include "engine/Engine.h"
#include "game/character/GemstoneDataController.h"

#include <charconv>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"

namespace game::character {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find('_', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

bool ParseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}
}  // namespace

const std::vector<std::string>& GemstoneDataController::StatsOfType(GemstoneType type) {
    static const std::vector<std::string> main = {"Damage", "AttackSpeed", "Accuracy", "Critical",
                                                  "Health", "Armor",       "MoveSpeed", "Dodge"};
    static const std::vector<std::string> base = {"Health", "Armor", "MoveSpeed", "Dodge"};
    static const std::vector<std::string> attack = {"Damage", "AttackSpeed", "Accuracy", "Critical"};
    switch (type) {
        case GemstoneType::ExtraBase: return base;
        case GemstoneType::ExtraAttack: return attack;
        default: return main;
    }
}

std::optional<GemstoneDataController::GemstoneType> GemstoneDataController::ParseType(const std::string& name) {
    if (name == "Main") return GemstoneType::Main;
    if (name == "ExtraBase") return GemstoneType::ExtraBase;
    if (name == "ExtraAttack") return GemstoneType::ExtraAttack;
    return std::nullopt;
}

void GemstoneDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &GemstoneDataController::GetBaseDataOnServer,
                        &GemstoneDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(); });
}

void GemstoneDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &GemstoneDataController::baseData, {"GemstoneDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void GemstoneDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    // A new player's bag is empty; nothing to save until it holds something.
    LoadPlayerRecord(*this, &GemstoneDataController::dataOnServer, {"GemstoneDataController", KEYDATAONSERVER},
                     std::move(onComplete), std::move(onFail), nullptr, nullptr);
}

void GemstoneDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "GemstoneDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// The runtime gemstones and chests are built with the gemstone screens.
void GemstoneDataController::SetData() {}

const GemstoneDataController::BaseData::GemstoneChest* GemstoneDataController::GetGemstoneChestData(
    const std::string& chestID) const {
    for (const auto& c : baseData.ListGemstoneChest)
        if (c.ID == chestID) return &c;
    return nullptr;
}

std::vector<GemstoneDataController::RewardData> GemstoneDataController::GetGemstoneFromChest(
    const std::string& chestID) {
    const auto* chest = GetGemstoneChestData(chestID);
    if (!chest) {
        L().Error("GemstoneDataController: no gemstone chest " + chestID);
        return {};
    }
    auto list = rewards::RewardDataController::Instance()->GetRandomRewards(chest->RandomGemstoneData, 0);
    if (list.empty()) {
        L().Error("GemstoneDataController: the chest " + chestID + " yields nothing");
        return {};
    }
    const auto parts = Split(list.front().RewardID);
    const auto type = parts.size() >= 2 ? ParseType(parts[1]) : std::nullopt;
    if (!type || chest->GemstoneLevels.empty()) {
        L().Error("GemstoneDataController: the chest " + chestID + " names no gemstone type: " + list.front().RewardID);
        return {};
    }
    auto& random = engine::CurrentWorld().GetRandom();
    const int level = chest->GemstoneLevels[size_t(random.Range(0, int(chest->GemstoneLevels.size())))];
    const auto& stats = StatsOfType(*type);
    const std::string& stat = stats[size_t(random.Range(0, int(stats.size())))];
    list.front().RewardID += "_" + stat + "_" + std::to_string(level) + "_-1";
    L().Info("New ID: " + list.front().RewardID);
    return list;
}

bool GemstoneDataController::AddGemstone(const std::string& gemstoneID, int quantity) {
    bool found = false;
    for (auto& g : dataOnServer.ListGemstone)
        if (g.ID == gemstoneID) {
            g.Quantity += quantity;
            found = true;
            break;
        }
    if (!found) {
        const auto parts = Split(gemstoneID);
        int level = 0;
        if (parts.size() < 4 || parts[0] != "Gemstone" || !ParseType(parts[1]) || !ParseInt(parts[3], level)) {
            L().Error("GemstoneDataController: not a gemstone identifier: " + gemstoneID);
            return false;
        }
        DataOnServer::Gemstone g;
        g.ID = gemstoneID;
        g.BaseID = parts[0] + "_" + parts[1] + "_" + parts[2];
        g.Level = level;
        g.Slot = -1;
        g.Quantity = quantity;
        dataOnServer.ListGemstone.push_back(g);
    }
    SetData();
    SaveDataOnServer();
    return true;
}

}  // namespace game::character
