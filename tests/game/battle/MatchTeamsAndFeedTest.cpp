// Teams, places and the event feed on a battle map with fighters of known kills and teams.
#include <set>

#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "game/battle/MatchEventsLog.h"

using namespace game;
using GameMode = MatchController::GameMode;

namespace {

// Puts bots of known kills and teams beside the own fighter and asks the match for places, teams
// and tallies, and the feed for its lines. The fixture's Bots renews the match's list after adding
// its fighters, so the answers that follow take them into account. TearDown sets the mode back to
// FreeKilling, since the team test changes it outside the fixture. The last test needs no bots and
// works on the rating rows alone.
class MatchTeams : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        own->data->ID = "me";
        own->data->Name = "Me";
    }
    void TearDown() override {
        MatchController::S().currentGameMode = GameMode::FreeKilling;
        FighterInMatch::TearDown();
    }
    // Bots of these kills (and teams), then the list refreshed.
    std::vector<CharacterControllerInMatch*> Bots(const std::vector<int>& kills, const std::vector<int>& teams = {}) {
        std::vector<CharacterControllerInMatch*> out;
        for (size_t i = 0; i < kills.size(); ++i) {
            auto* b = Bot(teams.empty() ? int(i) + 100 : teams[i], "B" + std::to_string(i));
            b->data->Stats->Kills = kills[i];
            out.push_back(b);
        }
        Match()->GetListPlayer();
        return out;
    }
    MatchEventsLog& Feed() { return *MatchEventsLog::Instance(); }
};

}  // namespace

TEST_F(MatchTeams, PlacesCountOnlyFightersWithKillsAndSecondOnlyInLargeMatches) {
    struct Case {
        std::vector<int> botKills;
        int ownKills;
        int place, rewarded;
    };
    // The last two numbers are the plain place and the rewarded one. In the fourth case the bots
    // tied at 2 kills fill two places, so the player with 1 kill is third, which earns no reward.
    // The last case shows that first place is rewarded even with two fighters.
    const Case cases[] = {
        {{5, 1, 0, 0}, 3, 2, 0},     // 5 fighters, second: not a rewarded place
        {{5, 1, 0, 0, 0}, 3, 2, 2},  // 6 fighters: second counts
        {{0, 0, 0}, 0, 0, 0},        // first with no kill holds no place
        {{2, 2, 0}, 1, 3, 0},
        {{0}, 4, 1, 1},
    };
    for (const Case& c : cases) {
        // Bots left from the previous case would still count towards the six fighters that second
        // place needs.
        for (auto* f : Match()->Players())
            if (f != own) tw->DestroyImmediate(&f->GetGameObject());
        own->data->Stats->Kills = c.ownKills;
        Bots(c.botKills);
        EXPECT_EQ(Match()->GetPlayerRank("me", false), c.place) << ::testing::PrintToString(c.botKills);
        EXPECT_EQ(Match()->GetPlayerRank("me", true), c.rewarded) << ::testing::PrintToString(c.botKills);
    }
    // Someone who is not in the match is never first.
    EXPECT_EQ(Match()->GetPlayerRank("gone", false), 0);
    EXPECT_EQ(Match()->GetPlayerRank("gone", true), 0);
}

TEST_F(MatchTeams, TeamDeathmatchEvensTheSidesAndTalliesThePlayersSideOnTheLeft) {
    MatchController::S().currentGameMode = GameMode::TeamDeathmatch;
    own->data->Team = 2;
    character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team = 2;
    // Listed now: the player (2). Then 1 on a tie, 2 when team 1 is ahead.
    EXPECT_EQ(Match()->GetTeam(), 1);
    Bots({3}, {1});
    EXPECT_EQ(Match()->GetTeam(), 1);  // (2, 1): a tie
    Bots({1}, {1});
    EXPECT_EQ(Match()->GetTeam(), 2);  // (2, 1, 1)
    own->data->Stats->Kills = 2;
    // The player's team 2 is tallied on the left with its 2 kills; team 1 goes right with 3 + 1 =
    // 4.
    Match()->GetKills();
    EXPECT_EQ(Match()->totalKillsLeft, 2);
    EXPECT_EQ(Match()->totalKillsRight, 4);
    EXPECT_EQ(Match()->GetListPlayerByTeam(1).size(), 2u);
    // The team's list is in kill order, so the bot with 3 kills stands before the one with 1.
    EXPECT_EQ(Match()->GetListPlayerByTeam(1).front()->data->Stats->Kills, 3);
}

TEST_F(MatchTeams, FreeKillingGivesEveryFighterATeamOfItsOwn) {
    MatchController::S().currentGameMode = GameMode::FreeKilling;
    // Starts with the player's own team, so drawing that number again fails just like a repeat
    // among the bots.
    std::set<int> teams{own->data->Team};
    for (int i = 0; i < 12; ++i) {
        const int count = int(Match()->Players().size());
        const int team = Match()->GetTeam();
        // The range moves with the number of fighters: with 1 present the team lies between 3 and
        // 10000, with 2 between 4 and 10001.
        EXPECT_GE(team, count + 2);
        EXPECT_LE(team, count + 9999);
        EXPECT_TRUE(teams.insert(team).second) << "team " << team << " drawn twice";
        Bot(team, "F" + std::to_string(i));
    }
    own->data->Stats->Kills = 1;
    auto bots = Bots({4, 0});
    Match()->GetKills();
    EXPECT_EQ(Match()->totalKillsLeft, 1);
    EXPECT_EQ(Match()->totalKillsRight, 4);
}

TEST_F(MatchTeams, FeedKeepsFiveLinesForSevenSecondsAndShowsOnlyWhatItCanName) {
    // B0 shares the player's team and the other five do not, which is why its name has a different
    // colour from theirs in the lines below.
    auto bots = Bots({0, 0, 0, 0, 0, 0}, {own->data->Team, 7, 8, 9, 10, 11});
    bots[1]->data->Name = "<b>Bold</b>";
    using E = MatchEventsLog::EventType;
    // Nothing for the own join, a stranger, or a kill with one name; and none of them pushes a line out.
    Feed().AddEvent(E::PlayerJoinedMatch, {bots[0]->data->ID});
    Feed().AddEvent(E::PlayerJoinedMatch, {"me"});
    Feed().AddEvent(E::PlayerLeftMatch, {"stranger"});
    Feed().AddEvent(E::KilledEnemy, {"me"});
    Feed().AddEvent(E::KilledEnemy, {});
    // Both names are known here, so it is the number 9 itself that adds no line.
    Feed().AddEventByNumber(9, {"me", bots[1]->data->ID});
    ASSERT_EQ(Feed().Lines().size(), 1u);
    EXPECT_EQ(Feed().Lines()[0], "<color=#00FF2CFF>B0</color> joined match");

    Feed().AddEvent(E::KilledEnemy, {"me", bots[1]->data->ID});
    // Each opening angle bracket in a name is replaced by a look-alike character, so a name cannot
    // bring its own formatting tags into the line; the closing bracket stays as it is.
    EXPECT_EQ(Feed().Lines()[1],
              "<color=#FFF800FF>Me</color><color=#FF9900FF> killed </color><color=#FF0000FF>\u2039b>Bold\u2039/b></color>");
    tw.StepSeconds(3);
    // Two lines are already there, and these four would make six, so the oldest, B0's, gives way.
    for (int i = 2; i < 6; ++i) Feed().AddEvent(E::PlayerLeftMatch, {bots[size_t(i)]->data->ID});
    tw.Step();
    auto lines = Feed().Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front().find("joined"), std::string::npos) << "the oldest line went first";
    EXPECT_EQ(lines.back(), "<color=#FF0000FF>B5</color> left match");
    // The first two expire 7 s after they came, the rest 3 s later.
    tw.StepSeconds(4.2f);
    // The join line was pushed out earlier, so of the first two only the kill line is left to
    // expire: 5 - 1 = 4.
    EXPECT_EQ(Feed().Lines().size(), 4u);
    tw.StepSeconds(3);
    EXPECT_TRUE(Feed().Lines().empty());
    Feed().AddEvent(E::PlayerJoinedMatch, {bots[2]->data->ID});
    EXPECT_EQ(Feed().Lines().size(), 1u);
    // Lines might merely pass over expired entries, so the stored list is counted too, after a new
    // event has come in.
    EXPECT_EQ(Feed().currentLogs.size(), 1u) << "expired lines leave the list";
}

TEST_F(MatchTeams, BotsAimWithTheLastRatingRowThatCoversThePlayersLevel) {
    auto& rows = character::CharacterDataController::Instance()->baseData.AIBaseData.RatingForEachLevel;
    rows.clear();
    rows.push_back({{1, 5}, 2.0f});
    rows.push_back({{5, 10}, 3.0f});
    // Both ends of a range belong to it. Level 5 is in both rows and takes 3.0 from the later one,
    // and 10 is still covered. Levels 0 and 11 are in no row and get 3.5.
    for (auto [level, scatter] : {std::pair{1, 2.0f}, {5, 3.0f}, {10, 3.0f}, {11, 3.5f}, {0, 3.5f}})
        EXPECT_FLOAT_EQ(MatchController::AimScatterForLevel(level), scatter) << "level " << level;
}
