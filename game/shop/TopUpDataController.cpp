#include "game/shop/TopUpDataController.h"

#include "game/backend/StatsDataController.h"
#include "game/shop/VIPDataController.h"

namespace game::shop {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
}  // namespace

void TopUpDataController::GetAndSetData(Action onComplete, Action onFail) {
    GetBaseDataOnServer([onComplete, onFail] { Instance()->GetDataOnServer(onComplete, onFail); }, onFail);
}

void TopUpDataController::GetBaseDataOnServer(Action onComplete, Action onFail) {
    economy::Gateway().GetTitleData(
        KEYBASEDATAONSERVER,
        [onComplete, onFail](const std::string& text) {
            try {
                Instance()->baseData = economy::ReadRecord<BaseData>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("TopUpDataController: malformed TopUpBaseData: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (Instance()->baseData.ListTodayPack.size() != 7)
                L().Warning("TopUpDataController: TopUpBaseData holds " +
                            std::to_string(Instance()->baseData.ListTodayPack.size()) + " daily packs, not 7");
            if (onComplete) onComplete();
        },
        [onFail](const std::string&) {
            if (onFail) onFail();
        });
}

void TopUpDataController::GetDataOnServer(Action onComplete, Action onFail) {
    economy::Gateway().GetPlayerData(
        KEYDATAONSERVER,
        [onComplete, onFail](const std::string& text) {
            try {
                Instance()->dataOnServer = economy::ReadRecord<DataOnServer>(text);
            } catch (const std::exception& e) {
                L().Error(std::string("TopUpDataController: malformed TopUpData: ") + e.what());
                if (onFail) onFail();
                return;
            }
            if (onComplete) onComplete();
        },
        [onComplete, onFail](const std::string& error) {
            if (error != "NoData") {
                if (onFail) onFail();
                return;
            }
            Instance()->dataOnServer = DataOnServer{};
            Instance()->SaveDataOnServer(onComplete, onFail);
        });
}

void TopUpDataController::SaveDataOnServer(Action onComplete, Action onFail) {
    L().Info("Save Data");
    economy::Gateway().SetPlayerData(KEYDATAONSERVER, game::DumpJson(game::ToJson(dataOnServer)), onComplete, onFail);
}

int TopUpDataController::DayOfWeek(ServerDateTime time) {
    using namespace std::chrono;
    const auto days = floor<std::chrono::days>(time).time_since_epoch().count();
    // 1 January 1970 was a Thursday.
    return int(((days + 4) % 7 + 7) % 7);
}

TopUpDataController::TodayPack TopUpDataController::GetTodayPack() {
    const auto& now = StatsDataController::Instance()->serverTime;
    if (!now) {
        L().Warning("TopUpDataController: no server time for today's pack");
        return {};
    }
    const size_t day = size_t(DayOfWeek(*now));
    if (day >= baseData.ListTodayPack.size()) {
        L().Warning("TopUpDataController: no daily pack for weekday " + std::to_string(day));
        return {};
    }
    return baseData.ListTodayPack[day];
}

bool TopUpDataController::AddTopUpValue(int val, bool show) {
    dataOnServer.CurrentTopUpValue += val;
    SaveDataOnServer();
    return VIPDataController::Instance()->CheckTopUpValue(show);
}

void TopUpDataController::DoFirstTopUp() {
    dataOnServer.IsFirstTopUp = false;
    SaveDataOnServer();
}

}  // namespace game::shop
