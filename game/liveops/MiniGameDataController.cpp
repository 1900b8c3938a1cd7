#include "game/liveops/MiniGameDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/foundation/Extension.h"

namespace game::liveops {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

void MiniGameDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &MiniGameDataController::GetBaseDataOnServer,
                        &MiniGameDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void MiniGameDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &MiniGameDataController::baseData, {"MiniGameDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void MiniGameDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(
        *this, &MiniGameDataController::dataOnServer, {"MiniGameDataController", KEYDATAONSERVER},
        std::move(onComplete), std::move(onFail),
        [](MiniGameDataController& me, Action done, OnFail fail) {
            // A player who never spun has the free spin; its return timer comes with the wheel.
            if (me.dataOnServer.LastDaySaved.empty()) {
                me.dataOnServer.WheelOfPownTimes = 1;
                me.SaveDataOnServer(done, fail);
                return;
            }
            if (done) done();
        },
        [](MiniGameDataController& me, Action done, OnFail fail) {
            me.dataOnServer.WheelOfPownTimes = 1;
            me.SaveDataOnServer(done, fail);
        });
}

void MiniGameDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "MiniGameDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

void MiniGameDataController::AddTicket(int quantiy) {
    dataOnServer.MiniGameTickets += quantiy;
    SaveDataOnServer();
}

}  // namespace game::liveops
