/*
 * Decides which gift-center gifts a player may take and records the taking in one saved record.
 * Loading reads the operators' table and the player's record and installs the day hooks. After
 * that the IsCan queries answer without changing anything, while the claim, check-in and take
 * methods test again, mark `dataOnServer` in memory and save it whole; granting the reward is left
 * to their caller. Online gifts compare minutes and claimed IDs, the login, share and invite gifts
 * compare a stored stamp with the server day, and the like gift is a single flag.
 */
#include "game/liveops/GiftCenterDataController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/backend/RecordLoading.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/ServerDay.h"

namespace game::liveops {

namespace {
PlayFabManager& Gateway() { return *PlayFabManager::Instance(); }
engine::Log& L() { return engine::CurrentWorld().GetLog(); }
constexpr const char* kOwner = "GiftCenterDataController";
}  // namespace

// ---------------------------------------------------------------- the online-time event

void GiftCenterDataController::ListenOnlineTime(engine::Object& listener, Action onChanged) {
    S().onlineTimeListeners.Add(listener, std::move(onChanged));
}

void GiftCenterDataController::RaiseOnlineTimeChanged() { S().onlineTimeListeners.Raise(); }

// Plain assignments, so installing again replaces the hooks instead of stacking them. Each looks
// the controller up when it runs and holds no pointer to this one.
void GiftCenterDataController::InstallDayHooks() {
    auto& hooks = StatsDataController::S();
    hooks.clearDailyOnlineGifts = [] {
        auto* me = GiftCenterDataController::Instance();
        // The list is emptied before the event is raised, so listeners that ask again already see
        // the gifts as unclaimed.
        me->dataOnServer.listDailyOnlineGiftClaimedID.clear();
        me->SaveDataOnServer();
        RaiseOnlineTimeChanged();
    };
    hooks.refreshDailyOnlineGifts = [] { RaiseOnlineTimeChanged(); };
}

// ---------------------------------------------------------------- loading and saving

void GiftCenterDataController::GetAndSetData(Action onComplete, OnFail onFail) {
    LoadTableThenRecord(*this, &GiftCenterDataController::GetBaseDataOnServer,
                        &GiftCenterDataController::GetDataOnServer, std::move(onComplete), std::move(onFail));
}

void GiftCenterDataController::GetBaseDataOnServer(Action onComplete, OnFail onFail) {
    // The table's answer may come after this controller is destroyed; the Ref then tests false and
    // `onComplete` is not called.
    engine::Ref<GiftCenterDataController> self(this);
    LoadTitleTable(*this, &GiftCenterDataController::baseData, {kOwner, KEYBASEDATAONSERVER, TableNeed::Required},
                   [self, onComplete] {
                       if (!self) return;
                       L().Info("MinutesToGet BASE.DATA: " + std::to_string(self->baseData.treasureChest.MinutesToGet));
                       if (onComplete) onComplete();
                   },
                   std::move(onFail));
}

void GiftCenterDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    RecordLoad how{kOwner, KEYDATAONSERVER};
    how.keepReadable = true;
    LoadPlayerRecord(
        *this, &GiftCenterDataController::dataOnServer, how, std::move(onComplete),
        std::move(onFail),
        [](GiftCenterDataController& me, Action done, OnFail) {
            me.InstallDayHooks();
            if (done) done();
        },
        // A new player: the defaults are written before the login goes on.
        [](GiftCenterDataController& me, Action done, OnFail fail) {
            L().Info("NoData");
            me.InstallDayHooks();
            // The step ends with the write: `done` and `fail` go to the save, whereas a player
            // with a record goes on at once.
            me.SaveDataOnServer(std::move(done), std::move(fail));
        });
}

std::function<void()> GiftCenterDataController::Restorer() {
    engine::Ref<GiftCenterDataController> self(this);
    // `before` is a copy taken now, so ask for the restorer before marking a claim. It puts back
    // the whole record, including other changes made in between.
    return [self, before = dataOnServer] {
        if (auto* me = self.Get()) {
            me->dataOnServer = before;
            me->SaveDataOnServer();
        }
    };
}

void GiftCenterDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    // Until the record is read, `dataOnServer` holds only defaults, and writing them would replace
    // the player's stored progress.
    if (!RecordReadForSave(dataRead, kOwner, KEYDATAONSERVER, onFail)) return;
    L().Info("Saved Data On Server");
    Gateway().SetPlayerData(KEYDATAONSERVER, Extension::SerializeObject(dataOnServer), std::move(onComplete),
                            SaveFailed(KEYDATAONSERVER, std::move(onFail)));
}

// ---------------------------------------------------------------- online-time gifts

const GiftCenterDataController::DailyOnlineBaseData::Gift* GiftCenterDataController::GetDailyOnlineGiftByID(
    const std::string& giftID) const {
    // The first entry wins when two share an ID. The pointer leads into `baseData`, so it must not
    // be kept across a reload of the table.
    for (const auto& g : baseData.dailyOnline.listGift)
        if (g.GiftID == giftID) return &g;
    return nullptr;
}

int GiftCenterDataController::OnlineMinutesToday() {
    // Integer division drops the started minute: 899 gives 14, so a 15-minute gift opens at 900.
    return StatsDataController::Instance()->onlineTime.DailyOnlineTime / 60;
}

bool GiftCenterDataController::IsDailyOnlineGiftClaimed(const std::string& giftID) const {
    const auto& claimed = dataOnServer.listDailyOnlineGiftClaimedID;
    return std::find(claimed.begin(), claimed.end(), giftID) != claimed.end();
}

bool GiftCenterDataController::IsCanClaimDailyOnlineGift(const std::string& giftID) const {
    const auto* gift = GetDailyOnlineGiftByID(giftID);
    // An unknown ID gives null and is refused before `Time` is read.
    return gift && OnlineMinutesToday() >= gift->Time && !IsDailyOnlineGiftClaimed(giftID);
}

bool GiftCenterDataController::IsCanGetDailyOnlineGift() const {
    const int minutes = OnlineMinutesToday();
    for (const auto& g : baseData.dailyOnline.listGift)
        if (minutes >= g.Time && !IsDailyOnlineGiftClaimed(g.GiftID)) return true;
    return false;
}

bool GiftCenterDataController::ClaimDailyOnlineGift(const std::string& giftID) {
    if (!dataRead || !IsCanClaimDailyOnlineGift(giftID)) return false;
    // The check above refuses an ID already listed, so a claim is stored once until the day hook
    // empties the list.
    dataOnServer.listDailyOnlineGiftClaimedID.push_back(giftID);
    SaveDataOnServer();
    return true;
}

// ---------------------------------------------------------------- day gifts

bool GiftCenterDataController::NotToday(const std::string& stamp) {
    // Never taken counts as another day, even while the server clock is unknown.
    if (stamp.empty()) return true;
    auto now = ServerDay::Now();
    if (!now) return false;  // no server clock read yet: the day cannot be told
    // An unreadable stamp names no day, so not today's.
    return !ServerDay::IsToday(stamp, *now);
}

bool GiftCenterDataController::IsCanGetDailyLoginReward() const {
    const auto& d = dataOnServer;
    // Either stamp missing means no complete streak is held, so a check-in is open whatever the
    // other one says.
    if (d.firstDayCheckIn.empty() || d.lastDayCheckIn.empty()) return true;
    return NotToday(d.lastDayCheckIn);
}

bool GiftCenterDataController::IsCanGetShareFacebookGift() const { return NotToday(dataOnServer.lastDayShareFacebook); }

bool GiftCenterDataController::IsCanGetInviteFriendsGift() const { return NotToday(dataOnServer.lastDayInviteFriend); }

// No day is compared: once the flag is set, this gift stays taken.
bool GiftCenterDataController::IsCanGetSocialGift() const { return !dataOnServer.likedUseOnFacebook; }

void GiftCenterDataController::CheckLoginStreak() {
    auto& d = dataOnServer;
    // No streak has begun, so there is nothing to end and no save is spent.
    if (d.firstDayCheckIn.empty() && d.lastDayCheckIn.empty()) return;
    auto now = ServerDay::Now();
    // Without the server clock a lapse cannot be judged, so the streak is left as it is.
    if (!now) return;
    auto first = ServerDay::Parse(d.firstDayCheckIn);
    auto last = ServerDay::Parse(d.lastDayCheckIn);
    if (!first && last && ServerDay::DaysBetween(*last, *now) < 2) {
        // The last check-in is real: the streak counts again from it instead of losing it.
        L().Warning(std::string(kOwner) + ": unreadable firstDayCheckIn \"" + d.firstDayCheckIn +
                    "\"; the streak counts from lastDayCheckIn \"" + d.lastDayCheckIn + "\"");
        d.firstDayCheckIn = d.lastDayCheckIn;
        SaveDataOnServer();
        return;
    }
    // A streak whose last day cannot be read cannot be told to go on: it starts again.
    bool lapsed = !first || !last || ServerDay::DaysBetween(*last, *now) >= 2;
    // Last check-in on the 10th: on the 11th the difference is 1 and the streak goes on; on the
    // 12th it is 2, a whole day was missed and it ends.
    if (!lapsed) return;
    if (!last)
        L().Warning(std::string(kOwner) + ": unreadable lastDayCheckIn \"" + d.lastDayCheckIn +
                    "\"; the login streak starts again");
    // Both stamps go together, so the day count falls to 0 and the next check-in pays the first
    // entry again.
    d.firstDayCheckIn.clear();
    d.lastDayCheckIn.clear();
    SaveDataOnServer();
}

int GiftCenterDataController::GetDaysClaimed() const {
    auto first = ServerDay::Parse(dataOnServer.firstDayCheckIn);
    auto last = ServerDay::Parse(dataOnServer.lastDayCheckIn);
    if (!first || !last) return 0;
    // Both ends count: first on the 3rd and last on the 5th gives 2 + 1 = 3. A last day before the
    // first would go negative, and the floor of 0 keeps the index made from it in range.
    return std::max(0, ServerDay::DaysBetween(*first, *last) + 1);
}

const GiftCenterDataController::RewardData* GiftCenterDataController::GetRewardOfNextCheckIn() const {
    const auto& list = baseData.dailyLogin.listReward;
    // The modulo below needs a list that is not empty. With 7 entries, 3 days claimed picks index
    // 3, the fourth day's reward, and 7 days claimed picks index 0.
    if (list.empty()) return nullptr;
    // A streak longer than the list starts the list again, so every day pays.
    return &list[size_t(GetDaysClaimed()) % list.size()];
}

bool GiftCenterDataController::CheckIn(RewardData* reward) {
    auto now = ServerDay::Now();
    if (!dataRead || !now) return false;
    // A lapsed streak must be cleared before the reward is chosen, or the old day count would pick
    // it.
    CheckLoginStreak();
    if (!IsCanGetDailyLoginReward()) return false;
    // Read before stamping, because the stamp raises the day count: with 2 days claimed this gives
    // index 2, while afterwards it would give index 3.
    if (reward) {
        const RewardData* next = GetRewardOfNextCheckIn();
        *reward = next ? *next : RewardData{};
    }
    const std::string today = ServerDay::Stamp(*now);
    // The first day is set only when a streak begins; the last day moves with each check-in, and
    // the distance between them is the streak.
    if (dataOnServer.firstDayCheckIn.empty()) dataOnServer.firstDayCheckIn = today;
    dataOnServer.lastDayCheckIn = today;
    SaveDataOnServer();
    return true;
}

bool GiftCenterDataController::TakeShareFacebookGift() {
    auto now = ServerDay::Now();
    // The clock is tested here as well because an empty stamp passes the query without one, and
    // there would be no day to stamp.
    if (!dataRead || !now || !IsCanGetShareFacebookGift()) return false;
    dataOnServer.lastDayShareFacebook = ServerDay::Stamp(*now);
    SaveDataOnServer();
    return true;
}

bool GiftCenterDataController::TakeInviteFriendsGift() {
    auto now = ServerDay::Now();
    if (!dataRead || !now || !IsCanGetInviteFriendsGift()) return false;
    dataOnServer.lastDayInviteFriend = ServerDay::Stamp(*now);
    SaveDataOnServer();
    return true;
}

bool GiftCenterDataController::TakeSocialGift() {
    // Needs no server clock, since a flag is stored and not a day.
    if (!dataRead || !IsCanGetSocialGift()) return false;
    dataOnServer.likedUseOnFacebook = true;
    SaveDataOnServer();
    return true;
}

}  // namespace game::liveops
