/*
 * Holds the player's local counters, career statistics and daily online time, and reads the
 * backend clock they depend on. A tick each second adds to the online time, and every thirtieth
 * second of the total leads to a day check and then a save. Seconds not yet confirmed as saved are
 * counted apart, tied to the account they were counted for, so that a reload can add them to the
 * stored total. Each clock read updates both serverTime and the shared ServerClock. Answers that
 * arrive after the controller is gone change nothing in it.
 */
#include "game/backend/StatsDataController.h"

#include "game/backend/ServerClock.h"

#include "engine/Engine.h"
#include "game/backend/PlayFabManager.h"
#include "game/foundation/Extension.h"

namespace game {

void StatsDataController::RegisterOps(engine::OpRegistrar<StatsDataController>& ops) {
    // The counting timer is started and looked up by this same string, so a rename has to change
    // them together.
    ops.Add("doCountDailyOnlineTime", &StatsDataController::doCountDailyOnlineTime);
}

// ---------------------------------------------------------------- local counters

int StatsDataController::PlayedMatchTimes() { return engine::CurrentWorld().Prefs().GetInt("PlayedMatchTimes", 0); }

void StatsDataController::SetPlayedMatchTimes(int value) {
    auto& prefs = engine::CurrentWorld().Prefs();
    prefs.SetInt("PlayedMatchTimes", value);
    prefs.Save();
}

int StatsDataController::OpenMenuTimes() { return engine::CurrentWorld().Prefs().GetInt("OpenMenuTimes", 0); }

void StatsDataController::SetOpenMenuTimes(int value) {
    auto& prefs = engine::CurrentWorld().Prefs();
    prefs.SetInt("OpenMenuTimes", value);
    prefs.Save();
}

// ---------------------------------------------------------------- career statistics

void StatsDataController::GetDataOnServer(Action onComplete, OnFail onFail) {
    GetStatisticsOnServer(std::move(onComplete), std::move(onFail));
}

void StatsDataController::GetStatisticsOnServer(Action onComplete, OnFail onFail) {
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->GetPlayerStatistics(
        [self, onComplete](const std::vector<PlayFabManager::StatisticValue>& list) {
            if (!self) return;
            auto& d = self->dataOnServer;
            // An empty list resets every statistic to its default. In a list that holds something,
            // a name that is absent leaves its field as it was.
            if (list.empty()) {
                d = DataOnServer{};
            } else {
                auto take = [&](const char* name, int& field) {
                    for (const auto& s : list)
                        if (s.statisticName == name) {
                            field = s.value;
                            return;
                        }
                };
                take("TotalKills", d.TotalKills);
                take("TotalDead", d.TotalDead);
                take("TotalWins", d.TotalWins);
                take("TotalLosses", d.TotalLosses);
                take("TotalScores", d.TotalScores);
            }
            if (onComplete) onComplete();
        },
        [onFail](const std::string& reason) { Fail(onFail, "the player statistics could not be read: " + reason); });
}

void StatsDataController::SaveDataOnServer(Action onComplete, OnFail onFail) {
    SetStatisticsOnServer(std::move(onComplete), std::move(onFail));
}

void StatsDataController::SetStatisticsOnServer(Action onComplete, OnFail onFail) {
    GetWorld().GetLog().Info(std::to_string(dataOnServer.TotalKills));
    std::vector<PlayFabManager::StatisticUpdate> list;
    auto add = [&](const char* name, int value) {
        // Values of zero or less are left out of the update, so a statistic that has not started
        // yet is not sent.
        if (value > 0) list.push_back({name, value});
    };
    add("TotalKills", dataOnServer.TotalKills);
    add("TotalDead", dataOnServer.TotalDead);
    add("TotalWins", dataOnServer.TotalWins);
    add("TotalLosses", dataOnServer.TotalLosses);
    add("TotalScores", dataOnServer.TotalScores);
    // Having nothing to send counts as success; without this the caller would wait for a request
    // that is never made.
    if (list.empty()) {
        if (onComplete) onComplete();
        return;
    }
    PlayFabManager::Instance()->UpdatePlayerStatistics(
        list, std::move(onComplete),
        [onFail](const std::string& reason) { Fail(onFail, "the player statistics could not be saved: " + reason); });
}

// ---------------------------------------------------------------- server time

void StatsDataController::SetLastLoginTime(Action onComplete, OnFail onFail) {
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->GetDateTime(
        [self, onComplete](const ServerDateTime& t) {
            if (!self) return;
            self->serverTime = t;
            // ServerClock compares its own copy with serverTime and takes a difference for a new
            // read, so the two are set together.
            ServerClock::Read(t);
            if (onComplete) onComplete();
        },
        std::move(onFail));
}

void StatsDataController::GetDateTimeOnServer(std::function<void(ServerDateTime)> onComplete, OnFail onFail) {
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->GetDateTime(
        [self, onComplete](const ServerDateTime& t) {
            if (!self) return;
            self->serverTime = t;
            ServerClock::Read(t);
            if (onComplete) onComplete(t);
        },
        std::move(onFail));
}

// ---------------------------------------------------------------- daily online time

bool StatsDataController::IsNewDay(const std::string& stamp, ServerDateTime now) {
    // No stamp means that no day is known to have ended. The save writes an empty one when the
    // backend time has not been read.
    if (stamp.empty()) return false;
    auto saved = ParseServerTime(stamp);
    if (!saved) {
        // An unreadable stamp counts as none: the next save writes a good one.
        GetWorld().GetLog().Warning("OnlineTime: unreadable LastDateTimeSaved \"" + stamp + "\"");
        return false;
    }
    return !IsSameServerDay(*saved, now);
}

void StatsDataController::StartNewDay() {
    // These resets are in memory only; the load and the periodic tick each save after them. The
    // unsaved seconds must go too, or the next load would add yesterday's seconds to the new day.
    onlineTime.DailyOnlineTime = 0;
    dailyCountFromZero = 0;
    unsavedSeconds = 0;
    // The claimed gifts of the day before go, and that is saved now: a claim must not come
    // back after a restart on the new day.
    if (S().clearDailyOnlineGifts) S().clearDailyOnlineGifts();
}

void StatsDataController::GetDailyOnlineTimeOnServer(std::function<void(int)> onComplete, OnFail onFail) {
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->GetDateTime(
        [self, onComplete, onFail](const ServerDateTime& now) {
            if (!self) return;
            self->serverTime = now;
            ServerClock::Read(now);
            const std::string& me = PlayFabManager::Instance()->playFabID;
            // Seconds counted for another account must not be added to this one's record.
            if (self->countedFor != me) self->unsavedSeconds = 0;
            self->countedFor = me;

            std::optional<OnlineTime> stored;
            std::optional<std::string> unreadable;
            // The callbacks fill the locals above by reference, so this read has to answer before
            // the call returns; a later answer would write to variables that no longer exist.
            PlayFabManager::Instance()->GetPlayerData(
                KEY_ONLINE_TIME,
                [&](const std::string& text) {
                    std::string error;
                    stored = Extension::DeserializeObject<OnlineTime>(text, &error);
                    if (!stored) unreadable = error;
                },
                [](const std::string&) {});

            if (unreadable) {
                // A damaged record is refused like every other loader's, and kept: a fresh one
                // saved over it would lose the day's online time for good.
                self->onlineTimeRefused = true;
                std::string why = std::string("malformed \"") + KEY_ONLINE_TIME + "\": " + *unreadable;
                self->GetWorld().GetLog().Error("OnlineTime: unreadable record, kept as it is: " + *unreadable);
                Fail(onFail, why);
                return;
            }
            // A record that reads again lets the periodic tick resume its saves.
            self->onlineTimeRefused = false;
            if (stored) {
                // With 120 seconds stored and 7 counted since the last save, the total becomes
                // 127. Adding the whole running total instead would count the saved part twice.
                self->onlineTime = *stored;
                // Only seconds this record cannot hold yet: those counted since the last save.
                self->onlineTime.DailyOnlineTime += self->unsavedSeconds;
                // The day is checked before the save, which replaces the stored stamp with the
                // current time and would hide the change of day.
                if (self->IsNewDay(self->onlineTime.LastDateTimeSaved, now)) {
                    self->StartNewDay();
                    self->SetDailyOnlineTimeOnServer(-1);
                }
                // Completion does not wait for the new day's save, and it reports 0 when the day
                // has changed.
                if (onComplete) onComplete(self->onlineTime.DailyOnlineTime);
                return;
            }
            // A player without the record (or with an unreadable one): start it now.
            self->onlineTime = OnlineTime{};
            self->onlineTime.DailyOnlineTime = self->unsavedSeconds;
            // Taken now because the tick may raise the total while the write is under way; both
            // outcomes report this same number.
            int seconds = self->onlineTime.DailyOnlineTime;
            self->SetDailyOnlineTimeOnServer(
                -1, [onComplete, seconds] {
                    if (onComplete) onComplete(seconds);
                },
                [self, onComplete, seconds](const std::string&) {
                    // The periodic save tries again; the login goes on meanwhile.
                    if (self) self->GetWorld().GetLog().Warning("OnlineTime: first save failed, retried later");
                    if (onComplete) onComplete(seconds);
                });
        },
        onFail);
}

void StatsDataController::StartCountDailyOnlineTime() {
    // A second repeating timer would count every second twice.
    if (IsInvoking("doCountDailyOnlineTime")) return;
    InvokeRepeating("doCountDailyOnlineTime", 1, 1);
}

void StatsDataController::doCountDailyOnlineTime() {
    const std::string& me = PlayFabManager::Instance()->playFabID;
    if (countedFor != me) {
        unsavedSeconds = 0;
        countedFor = me;
    }
    onlineTime.DailyOnlineTime += 1;
    dailyCountFromZero += 1;
    unsavedSeconds += 1;
    // The total decides, not the time since the last save: after a load of 127 the first save is
    // due at 150, 23 seconds later.
    if (onlineTime.DailyOnlineTime % 30 != 0) return;
    // Counting goes on in memory meanwhile, and the unsaved seconds are added once a later load
    // can read the record.
    if (onlineTimeRefused) return;  // the stored record stays until it can be read
    engine::Ref<StatsDataController> self(this);
    // The day check has to finish first. Saving before it would stamp yesterday's total with
    // today's date, and the reset would not happen.
    CheckNewDay([self] {
        if (!self) return;
        self->SetDailyOnlineTimeOnServer(-1);
        if (S().refreshDailyOnlineGifts) S().refreshDailyOnlineGifts();
    });
}

void StatsDataController::CheckNewDay(Action onComplete) {
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->GetDateTime([self, onComplete](const ServerDateTime& now) {
        if (!self) return;
        self->serverTime = now;
        ServerClock::Read(now);
        // Compares against the stamp of the last load or save, so the caller has to save after
        // this to move the stamp to the new day.
        if (self->IsNewDay(self->onlineTime.LastDateTimeSaved, now)) self->StartNewDay();
        if (onComplete) onComplete();
    });
}

void StatsDataController::SetDailyOnlineTimeOnServer(int dailyOnlineTime, Action onComplete, OnFail onFail) {
    // -1 stands for the running total; another value replaces that total as well as being saved.
    if (dailyOnlineTime == -1) dailyOnlineTime = onlineTime.DailyOnlineTime;
    onlineTime.DailyOnlineTime = dailyOnlineTime;
    // The stamp is the backend time as last read, without the seconds passed since, so callers
    // that need a current one read the clock first.
    onlineTime.LastDateTimeSaved = serverTime ? FormatServerTime(*serverTime) : std::string();
    // Remembers what this write covers, since the tick goes on while it is in flight. If 30
    // seconds were counted and 2 more pass before the answer, 2 stay unsaved. A failed write
    // subtracts nothing, so its seconds remain for the next load.
    int counted = unsavedSeconds;
    std::string account = countedFor;
    engine::Ref<StatsDataController> self(this);
    PlayFabManager::Instance()->SetPlayerData(
        KEY_ONLINE_TIME, Extension::SerializeObject(onlineTime),
        [self, counted, account, onComplete] {
            // An answer for an earlier account leaves the present one's seconds alone. The floor
            // at zero covers overlapping writes: with 60 unsaved, answers covering 30 and then 60
            // would otherwise end at -30. A new day that zeroed the count in between is covered
            // the same way.
            if (self && self->countedFor == account) self->unsavedSeconds = std::max(0, self->unsavedSeconds - counted);
            if (onComplete) onComplete();
        },
        std::move(onFail));
}

}  // namespace game
