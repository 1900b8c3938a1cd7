#include "game/liveops/MiniGameDataController.h"

#include "game/backend/PlayFabManager.h"
#include "game/economy/EconomyGateway.h"
#include "game/foundation/Extension.h"

namespace game::liveops {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
}  // namespace

void MiniGameDataController::GetAndSetData(Action onComplete, Action onFail) {
    engine::Ref<MiniGameDataController> self(this);
    GetBaseDataOnServer(
        [self, onComplete, onFail] {
            if (auto* me = self.Get()) me->GetDataOnServer(onComplete, onFail);
        },
        onFail);
}

void MiniGameDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<MiniGameDataController> self(this);
    Gateway().GetTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->baseData = economy::ReadRecord<BaseData>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("MiniGameDataController: malformed MiniGamesBaseData: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete](const std::string&) {
            // Until the operators publish this table the game runs with an empty one rather
            // than stopping the login.
            auto* me = self.Get();
            if (!me) return;
            L().Warning("MiniGameDataController: no MiniGamesBaseData; an empty table is used");
            me->baseData = BaseData{};
            if (onComplete) onComplete();
        });
}

void MiniGameDataController::GetDataOnServer(Action onComplete, Action onFail) {
    engine::Ref<MiniGameDataController> self(this);
    Gateway().GetPlayerData(
        KEYDATAONSERVER,
        [self, onComplete, onFail](const std::string& text) {
            auto* me = self.Get();
            if (!me) return;
            try {
                me->dataOnServer = economy::ReadRecord<DataOnServer>(text);
                me->dataRead = true;
            } catch (const std::exception& e) {
                L().Error(std::string("MiniGameDataController: malformed MiniGamesData: ") + e.what());
                if (onFail) onFail();
                return;
            }
            // A player who never spun has the free spin; its return timer comes with the wheel.
            if (me->dataOnServer.LastDaySaved.empty()) {
                me->dataOnServer.WheelOfPownTimes = 1;
                me->SaveDataOnServer(onComplete, onFail);
                return;
            }
            if (onComplete) onComplete();
        },
        [self, onComplete, onFail](const std::string& error) {
            auto* me = self.Get();
            if (!me) return;
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            me->dataOnServer = DataOnServer{};
            me->dataRead = true;
            me->dataOnServer.WheelOfPownTimes = 1;
            me->SaveDataOnServer(onComplete, onFail);
        });
}

void MiniGameDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    if (!dataRead) {
        // Written before the stored record was read, it would replace what the player holds.
        L().Error("MiniGameDataController: the player record is not loaded yet; nothing saved");
        if (onFail) onFail();
        return;
    }
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            std::move(onFail));
}

void MiniGameDataController::AddTicket(int quantiy) {
    dataOnServer.MiniGameTickets += quantiy;
    SaveDataOnServer();
}

}  // namespace game::liveops
