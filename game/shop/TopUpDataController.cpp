/*
 * Keeps the player's top-up record and the title table of offers. GetAndSetData() loads the table
 * and then the record; changes are made in dataOnServer and written back whole by
 * SaveDataOnServer(). GetTodayPack() uses the server's weekday as an index into the table, and
 * AddTopUpValue() passes a grown total on to VIPDataController, which reads it from here.
 */
#include "game/shop/TopUpDataController.h"

#include "game/backend/RecordLoading.h"
#include "game/backend/ServerClock.h"
#include "game/shop/VIPDataController.h"

namespace game::shop {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
}  // namespace

void TopUpDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &TopUpDataController::GetBaseDataOnServer,
                        &TopUpDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void TopUpDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &TopUpDataController::baseData,
                   {"TopUpDataController", KEYBASEDATAONSERVER, TableNeed::Required, false},
                   [onComplete] {
                       const size_t packs = Instance()->baseData.ListTodayPack.size();
                       // A wrong count is only logged and loading goes on; GetTodayPack() checks
                       // the range itself for the days that are missing.
                       if (packs != 7)
                           L().Warning("TopUpDataController: TopUpBaseData holds " + std::to_string(packs) +
                                       " daily packs, not 7");
                       if (onComplete) onComplete();
                   },
                   std::move(onFail));
}

void TopUpDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(*this, &TopUpDataController::dataOnServer, {"TopUpDataController", KEYDATAONSERVER},
                     std::move(onComplete), std::move(onFail), nullptr,
                     [](TopUpDataController& me, Action done, OnFail fail) { me.SaveDataOnServer(done, fail); });
}

void TopUpDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    L().Info("Save Data");
    economy::Gateway().SetPlayerData(KEYDATAONSERVER, game::DumpJson(game::ToJson(dataOnServer)), onComplete,
                                     SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

int TopUpDataController::DayOfWeek(ServerDateTime time) {
    using namespace std::chrono;
    // floor rounds down also for times before 1970, where a plain cast would round towards zero
    // and land a day late.
    const auto days = floor<std::chrono::days>(time).time_since_epoch().count();
    // 1 January 1970 was a Thursday.
    return int(((days + 4) % 7 + 7) % 7);
}

TopUpDataController::TodayPack TopUpDataController::GetTodayPack() {
    const auto now = ServerClock::Now();
    if (!now) {
        L().Warning("TopUpDataController: no server time for today's pack");
        return {};
    }
    const size_t day = size_t(DayOfWeek(*now));
    // With a table of five packs, Sunday 0 to Thursday 4 have one, while Friday 5 and Saturday 6
    // get the empty pack.
    if (day >= baseData.ListTodayPack.size()) {
        L().Warning("TopUpDataController: no daily pack for weekday " + std::to_string(day));
        return {};
    }
    return baseData.ListTodayPack[day];
}

bool TopUpDataController::AddTopUpValue(int val, bool show) {
    // The total has to grow before CheckTopUpValue(), which reads it from this controller: with
    // 450 and `val` 100 the level is decided on 550. `show` affects only the congratulation
    // dialog.
    dataOnServer.CurrentTopUpValue += val;
    SaveDataOnServer();
    return VIPDataController::Instance()->CheckTopUpValue(show);
}

void TopUpDataController::DoFirstTopUp() {
    dataOnServer.IsFirstTopUp = false;
    SaveDataOnServer();
}

}  // namespace game::shop
