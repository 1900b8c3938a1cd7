// The ranking dialog as the player uses it, on the embedded backend with seeded players: pages
// of both boards, answers that come late or out of order, the own row, the reward area and the
// daily claim.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/foundation/DialogController.h"
#include "game/liveops/RankingDataController.h"
#include "game/liveops/RankingDialog.h"
#include "game/liveops/RankingPlayerItem.h"
#include "game/rewards/CongratulationDialog.h"
#include "support/GameFixture.h"

using game::liveops::RankingDataController;
using game::liveops::RankingDialog;
using game::liveops::RankingPlayerItem;
using Type = RankingDataController::RankingType;
namespace bk = platform::backend;

namespace {

constexpr const char* kBrackets = R"({"ResetAfterDays":7,
  "ListRewardPVP":[{"Positions":[1,3],"ListReward":[{"RewardID":"Gold","Quantity":900}]},
                   {"Positions":[4,10],"ListReward":[{"RewardID":"Gold","Quantity":400},{"RewardID":"Gem","Quantity":3}]}],
  "ListRewardZombie":[{"Positions":[1,2],"ListReward":[{"RewardID":"Gem","Quantity":7}]}]})";
constexpr int kSeeded = 60;
const std::string kMain = "DialogRoot/RankingDialog/Main/";

struct RankingScreen : ::testing::Test {
    vtest::SignedInGame s;
    engine::World::Scope use = s.Use();

    // Seed i has 1000 - 2i kills and, for the first five, 500 - 10i zombie score; the even
    // ones published a profile.
    void SetUp() override {
        for (int i = 0; i < kSeeded; ++i) {
            auto in = s.service->LoginWithCustomID("VEXMORA", "seed-" + std::to_string(i), true);
            ASSERT_TRUE(in);
            const std::string ticket = in.Value().sessionTicket;
            std::vector<bk::StatisticUpdate> stats{{"TotalKills", 1000 - 2 * i}};
            if (i < 5) stats.push_back({"TotalScores", 500 - 10 * i});
            ASSERT_TRUE(s.service->UpdatePlayerStatistics(ticket, stats));
            if (i % 2 == 0) {
                ASSERT_TRUE(s.service->UpdateUserPublisherData(
                    ticket, {{"DisplayName", "Seed " + std::to_string(i)}, {"CountryCode", "VN"}, {"Level", "20"},
                             {"AchievementRank", "3"}, {"Kills", "1"}, {"Dead", "0"}, {"Wins", "0"}, {"Losses", "0"}}));
            }
        }
        vtest::GameWorld::SetTitleData("RankingBaseData_2.0", kBrackets);
        game::StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 10:00:00");
        s.LoadRewardOwners();
    }
    void MyTotals(int kills, int scores) {
        auto* stats = game::StatsDataController::Instance();
        stats->dataOnServer.TotalKills = kills;
        stats->dataOnServer.TotalScores = scores;
        s.Load([stats](auto ok, auto fail) { stats->SetStatisticsOnServer(ok, fail); });
        s.Load([](auto ok, auto fail) { RankingDataController::Instance()->GetAndSetData(ok, fail); });
    }
    RankingDialog* Open() {
        game::DialogController::Show(RankingDialog::kName);
        s.tw.StepSeconds(0.5f);
        RankingDialog* d = s.Dialog<RankingDialog>(RankingDialog::kName);
        if (d) AwaitPage(d);
        return d;
    }
    void AwaitPage(RankingDialog* d) {
        s.AwaitUntil([d] { return !d->isGetting; }, 120, "the page");
        s.tw.Step();  // the replaced rows are gone at the end of the frame
    }
    // The rows shown: "#position name value", top to bottom.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        engine::GameObject* list = s.ui.Find(kMain + "ListView/ListPlayer");
        if (!list || !list->ActiveInHierarchy()) return out;
        for (engine::Transform* c : list->GetTransform().Children())
            if (auto* item = c->GetGameObject().GetComponent<RankingPlayerItem>())
                out.push_back(item->assignObjects.rankIndex->GetText() + " " + item->assignObjects.value->GetText());
        return out;
    }
    bool Active(const std::string& path) {
        engine::GameObject* go = s.ui.Find(kMain + path);
        return go && go->ActiveInHierarchy();
    }
};

}  // namespace

TEST_F(RankingScreen, PagesOfFiftyFollowTheBoardAndNextWaitsForTheLoadingPage) {
    MyTotals(995, 0);  // position 4
    RankingDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(s.Read(kMain + "CurrentSelectPositions"), "0-50");
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0], "#1 1000");
    EXPECT_EQ(rows[3], "#4 995") << "the player stands among the seeds";
    EXPECT_EQ(rows[49], "#50 904");
    EXPECT_FALSE(Active("GettingIcon"));
    EXPECT_TRUE(Active("PVPHeader"));
    EXPECT_FALSE(Active("ZombieHeader"));

    // Next while the second page loads does nothing; Prev neither.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Delaying(0.5));
    ASSERT_TRUE(s.Press(kMain + "NextButton"));
    EXPECT_TRUE(d->isGetting);
    EXPECT_TRUE(Active("GettingIcon"));
    s.Press(kMain + "NextButton");
    s.Press(kMain + "PrevButton");
    EXPECT_EQ(d->currentPositionIndex, 1);
    AwaitPage(d);
    EXPECT_EQ(s.Read(kMain + "CurrentSelectPositions"), "50-100");
    rows = Rows();
    ASSERT_EQ(rows.size(), size_t(kSeeded + 1 - 50));
    EXPECT_EQ(rows[0], "#51 902");

    // Past the board's end: an empty page says so.
    s.Press(kMain + "NextButton");
    AwaitPage(d);
    EXPECT_EQ(s.Read(kMain + "CurrentSelectPositions"), "100-150");
    EXPECT_TRUE(Active("EmptyPlayersAlert"));
    EXPECT_FALSE(Active("ListView/ListPlayer"));
    s.Press(kMain + "PrevButton");
    AwaitPage(d);
    EXPECT_EQ(Rows().size(), size_t(kSeeded + 1 - 50));
}

TEST_F(RankingScreen, AnswersOfAnOlderRequestNeverShowRowsOfAnotherPageOrTab) {
    MyTotals(995, 0);
    RankingDialog* d = Open();
    ASSERT_NE(d, nullptr);

    // The battle board's second page answers late; the zombie tab, asked after it, answers first.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Delaying(1.0));
    s.Press(kMain + "NextButton");
    ASSERT_TRUE(s.Press(kMain + "Tabs/ZombieTab"));
    s.AwaitUntil([d] { return !d->isGetting; }, 120, "the zombie page");
    s.tw.StepSeconds(1.5f);  // the late battle page has arrived meanwhile
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u) << "the zombie board's players only";
    // The board's score, also for players whose profile carries none.
    EXPECT_EQ(rows[0], "#1 500");
    EXPECT_EQ(rows[1], "#2 490");
    EXPECT_EQ(s.Read(kMain + "CurrentSelectPositions"), "0-50");
    EXPECT_TRUE(Active("ZombieHeader"));
    EXPECT_FALSE(Active("PVPHeader"));

    // On one board: Next answers late, Refresh after it at once; the page shown stays page 0.
    ASSERT_TRUE(s.Press(kMain + "Tabs/PVPTab"));
    AwaitPage(d);
    s.Client().AddFault("GetLeaderboard", bk::Fault::Delaying(1.0));
    s.Press(kMain + "NextButton");
    s.Press(kMain + "RefreshButton");
    s.tw.StepSeconds(2);
    EXPECT_EQ(s.Read(kMain + "CurrentSelectPositions"), "0-50");
    rows = Rows();
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0], "#1 1000");
    EXPECT_FALSE(d->isGetting);

    // An answer after the dialog closed changes nothing.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Delaying(1.0));
    s.Press(kMain + "NextButton");
    d->Close();
    s.tw.StepSeconds(2);
    EXPECT_TRUE(d->isGetting) << "the late answer was dropped";
}

TEST_F(RankingScreen, TheDailyRankRewardIsClaimedOncePerServerDay) {
    MyTotals(995, 0);  // battle position 4; no zombie score
    RankingDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Active("RewardRoot"));
    EXPECT_FALSE(Active("NotRankingAlert"));
    EXPECT_EQ(s.Read(kMain + "RewardRoot/Position"), "(4-10)");
    EXPECT_EQ(s.ui.Find(kMain + "RewardRoot/ListReward")->GetTransform().ChildCount(), 2);
    EXPECT_TRUE(Active("RewardRoot/ClaimButton"));
    EXPECT_FALSE(Active("RewardRoot/ClaimedButton"));
    // The badge only where something can be claimed: not on the zombie tab without a score.
    EXPECT_TRUE(Active("Tabs/PVPTab/Alert"));
    EXPECT_FALSE(Active("Tabs/ZombieTab/Alert"));
    // The own row: the player's position, on a white background.
    engine::GameObject* me = s.ui.Find(kMain + "MeRoot");
    ASSERT_EQ(me->GetTransform().ChildCount(), 1);
    auto* mine = me->GetTransform().Children()[0]->GetGameObject().GetComponent<RankingPlayerItem>();
    EXPECT_EQ(mine->assignObjects.rankIndex->GetText(), "#4");
    EXPECT_EQ(s.ui.Find(kMain + "MeRoot/RankingPlayerItem(Clone)/BG")->GetComponent<engine::Image>()->GetColor(),
              engine::Color(1, 1, 1, 1));

    const int gold = s.Gold();
    ASSERT_TRUE(s.Press(kMain + "RewardRoot/ClaimButton"));
    s.Settle();
    ASSERT_EQ(s.Congratulations().size(), 1u);
    EXPECT_EQ(s.Gold(), gold + 400);
    EXPECT_EQ(s.StoredJson("RankingData_2.0")["DayClaimedRewardPVP"], "03/14/2026 10:00:00");
    EXPECT_FALSE(Active("RewardRoot/ClaimButton"));
    EXPECT_TRUE(Active("RewardRoot/ClaimedButton"));
    EXPECT_FALSE(Active("Tabs/PVPTab/Alert"));
    game::DialogController::CloseAllDialogs();
    s.Settle();

    // The same day, opened again: claimed; a claim past the button pays nothing.
    d = Open();
    EXPECT_TRUE(Active("RewardRoot/ClaimedButton"));
    d->ClaimReward();
    s.Settle();
    EXPECT_EQ(s.Gold(), gold + 400);
    game::DialogController::CloseAllDialogs();
    s.Settle();

    // The next server day the button is back.
    game::StatsDataController::Instance()->serverTime = vtest::At("03/15/2026 00:00:05");
    d = Open();
    EXPECT_TRUE(Active("RewardRoot/ClaimButton"));
    EXPECT_TRUE(Active("Tabs/PVPTab/Alert"));
    s.Press(kMain + "RewardRoot/ClaimButton");
    s.Settle();
    EXPECT_EQ(s.Gold(), gold + 800);
}

TEST_F(RankingScreen, TheRewardAreaFollowsTheShownBoardsOwnPosition) {
    struct Case {
        int kills, scores;
        const char* tab;
        bool rewardArea;
        const char* range;
    };
    // Battle position 7 (between 988 and 986) is in [4, 10]; 11 is in none. Zombie score 495
    // is position 2 (in [1, 2]); 300 is position 6, in none.
    // A player without kills or score first: totals only grow.
    const Case cases[] = {
        {0, 0, "Tabs/PVPTab", false, ""},
        {0, 0, "Tabs/ZombieTab", false, ""},
        {979, 0, "Tabs/PVPTab", false, ""},
        {987, 0, "Tabs/PVPTab", true, "(4-10)"},
        {987, 300, "Tabs/ZombieTab", false, ""},
        {987, 495, "Tabs/ZombieTab", true, "(1-2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kills << " kills, " << c.scores << " score, " << c.tab);
        MyTotals(c.kills, c.scores);
        RankingDialog* d = Open();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(s.Press(kMain + c.tab));
        AwaitPage(d);
        EXPECT_EQ(Active("RewardRoot"), c.rewardArea);
        EXPECT_EQ(Active("NotRankingAlert"), !c.rewardArea) << "not the other board's bracket";
        if (c.rewardArea) {
            EXPECT_EQ(s.Read(kMain + "RewardRoot/Position"), c.range);
        }
        if (c.kills == 0) {
            engine::GameObject* me = s.ui.Find(kMain + "MeRoot");
            auto* mine = me->GetTransform().Children().back()->GetGameObject().GetComponent<RankingPlayerItem>();
            EXPECT_EQ(mine->assignObjects.rankIndex->GetText(), "N/A");
        }
        game::DialogController::CloseAllDialogs();
        s.Settle();
    }
}

TEST_F(RankingScreen, TheDescriptionTellsTheResetPeriod) {
    struct Case {
        int days;
        bool shown;
        const char* text;
    };
    // Another period keeps the text the dialog was made with, so it goes first.
    const Case cases[] = {
        {14, true, "Rewards go to the best positions every day."},
        {7, true, "The ranking starts again every week. Claim your position's reward every day."},
        {30, true, "The ranking starts again every month. Claim your position's reward every day."},
        {0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        RankingDataController::Instance()->baseData.ResetAfterDays = c.days;
        game::DialogController::Show(RankingDialog::kName);
        s.tw.StepSeconds(0.5f);
        EXPECT_EQ(Active("ResetAfterDaysDescription"), c.shown);
        if (c.shown) {
            EXPECT_EQ(s.Read(kMain + "ResetAfterDaysDescription"), c.text);
        }
        game::DialogController::CloseAllDialogs();
        s.Settle();
    }
}

TEST_F(RankingScreen, OtherPlayersTextsAreShownAsTypedAndAnUnreadableBoardShowsAnEmptyPage) {
    MyTotals(995, 0);
    RankingDialog* d = Open();
    ASSERT_NE(d, nullptr);
    // A row's name is another player's text: never mark-up; a country is a flag only when it
    // is two letters.
    engine::GameObject* row = s.ui.Find(kMain + "MeRoot/RankingPlayerItem(Clone)");
    ASSERT_NE(row, nullptr);
    auto* item = row->GetComponent<RankingPlayerItem>();
    RankingDataController::PublisherData data;
    data.DisplayName = "<color=#FF0000>Boss</color>";
    data.CountryCode = "../x";
    data.Kills = 3;
    data.RankPosition = 9;
    item->Set(data, Type::TotalKills);
    EXPECT_EQ(item->assignObjects.playerName->GetText(), "<color=#FF0000>Boss</color>");
    EXPECT_FALSE(item->assignObjects.playerName->richText);
    EXPECT_FALSE(item->assignObjects.country->GetGameObject().ActiveSelf());
    data.CountryCode = "VN";
    item->Set(data, Type::TotalKills);
    EXPECT_TRUE(item->assignObjects.country->GetGameObject().ActiveSelf());
    EXPECT_EQ(item->assignObjects.country->SpriteName(), "vn");

    // The board cannot be read: the page says it is empty, and paging goes on.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Failing(bk::ErrorCode::ServiceUnavailable, "down"));
    s.Press(kMain + "NextButton");
    AwaitPage(d);
    EXPECT_FALSE(Active("GettingIcon"));
    EXPECT_TRUE(Active("EmptyPlayersAlert"));
    s.Press(kMain + "PrevButton");
    AwaitPage(d);
    EXPECT_EQ(Rows().size(), 50u);
}
