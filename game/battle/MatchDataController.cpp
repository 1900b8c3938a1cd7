/*
 * Loads the battle configuration from a title table, checks it and answers lookups from memory.
 * GetAndSetData hands over to GetBaseDataOnServer, which gives LoadTitleTable the member to fill
 * and a reader built on Parse. Parse deserializes the text and then checks the values against each
 * other, so a refused table yields a reason instead of a record. The lookups scan the lists in
 * baseData, which are empty until a load fills them.
 */
#include "game/battle/MatchDataController.h"

#include <stdexcept>

#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game {

std::optional<MatchDataController::BaseData> MatchDataController::Parse(const std::string& text, std::string* error) {
    std::optional<BaseData> data = Extension::DeserializeObject<BaseData>(text, error);
    if (!data) return data;
    // The bot count and the drop wait are drawn between their two bounds.
    for (auto [name, range] : {std::pair<const char*, const std::vector<int>*>{"InitAIAmount", &data->InitAIAmount},
                               {"ItemSpawnTime", &data->ItemSpawnTime}}) {
        // The size is tested first because the two reads after it need both elements. {10, 20}
        // passes and so does {5, 5}, while {5, 2}, {-1, 3} and a single {7} are refused.
        if (range->size() != 2 || (*range)[0] < 0 || (*range)[1] < (*range)[0]) {
            if (error) *error = std::string(name) + ": expected two bounds, the lower first";
            return std::nullopt;
        }
    }
    if (data->MaxTime < 0 || data->MaxPlayers < 1 || data->EnergyRequire < 0 || data->PlayerRespawnTime < 0) {
        if (error) *error = "MaxTime, MaxPlayers, EnergyRequire and PlayerRespawnTime must not be negative";
        return std::nullopt;
    }
    return data;
}

int MatchDataController::PlayerRespawnTime() const {
    // An unset hook, no value or a negative value falls through to the table's seconds; a VIP
    // value of 0 counts and means no wait.
    if (S().vipRespawnTime)
        if (std::optional<int> vip = S().vipRespawnTime(); vip && *vip >= 0) return *vip;
    return baseData.PlayerRespawnTime;
}

void MatchDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    GetBaseDataOnServer(std::move(onComplete), std::move(onFail));
}

void MatchDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    TableLoad how{"MatchDataController", KEYBASEDATAONSERVER, TableNeed::Required};
    how.quotedLines = true;
    how.read = Master::S().getTitleData;  // unset: the gateway's cache
    LoadTitleTable(*this, &MatchDataController::baseData, how, std::move(onComplete), std::move(onFail),
                   [](const std::string& text) {
                       std::string error;
                       std::optional<BaseData> data = Parse(text, &error);
                       // The reader can only return a record, so a refusal leaves it as an
                       // exception that carries Parse's reason.
                       if (!data) throw std::runtime_error(error);
                       return std::move(*data);
                   });
}

MatchDataController::MapBaseData* MatchDataController::GetMapBaseDataByID(const std::string& id) {
    for (auto& m : baseData.listMap)
        if (m.ID == id) return &m;
    return nullptr;
}

MatchDataController::GameModeBaseData* MatchDataController::GetGameModeBaseDataByID(const std::string& id) {
    for (auto& m : baseData.listGameMode)
        if (m.ID == id) return &m;
    return nullptr;
}

std::optional<MatchDataController::MapBaseData> MatchDataController::GetMapBaseDataByID(const std::string& id,
                                                                                        bool cloneToNewObject) {
    (void)cloneToNewObject;  // a value is always a copy
    // The call with one argument picks the pointer overload, so both forms share one search and an
    // unknown ID ends as none here.
    if (MapBaseData* m = GetMapBaseDataByID(id)) return Master::CloneObject(*m);
    return std::nullopt;
}

std::optional<MatchDataController::GameModeBaseData> MatchDataController::GetGameModeBaseDataByID(
    const std::string& id, bool cloneToNewObject) {
    (void)cloneToNewObject;
    if (GameModeBaseData* m = GetGameModeBaseDataByID(id)) return Master::CloneObject(*m);
    return std::nullopt;
}

}  // namespace game
