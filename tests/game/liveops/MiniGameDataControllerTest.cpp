// The lucky wheel's data on the embedded backend: the free spin spent and back after its
// countdown (and never twice while the server's time is on its way), stored and restored across
// runs, extra spins from videos, and the layout draw, which always ends with a full wheel.
#include <gtest/gtest.h>

#include <set>

#include "engine/GameObject.h"
#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include "game/economy/ItemDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/rewards/RewardDataController.h"
#include "support/GameFixture.h"

using game::StatsDataController;
using game::liveops::MiniGameDataController;
using Reward = MiniGameDataController::RewardData;
namespace bk = platform::backend;

namespace {

// Fixture for the wheel tests. The use scope is declared after s, so it is released before the
// game it points at is destroyed. M() asks for the instance on every call instead of keeping a
// pointer, because a test that starts a second run needs it to answer for whichever world is then
// in use.
struct Wheel : ::testing::Test {
    vtest::SignedInGame s;
    engine::World::Scope use = s.Use();

    // Items and reward tables come first because the layout draw picks from them, and the clock is
    // read before any wheel load, since the waits are measured against the server's time. The
    // wheel itself is left out, so that a test can store a record or set up another run before
    // calling LoadWheel.
    void SetUp() override {
        s.LoadItems();
        s.Load([](auto ok, auto fail) { game::rewards::RewardDataController::Instance()->GetAndSetData(ok, fail); });
        ReadClock(s);
    }
    static void ReadClock(vtest::GameWorld& w) {
        w.Load([](auto ok, auto fail) { StatsDataController::Instance()->SetLastLoginTime(ok, fail); });
    }
    // Waits for the first answer of either kind, then settles before counting, so that a second
    // answer arriving late would be caught as well. One completion out of a total of one also
    // rules out a failure.
    static void LoadWheel(vtest::GameWorld& w) {
        vtest::Calls calls;
        MiniGameDataController::Instance()->GetAndSetData(calls.Done(), calls.Failed());
        w.AwaitUntil([&] { return calls.Total() > 0; }, 60, "the wheel's loader");
        w.Settle();
        EXPECT_EQ(calls.completes, 1);
        EXPECT_EQ(calls.Total(), 1) << "the loader answers once";
    }
    static MiniGameDataController* M() { return MiniGameDataController::Instance(); }
};

}  // namespace

// Follows one free spin through its whole cycle: spent, waited for, given back and stored. The
// stored return of 01/02/2026 01:00:00 is one day after a spend at 01/01/2026 01:00:00. Had the
// wait been counted from the last read, before the Advance, the stored moment would be about an
// hour earlier.
TEST_F(Wheel, TheFreeSpinIsSpentAndComesBackOneTickAfterItsCountdown) {
    LoadWheel(s);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 1) << "a new player has the free spin";
    EXPECT_EQ(s.StoredJson("MiniGamesData")["LastDaySaved"], "");
    int heard = 0;
    MiniGameDataController::ListenSpins(*s.tw.Make("WheelPanel"), [&] { ++heard; });

    s.clock->Advance(3600);  // the server's time now is an hour past the one last read
    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0);
    // Waiting from the spend on, before the time answers: the last read plus the real time since,
    // less the part of a second the stored moment does not keep.
    EXPECT_GE(M()->secondsRemaining, 86399);
    EXPECT_LE(M()->secondsRemaining, 86400);
    EXPECT_FALSE(M()->ConsumeWheelOfPown(1)) << "no spin left";
    s.Settle();
    EXPECT_EQ(s.StoredJson("MiniGamesData")["LastDaySaved"], "01/02/2026 01:00:00") << "S + 86400 s";
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 0);
    // Only a lower bound, because the spend may be announced more than once: the count changes at
    // the spend and the wait may be set again when the time answers.
    EXPECT_GE(heard, 1);

    // The count is overwritten to skip the day. The extra 0.05 s makes sure that two whole ticks
    // fit despite frame rounding: 2, 1, 0. The spin is given on the tick that takes the count
    // below zero, so zero itself still means waiting.
    M()->secondsRemaining = 2;
    s.tw.StepSeconds(2.05f);
    EXPECT_EQ(M()->secondsRemaining, 0);
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0) << "not at zero";
    s.tw.StepSeconds(1);
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 1) << "one tick after";
    // The timer keeps running with a count below zero, and these five further ticks must not each
    // hand out another spin.
    s.tw.StepSeconds(5);
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 1) << "never more than one";
    s.Settle();
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 1);
}

TEST_F(Wheel, ASpinSpentWhileTheServerTimeIsSlowOrFailingNeverComesBackEarly) {
    LoadWheel(s);
    // The spin came back through the countdown: the timer runs, its count below zero.
    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    s.Settle();
    // From zero, a single tick gives the spin back and leaves the count negative with the timer
    // running. That is the delicate starting point for the next spend: if the old count stayed in
    // place until the time answered, the very next tick would return the spin just used.
    M()->secondsRemaining = 0;
    s.tw.StepSeconds(1.05f);
    ASSERT_EQ(M()->dataOnServer.WheelOfPownTimes, 1);

    // Spent again while the time takes five seconds to answer.
    s.Client().AddFault("GetTime", bk::Fault::Delaying(5));
    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    // Four seconds stay inside the five-second delay, so each pass checks a tick at which the
    // server's answer is still missing. The two seconds after the loop carry the test past the
    // answer, which must not return the spin either.
    for (int i = 0; i < 4; ++i) {
        s.tw.StepSeconds(1);
        EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0) << "second " << i;
        EXPECT_FALSE(M()->ConsumeWheelOfPown(1));
    }
    s.tw.StepSeconds(2);
    s.Settle();
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0);
    // A loose bound for a full day of 86400 s less the few seconds stepped since the spend. It
    // tells a fresh wait from a leftover count near zero.
    EXPECT_GT(M()->secondsRemaining, 86000);

    // And when the time never answers, the wait runs from the last time read and is stored.
    M()->dataOnServer.WheelOfPownTimes = 1;
    // Taken before the spend with no frame in between, so that both start from the same estimate
    // of the server's time. Now() is dereferenced without a check, which relies on the clock read
    // in SetUp.
    const std::string last = game::FormatServerTime(*game::ServerClock::Now() + std::chrono::hours(24));
    s.Client().AddFault("GetTime", bk::Fault::Failing(bk::ErrorCode::ServiceUnavailable, "down"));
    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    s.tw.StepSeconds(3);
    s.Settle();
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 0);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["LastDaySaved"], last);
}

// The first case has 100 s left, so the spin stays away and the countdown resumes at 100. In the
// second the return passed 30 s ago, so the load itself gives the spin, and the count stays at -30
// instead of being raised to zero.
TEST_F(Wheel, AStoredWaitIsRestoredAtTheNextRunAndEndsThereWhenItsTimeHasPassed) {
    LoadWheel(s);
    struct Case {
        int64_t backIn;  // seconds from the server's time to the stored return
        int spins;
        int remaining;
    };
    const Case cases[] = {{100, 0, 100}, {-30, 1, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backIn);
        const auto now = s.clock->Now();
        // The record is written before the next run starts, so that run finds it at login. It
        // holds 0 free spins in both cases, which means that a 1 seen later can only come from the
        // loader comparing LastDaySaved with the server's time. Tickets and extra spins are there
        // to show that the rest of the record survives.
        s.StoreRecord("MiniGamesData", R"({"currentLuckyWheelRewards":[{"RewardID":"Gold","Quantity":100}],
            "MiniGameTickets":4,"WheelOfPownTimes":0,"LastDaySaved":")" +
                                           game::FormatServerTime(now + std::chrono::seconds(c.backIn)) +
                                           R"(","VideoCounter":1,"LastVideoDaySaved":"","ExtraSpins":2})");
        auto later = s.NextRun();
        // From here to the end of the pass, M() answers for the later run. The scope is declared
        // after the run it uses and so ends before it.
        auto use2 = later->Use();
        later->LoadItems();
        ReadClock(*later);
        LoadWheel(*later);
        EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, c.spins);
        EXPECT_EQ(M()->secondsRemaining, c.remaining);
        EXPECT_EQ(M()->dataOnServer.MiniGameTickets, 4);
        EXPECT_EQ(M()->dataOnServer.ExtraSpins, 2);
        EXPECT_EQ(M()->dataOnServer.currentLuckyWheelRewards, (std::vector<Reward>{{"Gold", 100}}));
        EXPECT_EQ(later->StoredJson("MiniGamesData")["WheelOfPownTimes"], c.spins);
        if (c.spins == 0) {
            later->tw.StepSeconds(10.05f);
            EXPECT_EQ(M()->secondsRemaining, c.remaining - 10) << "the countdown goes on";
        }
    }
}

TEST_F(Wheel, ChangesMadeRightAfterTheLoadSurviveTheControllersFirstFrames) {
    LoadWheel(s);
    // In the same frame as the load, before the controller has started.
    M()->AddTicket(3);
    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    // Ten frames give the controller time to start. If its start applied the login record again,
    // the tickets would fall from 3 to 0 and the spent spin would be back at 1.
    s.tw.Step(10);
    s.Settle();
    EXPECT_EQ(M()->dataOnServer.MiniGameTickets, 3);
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 0) << "the login-time record is not applied again";
    EXPECT_EQ(s.StoredJson("MiniGamesData")["MiniGameTickets"], 3);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["WheelOfPownTimes"], 0);
}

// Three videos make one extra spin and set the counter back to 0, so SpinsAvailable is 1 extra + 1
// free = 2. Spending one takes the extra spin and starts no wait: LastDaySaved stays empty,
// because only the free spin has a countdown.
TEST_F(Wheel, ExtraSpinsFromVideosAreSpentBeforeTheFreeSpin) {
    LoadWheel(s);
    ASSERT_EQ(M()->baseData.videosForExtraSpin, 3) << "the shipped table";
    M()->NewVideoWatched();
    M()->NewVideoWatched();
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 0);
    EXPECT_EQ(M()->dataOnServer.VideoCounter, 2);
    M()->NewVideoWatched();
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 1);
    EXPECT_EQ(M()->dataOnServer.VideoCounter, 0);
    EXPECT_EQ(M()->SpinsAvailable(), 2);

    ASSERT_TRUE(M()->ConsumeWheelOfPown(1));
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 0);
    EXPECT_EQ(M()->dataOnServer.WheelOfPownTimes, 1) << "the free spin is kept";
    EXPECT_EQ(M()->dataOnServer.LastDaySaved, "");
    s.Settle();
    auto stored = s.StoredJson("MiniGamesData");
    EXPECT_EQ(stored["ExtraSpins"], 0);
    EXPECT_EQ(stored["WheelOfPownTimes"], 1);
    EXPECT_EQ(stored["LastDaySaved"], "");

    // With 0 videos for a spin, every video gives one.
    M()->baseData.videosForExtraSpin = 0;
    M()->NewVideoWatched();
    EXPECT_EQ(M()->dataOnServer.ExtraSpins, 1);
}

// The draw is random, hence the hundred repetitions. Golds and gems come as 4 + 3 or 5 + 2, always
// 7, and one gift pack, one item and one buff item bring the wheel to 10. As these counts add up
// to the layout's size, a reward of some other kind would break one of them.
TEST_F(Wheel, TheShippedTableDrawsTheRecipesLayout) {
    LoadWheel(s);
    for (int draw = 0; draw < 100; ++draw) {
        auto layout = M()->GetLuckyWheelRewards(false);
        ASSERT_EQ(layout.size(), 10u);
        int gold = 0, gem = 0, pack = 0, item = 0, buff = 0;
        for (const Reward& r : layout) {
            EXPECT_GT(r.Quantity, 0) << r.RewardID;
            if (r.RewardID == "Gold") ++gold;
            else if (r.RewardID == "Gem") ++gem;
            else if (r.RewardID.rfind("GiftPack", 0) == 0) ++pack;
            else if (r.RewardID.rfind("BuffItem", 0) == 0) ++buff;
            else if (r.RewardID.rfind("Item_", 0) == 0) {
                ++item;
                EXPECT_EQ(r.RewardID.find("Energy"), std::string::npos);
            }
        }
        EXPECT_TRUE(gold == 4 || gold == 5) << gold;
        EXPECT_TRUE(gem == 2 || gem == 3) << gem;
        EXPECT_EQ(gold + gem, 7);
        EXPECT_EQ(pack, 1);
        EXPECT_EQ(item, 1);
        EXPECT_EQ(buff, 1);
    }
    // Passing true also keeps the drawn layout in the player's data and stores it, so the wheel
    // shown later is the one drawn here.
    auto stored = M()->GetLuckyWheelRewards(true);
    s.Settle();
    EXPECT_EQ(M()->dataOnServer.currentLuckyWheelRewards, stored);
    EXPECT_EQ(s.StoredJson("MiniGamesData")["currentLuckyWheelRewards"].size(), 10u);
}

TEST_F(Wheel, TwoGoldsNeverShareAQuantityAndTablesOutsideTheLimitsStillFillTheWheel) {
    LoadWheel(s);
    // wheel and packs are references into the live tables, so changing them changes the next draw.
    // The shipped copies are what each case is reset from.
    auto& wheel = M()->baseData.luckyWheelBaseData;
    const auto shipped = wheel;
    auto* items = game::economy::ItemDataController::Instance();
    const auto shippedItems = items->baseData;
    auto& packs = game::rewards::RewardDataController::Instance()->baseData.giftPackRewards.listGiftPack;
    const auto shippedPacks = packs;
    // Finds the row anew on each call. A reference kept across the resets below could dangle,
    // since assigning the table may replace its rows. An unknown id throws, so a misspelt one
    // cannot pass unnoticed.
    auto row = [&](const std::string& id) -> std::vector<int>& {
        for (auto& r : wheel.ListRewardDetail)
            if (r.RewardID == id) return r.Quantity;
        throw std::runtime_error("no row " + id);
    };

    // Two spread golds, two gems and the three prizes: no extra gold.
    wheel.TotalSlots = 7;
    wheel.GoldSlots = {2};
    wheel.GemSlots = {2};
    row("Gold") = {100, 200};
    // With exactly two quantities for two golds, the pair must be 100 and 200 in some order.
    // Repeating the draw makes a chance repeat of one quantity likely to show.
    for (int draw = 0; draw < 50; ++draw) {
        std::vector<int> golds;
        for (const Reward& r : M()->GetLuckyWheelRewards(false))
            if (r.RewardID == "Gold") golds.push_back(r.Quantity);
        ASSERT_EQ(golds.size(), 2u);
        EXPECT_NE(golds[0], golds[1]);
    }

    struct Case {
        const char* what;
        std::function<void()> set;
        size_t slots;
    };
    // Each case breaks one assumption of the draw. Four golds on a ring of five slots cannot all
    // be kept apart, seven golds and gems must be cut to three slots, and a negative slot count
    // gives an empty layout. Missing rows, items or packs must still leave ten filled slots.
    const Case cases[] = {
        {"one gold quantity for four golds", [&] { wheel.GoldSlots = {4}; row("Gold") = {100}; }, 10},
        {"one gem quantity for three gems", [&] { wheel.GemSlots = {3}; row("Gem") = {5}; }, 10},
        {"only energy items", [&] { items->baseData.listItem.resize(1); items->baseData.listItem[0].ID = "Item_Energy"; }, 10},
        {"no buff items and no gift packs", [&] {
             items->baseData.listBuffItem.clear();
             packs.clear();
         }, 10},
        {"golds that meet around a small wheel", [&] { wheel.TotalSlots = 5; wheel.GoldSlots = {4}; wheel.GemSlots = {1}; }, 5},
        {"more golds and gems than slots", [&] { wheel.TotalSlots = 3; wheel.GoldSlots = {4}; wheel.GemSlots = {3}; }, 3},
        {"no slots", [&] { wheel.TotalSlots = -2; }, 0},
        {"no rows at all", [&] { wheel.ListRewardDetail.clear(); }, 10},
        {"empty slot choices", [&] { wheel.GoldSlots.clear(); wheel.GemSlots.clear(); }, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three tables are reset before the case is applied, so that no case inherits the
        // damage done by the one before it.
        wheel = shipped;
        items->baseData = shippedItems;
        packs = shippedPacks;
        c.set();
        for (int draw = 0; draw < 20; ++draw) {
            auto layout = M()->GetLuckyWheelRewards(false);
            ASSERT_EQ(layout.size(), c.slots);
            for (const Reward& r : layout) {
                EXPECT_FALSE(r.RewardID.empty()) << "every slot holds a reward";
                EXPECT_EQ(r.RewardID.find("Energy"), std::string::npos);
            }
        }
    }
}
