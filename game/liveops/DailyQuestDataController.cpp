#include "game/liveops/DailyQuestDataController.h"

#include <algorithm>

#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/backend/ServerTime.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Saturating.h"
#include "game/liveops/AchievementDataController.h"

namespace game::liveops {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
engine::Log& L() { return engine::CurrentWorld().GetLog(); }

// The server's clock as last read (at login, and by the online-time counter since).
std::optional<ServerDateTime> ServerNow() {
    if (auto t = StatsDataController::Instance()->serverTime) return t;
    return Gateway().lastLoginTime;
}
}  // namespace

const std::vector<std::string>& DailyQuestDataController::DailyQuestIDs() {
    static const std::vector<std::string> ids = {
        "DailyQuest_KillEnemy",
        "DailyQuest_CompleteMatch",
        "DailyQuest_VictoryInMatch",
        "DailyQuest_CompleteZombieLevelForest",
        "DailyQuest_CompleteZombieLevelCity",
        "DailyQuest_CompleteZombieLevelDesert",
        "DailyQuest_UsingItem_Bomb",
        "DailyQuest_UsingItem_Rocket",
        "DailyQuest_UsingItem_Health",
        "DailyQuest_UsingItem_Magnet",
        "DailyQuest_UsingItem_Shield",
        "DailyQuest_OpenTreasurechest",
        "DailyQuest_PlayMiniGame",
    };
    return ids;
}

void DailyQuestDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &DailyQuestDataController::GetBaseDataOnServer,
                        &DailyQuestDataController::GetDataOnServer, std::move(onComplete), std::move(onFail),
                        [](auto& me) { me.SetData(); });
}

void DailyQuestDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    LoadTitleTable(*this, &DailyQuestDataController::baseData, {"DailyQuestDataController", KEYBASEDATAONSERVER},
                   std::move(onComplete), std::move(onFail));
}

void DailyQuestDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    RecordLoad how{"DailyQuestDataController", KEYDATAONSERVER};
    how.keepReadable = true;
    LoadPlayerRecord(
        *this, &DailyQuestDataController::dataOnServer, how,
        std::move(onComplete), std::move(onFail),
        [](DailyQuestDataController& me, Action done, OnFail) {
            if (me.dataOnServer.ListQuest.empty() || me.dataOnServer.LastSavedDay.empty())
                me.SetDailyQuestDataOnServer(true);
            else
                me.CheckNewDayAndSetDailyQuest();
            if (done) done();
        },
        // A new player: the fresh day is written before the login goes on.
        [](DailyQuestDataController& me, Action done, OnFail fail) {
            me.SetDailyQuestDataOnServer(false);
            me.SaveDataOnServer(std::move(done), std::move(fail));
        });
}

void DailyQuestDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    if (!RecordReadForSave(dataRead, "DailyQuestDataController", KEYDATAONSERVER, onFail)) return;
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

bool DailyQuestDataController::CheckNewDayAndSetDailyQuest() {
    auto now = ServerNow();
    if (!now) return false;  // no server clock read yet: the day cannot be told
    auto saved = ParseServerTime(dataOnServer.LastSavedDay);
    if (!saved && !dataOnServer.LastSavedDay.empty()) {
        // Which day the progress belongs to cannot be told; a new day would wipe real progress
        // and claims, so they are kept as today's.
        L().Error("DailyQuestDataController: unreadable LastSavedDay \"" + dataOnServer.LastSavedDay +
                  "\"; the quests are kept as today's");
        dataOnServer.LastSavedDay = FormatServerTime(*now);
        SaveDataOnServer();
        return false;
    }
    // Earlier or later: any other day starts a new one.
    if (saved && IsSameServerDay(*saved, *now)) return false;
    SetDailyQuestDataOnServer(true);
    return true;
}

void DailyQuestDataController::SetDailyQuestDataOnServer(bool saveDataOnServer) {
    auto& d = dataOnServer;
    d.ListQuest.clear();
    for (const auto& q : baseData.ListQuest) d.ListQuest.push_back({q.ID, 0, false});
    d.CurrentPoint = 0;
    d.GiftPackRewardClaimed.assign(kGiftPackSlots, false);
    auto now = ServerNow();
    d.LastSavedDay = now ? FormatServerTime(*now) : std::string();
    if (saveDataOnServer) SaveDataOnServer();
}

void DailyQuestDataController::SetData() {
    listDailyQuestData.clear();
    for (const auto& b : baseData.ListQuest) {
        DailyQuestData v;
        v.ID = b.ID;
        v.Name = b.Name;
        v.Description = b.Description;
        v.Point = b.Point;
        v.RequirementValue = b.RequirementValue;
        v.ListReward = b.ListReward;  // a copy: the view never touches the table
        if (const auto* e = GetDailyQuestDataOnServer(b.ID)) {
            v.ProgressValue = e->ProgressValue;
            v.IsClaimedReward = e->IsClaimedReward;
        }
        listDailyQuestData.push_back(std::move(v));
    }
}

void DailyQuestDataController::IncreaseProgressDailyQuest(const std::string& dailyQuestID, int val) {
    // A session that crossed the server's midnight counts toward the new day.
    if (CheckNewDayAndSetDailyQuest()) SetData();
    if (auto* e = FindEntry(dailyQuestID))
        e->ProgressValue = SaturatingAdd(e->ProgressValue, val);
    else
        dataOnServer.ListQuest.push_back({dailyQuestID, val, false});
    SaveDataOnServer();
    SetData();
}

void DailyQuestDataController::ClaimReward(const std::string& dailyQuestID) {
    auto* e = FindEntry(dailyQuestID);
    if (!e) return;
    e->IsClaimedReward = true;
    SaveDataOnServer();
    SetData();
}

std::function<void()> DailyQuestDataController::Restorer() {
    engine::Ref<DailyQuestDataController> self(this);
    return [self, before = dataOnServer] {
        if (auto* me = self.Get()) {
            me->dataOnServer = before;
            me->SaveDataOnServer();
            me->SetData();
        }
    };
}

bool DailyQuestDataController::ClaimQuest(const std::string& dailyQuestID) {
    if (CheckNewDayAndSetDailyQuest()) SetData();
    // Checked again here: a row shown before an earlier claim (or before midnight) may still
    // offer it.
    const auto* view = GetDailyQuestData(dailyQuestID);
    if (!view || view->IsClaimedReward || view->ProgressValue < view->RequirementValue) return false;
    // The claimed mark and the payout go as one request: a mark that never lands pays nothing,
    // so the next run's claim pays once.
    PlayFabManager::OneWrite together;
    // Refused: the mark and the progress are put back, so a later save cannot store the claim
    // without its payout.
    engine::Ref<DailyQuestDataController> self(this);
    together.IfRefused([self, before = dataOnServer] {
        auto* me = self.Get();
        if (!me) return;
        me->dataOnServer = before;
        me->SaveDataOnServer();
        me->SetData();
        AchievementDataController::Instance()->IncreaseProgressAchievement("Achievement_CompleteDailyQuest", -1);
    });
    AchievementDataController::Instance()->IncreaseProgressAchievement("Achievement_CompleteDailyQuest", 1);
    dataOnServer.CurrentPoint += view->Point;
    // A quest published after the day's reset has no entry yet; the claim makes one, so it
    // cannot be claimed again.
    if (auto* e = FindEntry(dailyQuestID))
        e->IsClaimedReward = true;
    else
        dataOnServer.ListQuest.push_back({dailyQuestID, view->ProgressValue, true});
    SaveDataOnServer();
    SetData();
    if (const auto* fresh = GetDailyQuestData(dailyQuestID))
        rewards::RewardDataController::Instance()->GotRewards(std::vector<RewardData>(fresh->ListReward), true);
    return true;
}

bool DailyQuestDataController::CanClaimGiftPack(int slot) const {
    const auto& at = baseData.GiftAtPoint;
    const auto& claimed = dataOnServer.GiftPackRewardClaimed;
    if (slot < 0 || slot >= kGiftPackSlots || size_t(slot) >= at.size()) return false;
    if (size_t(slot) < claimed.size() && claimed[size_t(slot)]) return false;
    return dataOnServer.CurrentPoint >= at[size_t(slot)];
}

bool DailyQuestDataController::ClaimGiftPack(int slot) {
    if (!CanClaimGiftPack(slot)) return false;
    auto& claimed = dataOnServer.GiftPackRewardClaimed;
    if (claimed.size() < size_t(kGiftPackSlots)) claimed.resize(kGiftPackSlots, false);
    claimed[size_t(slot)] = true;
    SaveDataOnServer();
    return true;
}

const DailyQuestDataController::DailyQuestData* DailyQuestDataController::GetDailyQuestData(
    const std::string& id) const {
    for (const auto& v : listDailyQuestData)
        if (v.ID == id) return &v;
    return nullptr;
}

const DailyQuestDataController::DailyQuestBaseData* DailyQuestDataController::GetDailyQuestBaseData(
    const std::string& id) const {
    for (const auto& b : baseData.ListQuest)
        if (b.ID == id) return &b;
    return nullptr;
}

const DailyQuestDataController::DailyQuestDataOnServer* DailyQuestDataController::GetDailyQuestDataOnServer(
    const std::string& id) const {
    for (const auto& e : dataOnServer.ListQuest)
        if (e.ID == id) return &e;
    return nullptr;
}

DailyQuestDataController::DailyQuestDataOnServer* DailyQuestDataController::FindEntry(const std::string& id) {
    for (auto& e : dataOnServer.ListQuest)
        if (e.ID == id) return &e;
    return nullptr;
}

bool DailyQuestDataController::HaveQuestCompleted() const {
    for (const auto& v : listDailyQuestData)
        if (v.ProgressValue >= v.RequirementValue && !v.IsClaimedReward) return true;
    return false;
}

}  // namespace game::liveops
