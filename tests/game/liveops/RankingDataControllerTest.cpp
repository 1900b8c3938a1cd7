// Rankings on the embedded backend, which holds every player of its database: other players are
// seeded through the service with their kills and published profiles, then the signed-in player
// reads pages, its own row and claims the daily rank reward.
#include <gtest/gtest.h>

#include <set>

#include "game/backend/StatsDataController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/liveops/RankingDataController.h"
#include "support/GameFixture.h"

using game::liveops::RankingDataController;
using Type = RankingDataController::RankingType;
using Row = RankingDataController::PublisherData;
namespace bk = platform::backend;

namespace {

// Positions holds the first and last position of a bracket, both included: position 3 pays 900
// gold, position 4 pays 400 and position 11 pays nothing. The zombie bracket starts at 0, so a
// player without a score has to be turned away by the score and not by the position.
constexpr const char* kBrackets = R"({"ResetAfterDays":7,
  "ListRewardPVP":[{"Positions":[1,3],"ListReward":[{"RewardID":"Gold","Quantity":900}]},
                   {"Positions":[4,10],"ListReward":[{"RewardID":"Gold","Quantity":400}]}],
  "ListRewardZombie":[{"Positions":[0,100],"ListReward":[{"RewardID":"Gem","Quantity":7}]}]})";
// With the signed-in player the board has 61 rows: a full page of 50 and a second one of 11.
constexpr int kSeeded = 60;

// Each test gets a freshly seeded board. The seeds' kills are all even, so an odd total for the
// signed-in player never ties: 995 falls between 996 (seed 2) and 994 (seed 3), which is position
// 4. MyTotals has to run before a page or the own row is read, as it is what puts the player on
// the board.
struct Rankings : ::testing::Test {
    vtest::SignedInGame s;
    engine::World::Scope use = s.Use();

    // Seeded player i has 1000 - 2i kills; every even one published a profile, every fourth
    // one without "Scores".
    void SetUp() override {
        for (int i = 0; i < kSeeded; ++i) {
            auto in = s.service->LoginWithCustomID("VEXMORA", "seed-" + std::to_string(i), true);
            ASSERT_TRUE(in);
            const std::string ticket = in.Value().sessionTicket;
            // Kept in seeding order, so ids[i] is seed i and also the order of the board, best
            // first.
            ids.push_back(in.Value().playFabId);
            ASSERT_TRUE(s.service->UpdatePlayerStatistics(ticket, {{"TotalKills", 1000 - 2 * i}}));
            if (i % 2 == 0) {
                // The published values are chosen to be told apart from other sources. Kills of 1
                // differs from every seed's board value, and levels from 20 up lie outside the 5
                // to 14 of a made-up row.
                bk::TextMap profile{{"DisplayName", "Seed " + std::to_string(i)},
                                    {"CountryCode", "VN"},
                                    {"Level", std::to_string(20 + i)},
                                    {"AchievementRank", "3"},
                                    {"Kills", "1"},
                                    {"Dead", "4"},
                                    {"Wins", "5"},
                                    {"Losses", "6"}};
                if (i % 4 != 0) profile["Scores"] = "77";
                ASSERT_TRUE(s.service->UpdateUserPublisherData(ticket, profile));
            }
        }
        // Brackets and server time are in place before anything is loaded. The fixed day is what
        // the claim tests compare the stored claim dates with.
        vtest::GameWorld::SetTitleData("RankingBaseData_2.0", kBrackets);
        game::StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 10:00:00");
        s.LoadRewardOwners();
    }
    // The signed-in player's career totals, as a match end sends them.
    void MyTotals(int kills, int scores) {
        auto* stats = game::StatsDataController::Instance();
        stats->dataOnServer.TotalKills = kills;
        stats->dataOnServer.TotalScores = scores;
        stats->dataOnServer.TotalDead = 2;
        s.Load([stats](auto ok, auto fail) { stats->SetStatisticsOnServer(ok, fail); });
    }
    std::vector<Row> Page(Type type, int start) {
        // The optional tells a page that has not answered yet from one that answered with no rows,
        // which is a valid result past the end of the board.
        std::optional<std::vector<Row>> rows;
        // The end of the range is excluded: {0, 50} asks for fifty rows, at positions 1 to 50.
        R()->GetListPlayerRankingByPositions(type, {start, start + 50}, [&](const auto& r) { rows = r; });
        s.AwaitUntil([&] { return rows.has_value(); }, 120, "the page");
        return rows.value_or(std::vector<Row>{});
    }
    void LoadRankings() {
        s.Load([](auto ok, auto fail) { RankingDataController::Instance()->GetAndSetData(ok, fail); });
    }
    static RankingDataController* R() { return RankingDataController::Instance(); }

    std::vector<std::string> ids;
};

}  // namespace

TEST_F(Rankings, APageOfFiftyCarriesTheSeededPlayersProfilesAndMadeUpRowsForTheRest) {
    MyTotals(995, 0);  // between the seeds of 996 and 994 kills: position 4
    auto page = Page(Type::TotalKills, 0);
    ASSERT_EQ(page.size(), 50u);
    std::set<std::string> names;
    for (size_t k = 0; k < page.size(); ++k) {
        const Row& row = page[k];
        SCOPED_TRACE(row.PlayerID);
        EXPECT_EQ(row.RankPosition, int(k) + 1) << "board order, counted from 1";
        // Index 3 is the signed-in player, whose row is checked apart. Every seed behind it sits
        // one place further down, so index 4 holds seed 3 and the last index, 49, holds seed 48.
        if (k == 3) {
            EXPECT_EQ(row.PlayerID, game::PlayFabManager::Instance()->playFabID);
            EXPECT_EQ(row.Kills, 995);
            continue;
        }
        const int seed = int(k < 3 ? k : k - 1);
        EXPECT_EQ(row.PlayerID, ids[size_t(seed)]);
        EXPECT_EQ(row.Kills, 1000 - 2 * seed) << "the board's value, not the published one";
        if (seed % 2 == 0) {
            EXPECT_EQ(row.DisplayName, "Seed " + std::to_string(seed));
            EXPECT_EQ(row.CountryCode, "VN");
            EXPECT_EQ(row.Level, 20 + seed);
            EXPECT_EQ(row.AchievementRank, 3);
            EXPECT_EQ(row.Dead, 4);
            EXPECT_EQ(row.Wins, 5);
            EXPECT_EQ(row.Losses, 6);
            // Seeds 0, 4, 8 and so on published everything but "Scores". The missing key must give
            // 0 without spoiling the rest of the row, while seeds 2, 6, 10 show their 77.
            EXPECT_EQ(row.Scores, seed % 4 != 0 ? 77 : 0) << "no \"Scores\" reads as 0";
        } else {
            // Never published: a made-up row with the real position and value.
            EXPECT_FALSE(row.DisplayName.empty());
            names.insert(row.DisplayName);
            EXPECT_EQ(row.CountryCode.size(), 2u);
            EXPECT_GE(row.Level, 5);
            EXPECT_LE(row.Level, 14);
            EXPECT_GE(row.AchievementRank, 1);
            EXPECT_LE(row.AchievementRank, 4);
            EXPECT_EQ(row.Dead + row.Wins + row.Losses + row.Scores, 0);
        }
    }
    // The page holds 24 seeds without a profile. Names are drawn and may repeat, so the check only
    // asks for some variety.
    EXPECT_GT(names.size(), 3u) << "names drawn from the \"Names\" resource";

    // The second page holds the rest; a page past the end is empty.
    auto second = Page(Type::TotalKills, 50);
    // 61 rows less the 50 of the first page leaves 11, at positions 51 to 61.
    ASSERT_EQ(second.size(), size_t(kSeeded + 1 - 50));
    EXPECT_EQ(second.front().RankPosition, 51);
    EXPECT_EQ(second.back().RankPosition, kSeeded + 1);
    EXPECT_TRUE(Page(Type::TotalKills, 500).empty());
}

// Two requests overlap, and each must collect its rows on its own: if they shared a list or a
// counter of open profile reads, rows would mix or a page would finish too early. The number
// stored with each answer records which request it belongs to.
TEST_F(Rankings, PagesAnsweredOutOfOrderKeepTheirOwnRowsAndAFailedProfileStillCompletesItsPage) {
    MyTotals(995, 0);
    // The first page's board read answers late, after the second page's; one profile fails.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Delaying(1.0));
    std::vector<std::pair<int, std::vector<Row>>> answers;
    R()->GetListPlayerRankingByPositions(Type::TotalKills, {0, 50}, [&](const auto& r) { answers.push_back({0, r}); });
    // Added after the first request, whose board answer is held back for a second. The second page
    // therefore reaches its profile reads first and is the one that meets this failure.
    s.Client().AddFault("GetUserPublisherData", bk::Fault::Failing(bk::ErrorCode::ServiceUnavailable, "down"));
    R()->GetListPlayerRankingByPositions(Type::TotalKills, {50, 100}, [&](const auto& r) { answers.push_back({1, r}); });
    s.AwaitUntil([&] { return answers.size() == 2; }, 200, "both pages");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, 1) << "the second page answered first";
    const auto& second = answers[0].second;
    const auto& first = answers[1].second;
    ASSERT_EQ(first.size(), 50u);
    ASSERT_EQ(second.size(), size_t(kSeeded + 1 - 50));
    // Profiles may arrive in any order, so the positions are checked row by row to show that each
    // page is still in board order.
    for (size_t k = 0; k < first.size(); ++k) EXPECT_EQ(first[k].RankPosition, int(k) + 1);
    for (size_t k = 0; k < second.size(); ++k) EXPECT_EQ(second[k].RankPosition, 51 + int(k));
    // Seed 49 (even, published) stands first on the second page; its profile read failed.
    EXPECT_EQ(second[0].PlayerID, ids[49]);
    // The id and the 902 kills come from the board and need no profile. The level within 5 to 14
    // shows that the rest of the row was made up, so the page keeps all its rows.
    EXPECT_EQ(second[0].Kills, 1000 - 2 * 49);
    EXPECT_GE(second[0].Level, 5);
    EXPECT_LE(second[0].Level, 14);
    EXPECT_TRUE(s.W().Log().HasPart("could not be read"));

    // A board that cannot be read says so and gives no page.
    s.Client().AddFault("GetLeaderboard", bk::Fault::Failing(bk::ErrorCode::ServiceUnavailable, "down"));
    vtest::Calls calls;
    // Completions are counted by hand because this callback takes rows. A failed board must report
    // one reason, naming the statistic, and must not pass off an empty page as a result.
    R()->GetListPlayerRankingByPositions(Type::TotalKills, {0, 50}, [&](const auto&) { ++calls.completes; },
                                         calls.Failed());
    s.AwaitUntil([&] { return calls.Total() > 0; }, 60, "the failed board");
    EXPECT_EQ(calls.completes, 0);
    ASSERT_EQ(calls.reasons.size(), 1u);
    EXPECT_NE(calls.reasons[0].find("TotalKills"), std::string::npos);
}

// Other players write these profiles, so RowFromProfile has to accept any text. A bad field falls
// back to its default by itself and leaves the good ones alone: in the first case the level "abc"
// gives 0 while the kills "12" are still read.
TEST_F(Rankings, PublishedProfilesAreReadAsOutsideInput) {
    auto* r = R();
    struct Case {
        std::map<std::string, std::string> profile;
        Row expected;
    };
    // Fields not set here keep the defaults of Row, and these are also what the refused country
    // "../x", the wins "3x" and the missing keys must come out as.
    Row bad;
    bad.PlayerID = "p";
    bad.DisplayName = std::string(RankingDataController::kMaxNameBytes, 'x');
    bad.Level = 0;
    bad.Kills = 12;
    // Spaces around a number are accepted, so " 8 " reads as 8. A number too large for an int,
    // 99999999999, gives 0 and is not cut down to the largest value.
    Row spaced = bad;
    spaced.DisplayName = "Ann";
    spaced.CountryCode = "de";
    spaced.Level = 8;
    spaced.Kills = 0;
    const Case cases[] = {
        // Too long, a path for a country, a non-number, a number with a tail, missing keys.
        {{{"DisplayName", std::string(500, 'x')}, {"CountryCode", "../x"}, {"Level", "abc"}, {"Kills", "12"},
          {"Wins", "3x"}},
         bad},
        {{{"DisplayName", "Ann"}, {"CountryCode", "de"}, {"Level", " 8 "}, {"Kills", "99999999999"}}, spaced},
    };
    for (const Case& c : cases) {
        Row row = r->RowFromProfile("p", c.profile);
        // Comparing the serialized text checks all serialized fields at once and prints both rows
        // when they differ.
        EXPECT_EQ(game::Extension::SerializeObject(row), game::Extension::SerializeObject(c.expected));
    }
    // A name cut inside a character keeps whole characters.
    std::string accents;
    // Forty characters of two bytes make 80 bytes. A cut in the middle of one would leave an odd
    // size, which is what the check on the remainder looks for.
    for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";  // é, two bytes
    Row cut = r->RowFromProfile("p", {{"DisplayName", accents}});
    EXPECT_EQ(cut.DisplayName.size() % 2, 0u);
    EXPECT_LE(cut.DisplayName.size(), RankingDataController::kMaxNameBytes);
}

// The own row is put together from two sources: the position comes from the board, while kills,
// deaths and scores come from the career totals in memory. The row is handed to the callback and
// also kept in myRankingDataPVP.
TEST_F(Rankings, TheOwnRowTakesTheBoardPositionAndTheCareerTotals) {
    MyTotals(995, 321);
    std::optional<Row> mine;
    R()->GetMyRanking(Type::TotalKills, [&](const Row& row) { mine = row; });
    s.AwaitUntil([&] { return mine.has_value(); }, 60, "the own row");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->RankPosition, 4);
    EXPECT_EQ(mine->Kills, 995);
    EXPECT_EQ(mine->Dead, 2);
    EXPECT_EQ(mine->Scores, 321);
    EXPECT_EQ(mine->PlayerID, game::PlayFabManager::Instance()->playFabID);
    EXPECT_EQ(R()->myRankingDataPVP.RankPosition, 4) << "stored for the dialog";
    EXPECT_TRUE(s.W().Log().Has("GetMyRanking Finish"));
}

TEST_F(Rankings, TheRankRewardIsClaimedOncePerServerDayAndAgainTheNextDay) {
    MyTotals(995, 0);
    LoadRankings();
    EXPECT_TRUE(s.W().Log().Has("RankingData GetBaseDataOnServer!"));
    EXPECT_TRUE(R()->isCanGetRankingRewardsPVP) << "position 4 is in [4, 10]";
    EXPECT_FALSE(R()->isClaimedRewardsPVP);
    EXPECT_FALSE(R()->isCanGetRankingRewardsZombie) << "no zombie score";
    // The zombie bracket would accept position 0, so this refusal rests on the score of 0.
    EXPECT_FALSE(R()->ClaimReward(Type::TotalScores));

    const int gold = s.Gold();
    ASSERT_TRUE(R()->ClaimReward(Type::TotalKills));
    s.Settle();
    EXPECT_EQ(s.Gold(), gold + 400) << "the bracket holding position 4";
    // The full server time is stored, though only its day decides whether a later claim is
    // allowed.
    EXPECT_EQ(s.StoredJson("RankingData_2.0")["DayClaimedRewardPVP"], "03/14/2026 10:00:00");
    EXPECT_FALSE(R()->isCanGetRankingRewardsPVP);
    EXPECT_TRUE(R()->isClaimedRewardsPVP);
    game::DialogController::CloseAllDialogs();
    s.Settle();

    // Refused the same day, in this run and the next.
    EXPECT_FALSE(R()->ClaimReward(Type::TotalKills));
    // The last second of the same day is still refused, almost fourteen hours after the claim.
    game::StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 23:59:59");
    EXPECT_FALSE(R()->ClaimReward(Type::TotalKills));
    {
        // A second run has its own controllers and has to learn of the claim from the stored
        // record. Its server time is set after its scope is opened, so it lands in that run and
        // not in the first one. Once the block ends, the first run is in use again.
        auto later = s.NextRun();
        auto use2 = later->Use();
        vtest::GameWorld::SetTitleData("RankingBaseData_2.0", kBrackets);
        game::StatsDataController::Instance()->serverTime = vtest::At("03/14/2026 20:00:00");
        later->LoadRewardOwners();
        later->Load([](auto ok, auto fail) { RankingDataController::Instance()->GetAndSetData(ok, fail); });
        EXPECT_TRUE(RankingDataController::Instance()->isClaimedRewardsPVP);
        EXPECT_FALSE(RankingDataController::Instance()->isCanGetRankingRewardsPVP);
        EXPECT_FALSE(RankingDataController::Instance()->ClaimReward(Type::TotalKills));
    }

    // The next server day pays again.
    game::StatsDataController::Instance()->serverTime = vtest::At("03/15/2026 00:00:05");
    // Five seconds past midnight is enough, although only about fourteen hours have gone by since
    // the claim: the calendar day counts, not a span of 24 hours. Nothing is reloaded here, so the
    // claim state is worked out from the stored day and the current server time at each call.
    EXPECT_FALSE(R()->IsClaimedReward(Type::TotalKills));
    ASSERT_TRUE(R()->ClaimReward(Type::TotalKills));
    s.Settle();
    // Two claims of 400 each, which also shows that the refused ones in between paid nothing.
    EXPECT_EQ(s.Gold(), gold + 800);
    EXPECT_EQ(s.StoredJson("RankingData_2.0")["DayClaimedRewardPVP"], "03/15/2026 00:00:05");
}

TEST_F(Rankings, TheClaimStateFollowsThePositionTheValueAndTheStoredDay) {
    // One row is one call of CheckCanGetRankingRewards. The flag's earlier value is an input
    // because a position outside every bracket leaves it untouched: with 981 kills the ten seeds
    // from 1000 down to 982 stand ahead, which gives position 11, and the flag stays as it was.
    // Having no kills, or having claimed today, clears it.
    struct Case {
        int kills;
        int scores;
        const char* dayPVP;
        bool before;  // the flag before the check
        bool canPVP, canZombie, claimedPVP;
    };
    // Kills only ever go up on the board (a 0 is never sent), so the player without kills comes
    // first.
    const Case cases[] = {
        {0, 10, "", true, false, true, false},                          // no kills: never
        {5000, 0, "", false, true, false, false},                       // position 1: [1, 3]
        {981, 10, "", false, false, true, false},                       // position 11: no bracket, stays
        {981, 10, "", true, true, true, false},                         // ... whatever it was
        {995, 0, "03/14/2026 08:00:00", false, false, false, true},     // claimed today
        {995, 0, "03/13/2026 08:00:00", false, true, false, false},     // claimed yesterday
        {995, 0, "03/14/2026", false, false, false, true},              // the date alone reads too
        {995, 0, "14/03/2026", false, true, false, false},              // unreadable: not claimed
    };
    // The brackets and the player's record are loaded one by one instead of through GetAndSetData,
    // so that the check runs only where the loop calls it, on values the loop has set.
    s.Load([](auto ok, auto fail) { RankingDataController::Instance()->GetBaseDataOnServer(ok, fail); });
    s.Load([](auto ok, auto fail) { RankingDataController::Instance()->GetDataOnServer(ok, fail); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kills) + " " + c.dayPVP + (c.before ? " set" : ""));
        MyTotals(c.kills, c.scores);
        // Overwritten in memory only. The check reads the day from here, so no record has to be
        // stored for each case.
        R()->dataOnServer.DayClaimedRewardPVP = c.dayPVP;
        R()->isCanGetRankingRewardsPVP = c.before;
        R()->isCanGetRankingRewardsZombie = false;
        s.Load([](auto ok, auto fail) { RankingDataController::Instance()->CheckCanGetRankingRewards(ok, fail); });
        EXPECT_EQ(R()->isCanGetRankingRewardsPVP, c.canPVP);
        EXPECT_EQ(R()->isCanGetRankingRewardsZombie, c.canZombie);
        EXPECT_EQ(R()->IsClaimedReward(Type::TotalKills), c.claimedPVP);
    }
}

// The fault is set for two reads, one for each ranking's own row. The loader must still complete,
// as an unreadable position should not hold up the login; the flags stay down and a claim is
// refused because there is no position to find a bracket for.
TEST_F(Rankings, AnOwnPositionThatCannotBeReadStillEndsTheLoaderWithNothingClaimable) {
    MyTotals(995, 50);
    s.Client().AddFault("GetLeaderboardAroundPlayer", bk::Fault::Failing(bk::ErrorCode::ServiceUnavailable, "down"),
                        2);
    LoadRankings();
    EXPECT_FALSE(R()->isCanGetRankingRewardsPVP);
    EXPECT_FALSE(R()->isCanGetRankingRewardsZombie);
    EXPECT_FALSE(R()->ClaimReward(Type::TotalKills)) << "no own row read";
    // A new player's record was written before the loader completed.
    EXPECT_EQ(s.StoredJson("RankingData_2.0"),
              nlohmann::json::parse(R"({"DayClaimedRewardPVP":"","DayClaimedRewardZombie":""})"));
}
