/*
 * Derives the player's VIP level from the gems bought and applies that level's benefits. The total
 * comes from TopUpDataController, so its record should be loaded before this one.
 * GetVIPLevelByTopUpValue() raises and saves the level, SetData() then copies the level's row into
 * currentVIPData and the match configuration, and Loaded() lets IAPController credit what it
 * deferred. After a purchase CheckTopUpValue() goes through the same first two steps.
 */
#include "game/shop/VIPDataController.h"

#include "game/backend/RecordLoading.h"
#include "game/backend/ServerTime.h"
#include "game/backend/ServerClock.h"
#include "game/battle/MatchDataController.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"

namespace game::shop {

namespace {
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
}  // namespace

// Keeps only the first ten characters, the day without the time, so two moments of one server day
// give equal texts. IsCanClaimReward() and the daily pack's record rely on that.
std::string VIPDataController::ShortDateText(ServerDateTime time) { return FormatServerTime(time).substr(0, 10); }

void VIPDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &VIPDataController::GetBaseDataOnServer,
                        &VIPDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void VIPDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &VIPDataController::baseData,
                   {"VIPDataController", KEYBASEDATAONSERVER, TableNeed::Required, false}, std::move(onComplete),
                   std::move(onFail));
}

void VIPDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    LoadPlayerRecord(
        *this, &VIPDataController::dataOnServer, {"VIPDataController", KEYDATAONSERVER}, std::move(onComplete),
        std::move(onFail),
        [](VIPDataController& me, Action done, OnFail) {
            // The order matters: the level is settled first so that SetData() copies the right
            // row, and deferred purchases are credited last, on top of complete VIP data.
            me.GetVIPLevelByTopUpValue();
            me.SetData();
            me.Loaded();
            if (done) done();
        },
        // A new player starts from the defaults, never from what an earlier account of this run
        // left in memory.
        [](VIPDataController& me, Action done, OnFail fail) {
            // Stays false until the first save succeeds; a failed save goes to `fail` and Loaded()
            // is not reached.
            me.loaded = false;
            me.hasVIP = false;
            me.currentVIPData = VIPBaseData{};
            me.SaveDataOnServer(
                [done] {
                    Instance()->SetData();
                    Instance()->Loaded();
                    if (done) done();
                },
                fail);
        });
}

void VIPDataController::Loaded() {
    // Set before CreditDeferred(), so whatever that call reaches already finds the VIP data
    // loaded.
    loaded = true;
    IAPController::Instance()->CreditDeferred();
}

void VIPDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    L().Info("Save Data");
    economy::Gateway().SetPlayerData(KEYDATAONSERVER, game::DumpJson(game::ToJson(dataOnServer)), onComplete,
                                     SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// Levels count from 1 and the list from 0: with five rows, level 1 is row 0, level 5 is row 4, and
// levels 0 and 6 give null. The pointer leads into baseData, so don't keep it across a reload of
// the table.
const VIPDataController::VIPBaseData* VIPDataController::LevelData(int level) const {
    if (level < 1 || size_t(level) > baseData.ListVIP.size()) return nullptr;
    return &baseData.ListVIP[size_t(level - 1)];
}

void VIPDataController::SetData() {
    // Level 0 leaves everything as it was; hasVIP is not cleared here, which is why the new-player
    // path above does it itself.
    if (dataOnServer.CurrentVIP <= 0) return;
    hasVIP = true;
    if (const VIPBaseData* level = LevelData(dataOnServer.CurrentVIP)) {
        currentVIPData = *level;
    } else {
        L().Error("VIPDataController: the table has no level " + std::to_string(dataOnServer.CurrentVIP));
        // A level beyond the table falls back to the last row, so the player still has benefits;
        // with an empty table they are blank.
        currentVIPData = baseData.ListVIP.empty() ? VIPBaseData{} : baseData.ListVIP.back();
    }
    // Into the battle match configuration loaded so far; a later load of it replaces the value,
    // so the match reads `PlayerRespawnTime()` where it respawns.
    if (auto respawn = PlayerRespawnTime()) MatchDataController::Instance()->baseData.PlayerRespawnTime = *respawn;
}

std::optional<int> VIPDataController::PlayerRespawnTime() const {
    // The respawn time is the third benefit of the row, so a shorter list has none. An empty
    // result means the match keeps its configured value.
    if (!hasVIP || currentVIPData.ListBenefit.size() < 3) return std::nullopt;
    return int(currentVIPData.ListBenefit[2].Value);
}

bool VIPDataController::GetVIPLevelByTopUpValue() {
    const int total = TopUpDataController::Instance()->dataOnServer.CurrentTopUpValue;
    int level = 0;
    const auto& thresholds = baseData.TopUpValueOfEachVIP;
    // The last threshold reached decides: with 100, 500 and 1000, a total of 600 passes the first
    // two and gives level 2. A total exactly on a threshold counts, and one below them all gives
    // 0.
    for (size_t i = 0; i < thresholds.size(); ++i)
        if (total >= thresholds[i]) level = int(i) + 1;
    // The level only rises: a stored level above the computed one, for example after the
    // thresholds were raised, is kept.
    if (dataOnServer.CurrentVIP >= level) return false;
    dataOnServer.CurrentVIP = level;
    // An empty day reads as unclaimed in IsCanClaimReward(), so the new level's reward can be
    // claimed today even if the old level's already was.
    dataOnServer.ClaimedRewardDay.clear();
    SaveDataOnServer();
    return true;
}

bool VIPDataController::CheckTopUpValue(bool show) {
    if (!GetVIPLevelByTopUpValue()) return false;
    // The new level counts at once: benefits and the VIP flag, not only at the next login.
    SetData();
    if (show) levelUpDialog = rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::VIPLevelUp, {});
    return true;
}

bool VIPDataController::IsCanClaimReward() {
    if (dataOnServer.CurrentVIP <= 0) return false;
    // Checked before the clock: a player who has claimed nothing at this level may claim even
    // while the server time is unknown.
    if (dataOnServer.ClaimedRewardDay.empty()) return true;
    const auto now = ServerClock::Now();
    if (!now) return false;  // without the server's clock no daily rule is decided
    return dataOnServer.ClaimedRewardDay != ShortDateText(*now);
}

// Gives the first row with this ID, or null when there is none. Like LevelData(), it points into
// baseData and is good only until the table is loaded again.
const VIPDataController::VIPBaseData* VIPDataController::GetVIPBaseData(const std::string& vipID) const {
    for (const auto& level : baseData.ListVIP)
        if (level.ID == vipID) return &level;
    return nullptr;
}

}  // namespace game::shop
