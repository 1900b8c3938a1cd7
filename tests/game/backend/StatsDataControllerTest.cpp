/*
 * Checks the player's running statistics, the last server time read and the daily online time
 * against a backend whose clock the tests set. Each value lives twice, in the controller's fields
 * and in the service's records, and the tests compare both, since a save or read may move only one
 * of them. Online time needs an order: sign in and load the player's data, load the daily record,
 * then start the counter. Stepping a world makes the counter run but leaves the service's clock
 * where it was set, so a test moves the date and the elapsed seconds separately.
 */
#include "engine/Engine.h"
#include "game/backend/StatsDataController.h"

#include <gtest/gtest.h>

#include "support/GameFixture.h"
#include "game/foundation/Extension.h"

namespace {

using game::PlayFabManager;
using game::StatsDataController;
using platform::backend::ErrorCode;
using platform::backend::Fault;
using vtest::At;
using vtest::TestWorld;

StatsDataController& Stats() { return *StatsDataController::Instance(); }

class StatsDataControllerTest : public vtest::GameFixture {
protected:
    void SetUp() override {
        // A fixed start lets tests expect exact stamps and place a stored record on the same day
        // or the day before.
        clock->Set(At("03/14/2026 10:00:00"));
        vtest::BackendOptions o;
        o.content = false;  // only what a test publishes
        Open(o);
    }

    // The "OnlineTime" record as the service now holds it, read through a fresh login.
    std::optional<StatsDataController::OnlineTime> StoredOnlineTime(TestWorld& w) {
        // This signs the current player in again, replacing the loaded data; a running counter
        // goes on. The result is empty if the login fails or no record is delivered.
        if (!SignInAndLoad(w)) return std::nullopt;
        std::optional<StatsDataController::OnlineTime> out;
        // No step follows before the return, so this relies on the data loaded by the login and on
        // the callback running inside the call.
        PlayFabManager::Instance()->GetPlayerData(
            "OnlineTime", [&](const std::string& text) { out = game::Extension::DeserializeObject<StatsDataController::OnlineTime>(text); },
            nullptr);
        return out;
    }

    // Stores an "OnlineTime" record for the current world's player.
    void Store(TestWorld& w, const std::string& json) {
        bool done = false;
        PlayFabManager::Instance()->SetPlayerData("OnlineTime", json, [&] { done = true; }, nullptr);
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded. A stored record reaches the online-time load after the next SignInAndLoad.
        ASSERT_TRUE(w.RunUntil([&] { return done; }, 30));
    }

    // seconds is written only when an answer comes. Callers start it at -1 so that an unanswered
    // load cannot pass for a count of 0.
    bool LoadOnlineTime(TestWorld& w, int& seconds) {
        bool done = false;
        Stats().GetDailyOnlineTimeOnServer([&](int s) {
            seconds = s;
            done = true;
        });
        return w.RunUntil([&] { return done; }, 30);
    }
};

TEST_F(StatsDataControllerTest, StatisticsAreSentAsRunningTotalsAndOnlyAboveZero) {
    auto w = MakeWorld("kay");
    ASSERT_TRUE(SignIn(*w));
    bool done = false;
    Stats().SaveDataOnServer([&] { done = true; });
    EXPECT_TRUE(done) << "nothing above 0: completes at once";
    EXPECT_EQ(Client().CountRequests("UpdatePlayerStatistics"), 0);

    // Two match ends: each reads the totals, adds the match's kills, and sends the total.
    for (int kills : {4, 3}) {
        // The first round reads 0 and sends 4, the second reads 4 and sends 7. The service must
        // replace the old value: adding the totals up would give 11.
        done = false;
        Stats().GetStatisticsOnServer([&] {
            Stats().dataOnServer.TotalKills += kills;
            Stats().SaveDataOnServer([&] { done = true; });
        });
        ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    }
    // Cleared so that the 7 below can only have come from the service.
    Stats().dataOnServer = {};
    done = false;
    Stats().GetDataOnServer([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(Stats().dataOnServer.TotalKills, 7);
    EXPECT_TRUE(w->Log().Has("4"));

    // Only the statistics above 0 go; a read that lacks one leaves that field alone.
    Stats().dataOnServer = {};
    // TotalKills is 0 here and is not sent, so the service keeps its 7. Sending the zero would
    // have wiped the total.
    Stats().dataOnServer.TotalScores = 120;
    done = false;
    Stats().SetStatisticsOnServer([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    // This 9 exists only locally. The reply has kills and scores but no deaths, so the field must
    // survive the read.
    Stats().dataOnServer.TotalDead = 9;
    done = false;
    Stats().GetStatisticsOnServer([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(Stats().dataOnServer.TotalKills, 7);
    EXPECT_EQ(Stats().dataOnServer.TotalScores, 120);
    EXPECT_EQ(Stats().dataOnServer.TotalDead, 9);

    // A failed read changes nothing and says so to a caller that asks.
    Client().AddFault("GetPlayerStatistics", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    // Both callbacks are watched: failed ends the wait, and completed shows that the success path
    // did not run as well.
    bool failed = false, completed = false;
    Stats().GetStatisticsOnServer([&] { completed = true; }, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(w->RunUntil([&] { return failed; }, 30));
    EXPECT_FALSE(completed);
    EXPECT_EQ(Stats().dataOnServer.TotalDead, 9);
}

TEST_F(StatsDataControllerTest, AnEmptyStatisticsReadSetsAllToZero) {
    auto w = MakeWorld("lou");
    ASSERT_TRUE(SignIn(*w));
    // The opposite of a reply that lacks one statistic: this new player has none at all, so the
    // stale local 3 must become 0.
    Stats().dataOnServer.TotalWins = 3;
    bool done = false;
    Stats().GetStatisticsOnServer([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(Stats().dataOnServer.TotalWins, 0);
}

TEST_F(StatsDataControllerTest, ServerTimeChangesOnlyWhenATimeReadReturns) {
    auto w = MakeWorld("max");
    ASSERT_TRUE(SignIn(*w));
    // Signing in alone does not read the time; the value stays empty until a time read returns.
    EXPECT_FALSE(Stats().serverTime.has_value());
    bool done = false;
    Stats().SetLastLoginTime([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(game::FormatServerTime(*Stats().serverTime), "03/14/2026 10:00:00");
    // The service moves on by ninety minutes and the world by two seconds, yet the stored time
    // holds until the next read replaces it.
    clock->Set(At("03/14/2026 11:30:00"));
    w->StepSeconds(2);
    EXPECT_EQ(game::FormatServerTime(*Stats().serverTime), "03/14/2026 10:00:00") << "never advanced locally";
    std::optional<game::ServerDateTime> got;
    Stats().GetDateTimeOnServer([&](game::ServerDateTime t) { got = t; });
    ASSERT_TRUE(w->RunUntil([&] { return got.has_value(); }, 30));
    EXPECT_EQ(game::FormatServerTime(*Stats().serverTime), "03/14/2026 11:30:00");

    // A failed read must keep the last known time, 11:30, and must not clear it.
    Client().AddFault("GetTime", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    bool failed = false;
    Stats().SetLastLoginTime([&] { ADD_FAILURE(); }, [&](const std::string&) { failed = true; });
    ASSERT_TRUE(w->RunUntil([&] { return failed; }, 30));
    EXPECT_EQ(game::FormatServerTime(*Stats().serverTime), "03/14/2026 11:30:00");
}

TEST_F(StatsDataControllerTest, ANewPlayersOnlineTimeIsCreatedAtLoginAndSavedEveryThirtySeconds) {
    auto w = MakeWorld("ned");
    ASSERT_TRUE(SignInAndLoad(*w));
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    EXPECT_EQ(seconds, 0);
    // The load answered 0 although no record existed; the fresh login shows that it also wrote
    // one, stamped with the service's time.
    auto stored = StoredOnlineTime(*w);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->LastDateTimeSaved, "03/14/2026 10:00:00");
    EXPECT_EQ(stored->DailyOnlineTime, 0);

    Stats().StartCountDailyOnlineTime();
    Stats().StartCountDailyOnlineTime();  // one counter, however often it is started
    // The save takes its stamp from the service's clock, so this is the exact time expected in the
    // stored record.
    clock->Set(At("03/14/2026 10:00:30"));
    w->StepSeconds(31, 0.25f);
    // Two counters would have reached 62. The local count is one ahead of the stored 30 because
    // the save happens on the thirtieth second and the next one is not due until the sixtieth.
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, 31);
    stored = StoredOnlineTime(*w);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->DailyOnlineTime, 30);
    EXPECT_EQ(stored->LastDateTimeSaved, "03/14/2026 10:00:30");
    EXPECT_EQ(Stats().dailyCountFromZero, 31);
}

TEST_F(StatsDataControllerTest, ARunAcrossMidnightStartsTheDayOnceAndSavesTheGiftCenterAtOnce) {
    auto w = MakeWorld("ona");
    ASSERT_TRUE(SignInAndLoad(*w));
    int cleared = 0, refreshed = 0;
    StatsDataController::S().clearDailyOnlineGifts = [&] { ++cleared; };
    StatsDataController::S().refreshDailyOnlineGifts = [&] { ++refreshed; };
    // Set before the load so that the record belongs to the 14th and the first minute of counting
    // stays within that day.
    clock->Set(At("03/14/2026 23:59:00"));
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    Stats().StartCountDailyOnlineTime();
    // The extra half second puts the end clearly past the sixtieth count, so the checks at 30 and
    // 60 have both run: two refreshes, and no clearing while the date is the same.
    w->StepSeconds(60.5f, 0.25f);
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, 60);
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(cleared, 0);

    // The next check, thirty seconds on, is the first to see the new date. Without the reset the
    // count would stand at 90.
    clock->Set(At("03/15/2026 00:00:10"));
    w->StepSeconds(30, 0.25f);
    EXPECT_EQ(cleared, 1);
    EXPECT_LT(Stats().onlineTime.DailyOnlineTime, 30) << "zeroed at the first check after midnight";
    auto stored = StoredOnlineTime(*w);
    ASSERT_TRUE(stored.has_value());
    // The new date has to be stored together with the reset. With the stamp left on the 14th, a
    // later comparison would find a new day again and clear the gifts twice.
    EXPECT_EQ(stored->LastDateTimeSaved, "03/15/2026 00:00:10");

    // Later checks of the same day leave it growing.
    int before = Stats().onlineTime.DailyOnlineTime;
    // Two more checks run in this minute, both on the 15th, so the full 60 seconds are added and
    // cleared stays at 1. The counter also has to survive the login made by StoredOnlineTime.
    clock->Set(At("03/15/2026 00:05:00"));
    w->StepSeconds(60, 0.25f);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, before + 60);
}

TEST_F(StatsDataControllerTest, TheFirstLoginOfADayStartsFromZeroAndAnEarlierLoginOfTheSameDayKeepsCounting) {
    auto w = MakeWorld("pat");
    ASSERT_TRUE(SignIn(*w));
    // Saved the evening before: the 900 seconds belong to the 13th and must not carry over to the
    // 14th.
    Store(*w, R"({"LastDateTimeSaved":"03/13/2026 22:00:00","DailyOnlineTime":900})");
    ASSERT_TRUE(SignInAndLoad(*w));
    int cleared = 0;
    StatsDataController::S().clearDailyOnlineGifts = [&] { ++cleared; };
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(cleared, 1);
    // The reset is saved in the background of the load, so a few steps let it reach the service
    // before the record is read back.
    w->Step(3);
    auto stored = StoredOnlineTime(*w);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->DailyOnlineTime, 0);
    EXPECT_EQ(stored->LastDateTimeSaved, "03/14/2026 10:00:00");

    // Two hours old but of the same date, so the 600 seconds stand and the gifts are not cleared a
    // second time.
    Store(*w, R"({"LastDateTimeSaved":"03/14/2026 08:00:00","DailyOnlineTime":600})");
    ASSERT_TRUE(SignInAndLoad(*w));
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    EXPECT_EQ(seconds, 600);
    EXPECT_EQ(cleared, 1);
}

TEST_F(StatsDataControllerTest, AReLoginCountsNoSecondTwiceAndRunsOneCounter) {
    auto w = MakeWorld("quin");
    ASSERT_TRUE(SignInAndLoad(*w));
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    Stats().StartCountDailyOnlineTime();
    w->StepSeconds(40.5f, 0.25f);  // saved at 30, ten seconds not yet saved
    ASSERT_EQ(Stats().onlineTime.DailyOnlineTime, 40);

    // A fresh login of the same run: the record holds 30, the ten unsaved seconds are added.
    ASSERT_TRUE(SignInAndLoad(*w));
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    // The record's 30 plus the 10 counted since that save. Taking the record alone would lose ten
    // seconds, and adding the whole local count would give 70.
    EXPECT_EQ(seconds, 40);
    Stats().StartCountDailyOnlineTime();
    // A second counter left over from the first login would bring this to 60.
    w->StepSeconds(10, 0.25f);
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, 50) << "one second per second, not two";
}

TEST_F(StatsDataControllerTest, AnUnreadableStampIsNoDayCheckAndADamagedRecordIsRefusedAndKept) {
    auto w = MakeWorld("rae");
    ASSERT_TRUE(SignIn(*w));
    // The count is valid and only the stamp cannot be parsed. With no date to compare, the 70
    // seconds are kept and not treated as a new day.
    Store(*w, R"({"LastDateTimeSaved":"yesterday","DailyOnlineTime":70})");
    ASSERT_TRUE(SignInAndLoad(*w));
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    EXPECT_EQ(seconds, 70) << "no day check on an unreadable stamp";

    // Cut short, trailing bytes, a field of the wrong type: refused with the reason, and the
    // record the service keeps is the damaged one, untouched, also by the running counter.
    const char* damaged[] = {R"({"LastDateTimeSaved":"03/14/2026 08:00:00","DailyOn)",
                             R"({"LastDateTimeSaved":"03/14/2026 08:00:00","DailyOnlineTime":600}xx)",
                             R"({"LastDateTimeSaved":"03/14/2026 08:00:00","DailyOnlineTime":"many"})",
                             R"({"LastDateTimeSaved":"03/14/2026 08:00:00","DailyOnlineTime":[600]})"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        Store(*w, text);
        ASSERT_TRUE(SignInAndLoad(*w));
        // Cleared in each round so that the log line expected below comes from this record and not
        // from the one before.
        w->W().GetLog().Clear();
        bool completed = false;
        std::string why;
        Stats().GetDailyOnlineTimeOnServer([&](int) { completed = true; }, [&](const std::string& r) { why = r; });
        // Either answer ends the wait, so a damaged record that is accepted fails at the next
        // check and not by running out of time.
        ASSERT_TRUE(w->RunUntil([&] { return completed || !why.empty(); }, 30));
        EXPECT_FALSE(completed);
        // rfind from position 0 is a prefix test; the rest of the reason may differ with the kind
        // of damage.
        EXPECT_EQ(why.rfind("malformed \"OnlineTime\": ", 0), 0u) << why;
        EXPECT_TRUE(w->Log().HasPart("OnlineTime: unreadable record, kept as it is"));
        Stats().StartCountDailyOnlineTime();
        // Long enough to pass the thirty-second save, which would overwrite the damaged record if
        // the refusal did not hold it back.
        w->StepSeconds(35);
        ASSERT_TRUE(SignInAndLoad(*w));
        std::string kept;
        PlayFabManager::Instance()->GetPlayerData("OnlineTime", [&](const std::string& t) { kept = t; });
        EXPECT_EQ(kept, text);
        // Stopped by name so that this round's counter does not run on into the next record.
        Stats().CancelInvoke("doCountDailyOnlineTime");
    }
}

TEST_F(StatsDataControllerTest, AFailedFirstSaveStillLetsTheLoginGoOn) {
    auto w = MakeWorld("sam");
    ASSERT_TRUE(SignInAndLoad(*w));
    // A new player's load has to store a first record. When that write fails, the load must still
    // answer with 0, or whatever waits for it would be stuck.
    Client().AddFault("UpdateUserData", Fault::Failing(ErrorCode::ServiceUnavailable, "down"));
    int seconds = -1;
    ASSERT_TRUE(LoadOnlineTime(*w, seconds));
    EXPECT_EQ(seconds, 0);
}

TEST_F(StatsDataControllerTest, SaveWithMinusOneKeepsTheCountAndZeroStoresZero) {
    auto w = MakeWorld("tia");
    ASSERT_TRUE(SignInAndLoad(*w));
    bool done = false;
    // The time is read first because the saved record carries it as its stamp, seen in the
    // serialized text at the end.
    Stats().SetLastLoginTime([&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    Stats().onlineTime.DailyOnlineTime = 77;
    done = false;
    // -1 asks for the current count to be saved, here 77. Zero cannot serve for that, since it is
    // a real value that resets the count, as the second save shows.
    Stats().SetDailyOnlineTimeOnServer(-1, [&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, 77);
    EXPECT_EQ(StoredOnlineTime(*w)->DailyOnlineTime, 77);
    done = false;
    Stats().SetDailyOnlineTimeOnServer(0, [&] { done = true; });
    ASSERT_TRUE(w->RunUntil([&] { return done; }, 30));
    EXPECT_EQ(Stats().onlineTime.DailyOnlineTime, 0);
    // The exact text is compared, so field names, their order and the absence of spaces are all
    // part of the stored format.
    EXPECT_EQ(game::Extension::SerializeObject(Stats().onlineTime),
              R"({"LastDateTimeSaved":"03/14/2026 10:00:00","DailyOnlineTime":0})");
}

TEST_F(StatsDataControllerTest, LocalCountersLiveInThePreferences) {
    auto w = MakeWorld("uma");
    // A counter that was never written reads as 0. No sign-in is needed, as these values are kept
    // in the world's preferences and not on the service.
    EXPECT_EQ(StatsDataController::PlayedMatchTimes(), 0);
    StatsDataController::SetPlayedMatchTimes(3);
    StatsDataController::SetOpenMenuTimes(5);
    EXPECT_EQ(w->W().Prefs().GetInt("PlayedMatchTimes"), 3);
    EXPECT_EQ(StatsDataController::OpenMenuTimes(), 5);
}

}  // namespace
