#include "game/battle/MatchDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"

namespace game {

std::optional<MatchDataController::BaseData> MatchDataController::Parse(const std::string& text, std::string* error) {
    return Extension::DeserializeObject<BaseData>(text, error);
}

void MatchDataController::GetAndSetData(Action onComplete, Action onFail) {
    GetBaseDataOnServer(std::move(onComplete), std::move(onFail));
}

void MatchDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<MatchDataController> self(this);
    auto fail = [self, onFail](const std::string& why) {
        MatchDataController* me = self.Get();
        if (!me) return;
        me->GetWorld().GetLog().Error(std::string("MatchDataController: title data \"") + KEYBASEDATAONSERVER + "\" " + why);
        if (onFail) onFail();
    };
    auto read = Master::S().getTitleData;
    if (!read) {
        read = [](const std::string& key, std::function<void(const std::string&)> ok,
                  std::function<void(const std::string&)> no) {
            PlayFabManager::Instance()->GetTitleData(key, std::move(ok), std::move(no));
        };
    }
    read(
        KEYBASEDATAONSERVER,
        [self, onComplete, fail](const std::string& text) {
            MatchDataController* me = self.Get();
            if (!me) return;
            std::string error;
            std::optional<BaseData> data = Parse(text, &error);
            if (!data) {
                fail("is malformed: " + error);
                return;
            }
            me->baseData = std::move(*data);
            if (onComplete) onComplete();
        },
        [fail](const std::string& why) { fail("cannot be read: " + why); });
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
