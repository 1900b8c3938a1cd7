// The gift center's data on the embedded backend: online-time gifts unlocked by the counted
// seconds and emptied by a new server day, the login streak, and the share, invite and like
// gifts, each ruled by the server day and read back from what the backend stored.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "support/GameFixture.h"

using game::StatsDataController;
using game::liveops::GiftCenterDataController;
using Reward = GiftCenterDataController::RewardData;

namespace {

constexpr const char* kTable = R"({
  "dailyOnline":{"listGift":[
    {"GiftID":"DailyGift_01","Time":15,"listReward":[{"RewardID":"Gold","Quantity":500}]},
    {"GiftID":"DailyGift_02","Time":30,"listReward":[{"RewardID":"Gem","Quantity":5}]}]},
  "dailyLogin":{"listReward":[{"RewardID":"Gold","Quantity":100},{"RewardID":"Gold","Quantity":200},
                              {"RewardID":"Gem","Quantity":3}]},
  "treasureChest":{"MinutesToGet":45}})";

struct GiftCenter : ::testing::Test {
    vtest::SignedInGame s;
    engine::World::Scope use = s.Use();

    void SetUp() override {
        vtest::GameWorld::SetTitleData("GiftCenterBaseData", kTable);
        s.Load([](auto ok, auto fail) { GiftCenterDataController::Instance()->GetAndSetData(ok, fail); });
    }
    static GiftCenterDataController* G() { return GiftCenterDataController::Instance(); }
    static void Today(const char* when) { StatsDataController::Instance()->serverTime = vtest::At(when); }
};

}  // namespace

TEST_F(GiftCenter, ANewPlayerHasEveryDayGiftButTheOnlineOnesAndItsRecordIsWrittenAtLoad) {
    EXPECT_TRUE(s.W().Log().Has("MinutesToGet BASE.DATA: 45"));
    EXPECT_TRUE(s.W().Log().Has("NoData"));
    EXPECT_EQ(s.StoredJson("GiftCenterData"), nlohmann::json::parse(R"({"listDailyOnlineGiftClaimedID":[],
        "firstDayCheckIn":"","lastDayCheckIn":"","lastDayShareFacebook":"","lastDayInviteFriend":"",
        "likedUseOnFacebook":false,"timeToGetTreasureChest":""})"));
    Today("03/10/2026 09:00:00");
    EXPECT_FALSE(G()->IsCanGetDailyOnlineGift());
    EXPECT_TRUE(G()->IsCanGetDailyLoginReward());
    EXPECT_TRUE(G()->IsCanGetShareFacebookGift());
    EXPECT_TRUE(G()->IsCanGetInviteFriendsGift());
    EXPECT_TRUE(G()->IsCanGetSocialGift());
    EXPECT_EQ(G()->GetDaysClaimed(), 0);
    ASSERT_NE(G()->GetDailyOnlineGiftByID("DailyGift_02"), nullptr);
    EXPECT_EQ(G()->GetDailyOnlineGiftByID("DailyGift_09"), nullptr);

    // A table that cannot be read stops the loader, naming it.
    vtest::GameWorld::SetTitleData("GiftCenterBaseData", std::nullopt);
    vtest::Calls calls;
    G()->GetAndSetData(calls.Done(), calls.Failed());
    s.AwaitUntil([&] { return calls.Total() > 0; }, 30, "the loader");
    ASSERT_EQ(calls.reasons.size(), 1u);
    EXPECT_NE(calls.reasons[0].find("GiftCenterBaseData"), std::string::npos);
}

TEST_F(GiftCenter, OnlineGiftsUnlockAsCountedSecondsPassAndANewServerDayEmptiesTheClaims) {
    auto* stats = StatsDataController::Instance();
    s.Load([stats](auto ok, auto fail) { stats->GetDailyOnlineTimeOnServer([ok](int) { ok(); }, fail); });
    int heard = 0;
    engine::GameObject* row = s.tw.Make("OnlineGiftRow");
    GiftCenterDataController::ListenOnlineTime(*row, [&] { ++heard; });

    stats->onlineTime.DailyOnlineTime = 870;
    stats->StartCountDailyOnlineTime();
    s.tw.StepSeconds(29.5f);
    EXPECT_EQ(stats->onlineTime.DailyOnlineTime, 899);
    EXPECT_FALSE(G()->IsCanGetDailyOnlineGift()) << "14 whole minutes";
    EXPECT_FALSE(G()->ClaimDailyOnlineGift("DailyGift_01"));
    s.tw.StepSeconds(1);
    EXPECT_EQ(stats->onlineTime.DailyOnlineTime, 900);
    s.Settle();
    EXPECT_TRUE(G()->IsCanGetDailyOnlineGift());
    EXPECT_TRUE(G()->IsCanClaimDailyOnlineGift("DailyGift_01"));
    EXPECT_FALSE(G()->IsCanClaimDailyOnlineGift("DailyGift_02"));
    EXPECT_GE(heard, 1) << "the periodic save told the rows";

    ASSERT_TRUE(G()->ClaimDailyOnlineGift("DailyGift_01"));
    EXPECT_FALSE(G()->ClaimDailyOnlineGift("DailyGift_01")) << "once a day";
    EXPECT_FALSE(G()->IsCanGetDailyOnlineGift());
    s.Settle();
    EXPECT_EQ(s.StoredJson("GiftCenterData")["listDailyOnlineGiftClaimedID"], nlohmann::json::parse(R"(["DailyGift_01"])"));

    // The server's day turns; the counter's next check starts the new day.
    s.clock->Advance(24 * 3600);
    const int before = heard;
    s.tw.StepSeconds(30);
    s.Settle();
    EXPECT_LT(stats->onlineTime.DailyOnlineTime, 60);
    EXPECT_TRUE(G()->dataOnServer.listDailyOnlineGiftClaimedID.empty());
    EXPECT_TRUE(s.StoredJson("GiftCenterData")["listDailyOnlineGiftClaimedID"].empty()) << "saved at once";
    EXPECT_GT(heard, before);
    EXPECT_FALSE(G()->IsCanGetDailyOnlineGift()) << "no minutes yet on the new day";
    // The same gift is reached and claimed again on the new day.
    stats->onlineTime.DailyOnlineTime = 15 * 60;
    EXPECT_TRUE(G()->ClaimDailyOnlineGift("DailyGift_01"));

    // A destroyed row hears nothing more.
    s.tw->DestroyImmediate(row);
    const int gone = heard;
    GiftCenterDataController::RaiseOnlineTimeChanged();
    EXPECT_EQ(heard, gone);
}

TEST_F(GiftCenter, TheLoginStreakKeepsOneDayGapsBreaksAtTwoAndStartsTheListAgainPastItsEnd) {
    struct Day {
        const char* when;
        int daysBefore;  // days claimed as the panel sees it, after the streak check
        int paid;        // entry of the list the check-in pays
    };
    const Day days[] = {
        {"03/10/2026 09:00:00", 0, 0}, {"03/11/2026 23:00:00", 1, 1}, {"03/12/2026 00:01:00", 2, 2},
        {"03/13/2026 12:00:00", 3, 0},  // past the list's end: the list again
        {"03/16/2026 12:00:00", 0, 0},  // two whole days without a check-in: a new streak
        {"03/17/2026 12:00:00", 1, 1},
    };
    const auto& list = G()->baseData.dailyLogin.listReward;
    for (const Day& d : days) {
        SCOPED_TRACE(d.when);
        Today(d.when);
        G()->CheckLoginStreak();
        EXPECT_EQ(G()->GetDaysClaimed(), d.daysBefore);
        EXPECT_TRUE(G()->IsCanGetDailyLoginReward());
        ASSERT_NE(G()->GetRewardOfNextCheckIn(), nullptr);
        EXPECT_EQ(*G()->GetRewardOfNextCheckIn(), list[size_t(d.paid)]);
        Reward paid;
        ASSERT_TRUE(G()->CheckIn(&paid));
        EXPECT_EQ(paid, list[size_t(d.paid)]);
        EXPECT_EQ(G()->GetDaysClaimed(), d.daysBefore + 1);
        EXPECT_FALSE(G()->IsCanGetDailyLoginReward());
        EXPECT_FALSE(G()->CheckIn()) << "once a day";
    }
    s.Settle();
    auto stored = s.StoredJson("GiftCenterData");
    EXPECT_EQ(stored["firstDayCheckIn"], "03/16/2026 12:00:00");
    EXPECT_EQ(stored["lastDayCheckIn"], "03/17/2026 12:00:00");

    // An unreadable first day does not cost the last check-in: the streak counts from it.
    G()->dataOnServer.firstDayCheckIn = "16.03.2026";
    Today("03/18/2026 12:00:00");
    G()->CheckLoginStreak();
    EXPECT_EQ(G()->GetDaysClaimed(), 1);
    EXPECT_EQ(G()->dataOnServer.lastDayCheckIn, "03/17/2026 12:00:00");
    EXPECT_TRUE(s.W().Log().HasPart("unreadable firstDayCheckIn \"16.03.2026\"; the streak counts from"));
    // An unreadable last day cannot tell the streak went on: it starts again, and says so.
    G()->dataOnServer.lastDayCheckIn = "17.03.2026";
    G()->CheckLoginStreak();
    EXPECT_EQ(G()->GetDaysClaimed(), 0);
    EXPECT_TRUE(G()->dataOnServer.lastDayCheckIn.empty());
    EXPECT_TRUE(s.W().Log().HasPart("unreadable lastDayCheckIn \"17.03.2026\"; the login streak starts again"));
}

TEST_F(GiftCenter, ShareAndInviteGiftsComeBackEachServerDayAndTheLikeGiftOnlyOnce) {
    Today("03/10/2026 22:00:00");
    ASSERT_TRUE(G()->TakeShareFacebookGift());
    EXPECT_FALSE(G()->IsCanGetShareFacebookGift());
    EXPECT_FALSE(G()->TakeShareFacebookGift());
    EXPECT_TRUE(G()->IsCanGetInviteFriendsGift()) << "each gift has its own day";
    ASSERT_TRUE(G()->TakeInviteFriendsGift());
    ASSERT_TRUE(G()->TakeSocialGift());
    EXPECT_FALSE(G()->TakeSocialGift());
    s.Settle();
    auto stored = s.StoredJson("GiftCenterData");
    EXPECT_EQ(stored["lastDayShareFacebook"], "03/10/2026 22:00:00");
    EXPECT_EQ(stored["lastDayInviteFriend"], "03/10/2026 22:00:00");
    EXPECT_EQ(stored["likedUseOnFacebook"], true);

    Today("03/10/2026 23:59:59");
    EXPECT_FALSE(G()->IsCanGetShareFacebookGift());
    EXPECT_FALSE(G()->IsCanGetInviteFriendsGift());
    Today("03/11/2026 00:00:00");
    EXPECT_TRUE(G()->IsCanGetShareFacebookGift());
    EXPECT_TRUE(G()->IsCanGetInviteFriendsGift());
    EXPECT_FALSE(G()->IsCanGetSocialGift()) << "for the life of the account";
    // A day stored in the date-only form reads as that day.
    G()->dataOnServer.lastDayShareFacebook = "03/11/2026";
    EXPECT_FALSE(G()->IsCanGetShareFacebookGift());
}
