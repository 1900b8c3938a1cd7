#include "game/battle/MatchDataController.h"

#include <stdexcept>

#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game {

std::optional<MatchDataController::BaseData> MatchDataController::Parse(const std::string& text, std::string* error) {
    return Extension::DeserializeObject<BaseData>(text, error);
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
