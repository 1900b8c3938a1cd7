/*
 * Plays short zombie levels from JSON wave tables in a simulated world and checks the director's
 * clock, waves, energy charge, team, ranks and item drops against exact times. A test builds a
 * ZombieLevel from a table, calls Play with the team size, and then steps the world to just before
 * and just after a moment that matters. Times count from T, the end of the count-in, at which Play
 * hands over. A wave has a three-second lead-in before its groups' own delays begin, so a group
 * with Time 4 is due at T + 7. Results are read from the director, from the shared MatchContext
 * and from the backend's data.
 */
#include <gtest/gtest.h>

#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/ReadyAlert.h"
#include "game/economy/ItemDataController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/Master.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {
// One wave with one Walker, due half a second after the lead-in; used where the contents of the
// wave hardly matter.
const std::string kOneGroup = R"([{"ListSequence":[{"Time":0.5,"ZombieID":"Walker","Amount":1}]}])";
}

// The count-in ends at T; the group comes at T + 3.5, the first check at T + 8.5, when a
// 9-second clock reads 1.
TEST(ZombieMatchController, TheLastWaveClearedWithOneSecondLeftStopsTheClockAndWinsThreeSecondsLater) {
    // The first argument is the level's time limit in seconds. Nine leaves the clock at 1 when the
    // first check runs at T + 8.5, so the win has to beat the clock.
    ZombieLevel z(TestLevel(9, kOneGroup));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    // The screen's 3-2-1 alert counted the level in and has hidden.
    ReadyAlert* ready = ReadyAlert::Instance();
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(ready->IsShown());
    EXPECT_EQ(d->alerts.back(), "Wave 1/1");
    EXPECT_EQ(Master::S().currentGameMode, Master::GameMode::Zombie);
    // Just past T + 3.5, so the only group is out and can be killed before the first check.
    z.W().StepSeconds(3.6f);
    ASSERT_EQ(d->ZombiesAlive(), 1);
    z.KillAll();
    z.W().StepSeconds(5.0f);  // T + 8.6: the check has run
    EXPECT_TRUE(d->isClearedAllZombies);
    EXPECT_EQ(d->currentTime, 1);
    EXPECT_TRUE(MatchContext::IsStarted());
    z.W().StepSeconds(2.8f);  // T + 11.4: the clock stopped at its next tick
    EXPECT_EQ(d->currentTime, 1);
    EXPECT_TRUE(MatchContext::IsStarted());
    // T + 11.6. The check at T + 8.5 plus three seconds gives T + 11.5, so the previous step had
    // to find the level still running and this one has to find it over.
    z.W().StepSeconds(0.2f);
    EXPECT_TRUE(MatchContext::IsOver());
    EXPECT_TRUE(d->isVictory);
    // A clock left running would have reached 0 at T + 9 and lost the level; it still reads 1
    // because the cleared wave stopped it.
    EXPECT_EQ(d->currentTime, 1);
    EXPECT_EQ(d->rankSprites.size(), 2u);
}

// The four-second limit runs out before the first check at T + 8.5, so this level ends in a loss,
// and the score is still added to the total.
TEST(ZombieMatchController, TheEndAddsTheOwnScoreToTheCareerTotalOnce) {
    ZombieLevel z(TestLevel(4, kOneGroup));
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    auto* stats = StatsDataController::Instance();
    const int before = stats->dataOnServer.TotalScores;
    z.Director()->characterController->data->Stats->Score = 7;
    // With two players the list begins with the bot and ends with the player's own fighter. Were
    // the bot's 50 counted too, the total would rise by 57 and not by 7.
    z.Director()->listPlayer.front()->data->Stats->Score = 50;  // a bot's score is its own
    ASSERT_TRUE(z.W().RunUntil([&] { return MatchContext::IsOver(); }, 300));
    // The total changes some time after the level ends, so the test waits for the change itself
    // and not for a fixed time.
    ASSERT_TRUE(z.W().RunUntil([&] { return stats->dataOnServer.TotalScores != before; }, 300));
    // Leaves time for a second addition to show: adding the score twice would give before + 14.
    z.W().StepSeconds(5);
    EXPECT_EQ(stats->dataOnServer.TotalScores, before + 7);
    // The backend holds it: a fresh read finds the new total.
    stats->dataOnServer.TotalScores = 0;
    // The local total was set to 0 just above, so the value compared below can only come from the
    // completed read, which the callback reports through this flag.
    bool read = false;
    stats->GetStatisticsOnServer([&] { read = true; });
    ASSERT_TRUE(z.W().RunUntil([&] { return read; }, 300));
    EXPECT_EQ(stats->dataOnServer.TotalScores, before + 7);
}

TEST(ZombieMatchController, TheClockAtZeroLosesAtOnceAndNothingSpawnsAfterwards) {
    // With the lead-in the groups are due at T + 3 and T + 7, and the six-second clock runs out
    // between them.
    ZombieLevel z(TestLevel(6, R"([{"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":2},
                                                  {"Time":4,"ZombieID":"Walker","Amount":1}]}])"));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    z.W().StepSeconds(5.9f);
    EXPECT_EQ(d->ZombiesAlive(), 2);
    EXPECT_TRUE(MatchContext::IsStarted());
    // T + 6.1, just past the limit. Unlike a win, a loss has no three-second delay, so the level
    // must already be over.
    z.W().StepSeconds(0.2f);
    EXPECT_TRUE(MatchContext::IsOver());
    EXPECT_FALSE(d->isVictory);
    EXPECT_EQ(d->currentTime, 0);
    // The group due at T + 7 and every later check create nothing.
    z.W().StepSeconds(10);
    // Exactly the two from the first group: the end of the level neither adds zombies nor removes
    // those still standing.
    EXPECT_EQ(d->ZombiesAlive(), 2);
    EXPECT_FALSE(d->isClearedAllZombies);
    EXPECT_TRUE(z.W().Log().Has("ZombieMatchController: level lost with 0 s left"));
}

// Wave 1's second group comes 30 s after its lead-in, inside wave 2, and holds wave 2 back.
TEST(ZombieMatchController, AGroupDueLateSpillsIntoTheNextWaveAndHoldsItBackUntilKilled) {
    // The long limit of 300 s keeps the clock from deciding the outcome while the waves are
    // followed.
    ZombieLevel z(TestLevel(300, R"([{"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":1},
                                                    {"Time":30,"ZombieID":"Walker","Amount":1}]},
                                    {"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":1}]}])"));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    z.W().StepSeconds(3.1f);
    z.KillAll();
    z.W().StepSeconds(5);  // T + 8.1: the first check found the wave cleared
    // Wave 1 gives way although its second group is still due: before the last wave, it is enough
    // that nobody is alive at the check.
    EXPECT_EQ(d->currentWaveIndex, 1);
    z.W().StepSeconds(1);
    EXPECT_EQ(d->alerts.back(), "Wave 2/2");
    z.W().StepSeconds(3);  // T + 12.1: wave 2's group is out; keep it alive past T + 33
    EXPECT_EQ(d->ZombiesAlive(), 1);
    // T + 33.6, just after wave 1's late group at T + 33, so wave 2's zombie and the late one now
    // stand together.
    z.W().StepSeconds(21.5f);
    EXPECT_EQ(d->ZombiesAlive(), 2);
    // Killing wave 2's own zombie does not clear it while the late one lives.
    auto& first = d->listZombieAlive.front();
    z.W()->Destroy(first.Get());
    // Long enough for further checks to run; each has to find the late zombie alive and leave the
    // wave uncleared.
    z.W().StepSeconds(7);
    EXPECT_FALSE(d->isClearedAllZombies);
    EXPECT_EQ(d->ZombiesAlive(), 1);
    z.KillAll();
    z.W().StepSeconds(3.1f);
    EXPECT_TRUE(d->isClearedAllZombies);
    // Covers the three-second delay between the cleared last wave and the victory.
    z.W().StepSeconds(3.1f);
    EXPECT_TRUE(MatchContext::IsOver());
    EXPECT_TRUE(d->isVictory);
}

// The last wave is not won while one of its groups is still due.
TEST(ZombieMatchController, TheLastWaveWaitsForItsLateGroups) {
    // The second group is due at 3 + 20, that is T + 23.
    ZombieLevel z(TestLevel(300, R"([{"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":1},
                                                    {"Time":20,"ZombieID":"Walker","Amount":1}]}])"));
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    z.W().StepSeconds(3.1f);
    z.KillAll();
    z.W().StepSeconds(15);
    // At T + 18.1 the field is empty and checks have run, yet the wave is not cleared. An empty
    // field is enough only for a wave that has another one after it.
    EXPECT_FALSE(d->isClearedAllZombies);
    z.W().StepSeconds(6);  // T + 24.1: the late one is out
    EXPECT_EQ(d->ZombiesAlive(), 1);
    z.KillAll();
    z.W().StepSeconds(3.1f);
    EXPECT_TRUE(d->isClearedAllZombies);
}

TEST(ZombieMatchController, ASoloGameTakesTheSoloCostOnceAndKeepsTheGroups) {
    ZombieLevel z(TestLevel(300, R"([{"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":4},
                                                    {"Time":0,"ZombieID":"Walker","Amount":1}]}])"));
    // The lambda ends the life of the value from Use() before Play is called; the test takes a new
    // one afterwards.
    const int before = [&] {
        auto use = z.Use();
        return z.Energy();
    }();
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    // The cost is already gone when Play returns; the same comparison after twenty seconds of play
    // would show a second charge.
    EXPECT_EQ(z.Energy(), before - 10);
    ASSERT_EQ(d->listPlayer.size(), 1u);
    EXPECT_EQ(d->listPlayer[0].Get(), d->characterController.Get());
    const auto& seq = d->Detail()->ListZombieWave[0].ListSequence;
    // A single player meets the groups exactly as the table gives them, 4 and 1; a team of five
    // meets larger ones.
    EXPECT_EQ(seq[0].Amount, 4);
    EXPECT_EQ(seq[1].Amount, 1);
    z.W().StepSeconds(20);
    EXPECT_EQ(z.Energy(), before - 10);
    // The table keeps its own sizes.
    EXPECT_EQ(ZombieMatchDataController::Instance()->GetLevelDataByLevelID("Zombie_Level_Test")
                  ->ListDetailData[0].ListZombieWave[0].ListSequence[0].Amount, 4);
}

// For five players the groups of 4 and 3 become 12 and 9, while the group of one stays at one.
TEST(ZombieMatchController, ATeamOfFiveTakesTheTeamCostAndBringsFourBotsOnThePlayersTeam) {
    ZombieLevel z(TestLevel(300, R"([{"ListSequence":[{"Time":0,"ZombieID":"Walker","Amount":4},
                                                    {"Time":0,"ZombieID":"Walker","Amount":3},
                                                    {"Time":0,"ZombieID":"Walker","Amount":1}]}])"));
    const int before = [&] {
        auto use = z.Use();
        return z.Energy();
    }();
    ASSERT_TRUE(z.Play(5));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    EXPECT_EQ(z.Energy(), before - 15);
    ASSERT_EQ(d->listPlayer.size(), 5u);
    EXPECT_EQ(d->listPlayer.back().Get(), d->characterController.Get());
    const int team = character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team;
    // Stops one short of the end because the last entry is the player's own fighter; the others
    // have to be bots on the same team.
    for (size_t i = 0; i + 1 < d->listPlayer.size(); ++i) {
        CharacterControllerInMatch* bot = d->listPlayer[i].Get();
        ASSERT_TRUE(bot && bot->data);
        EXPECT_EQ(bot->data->Team, team);
        EXPECT_NE(bot, d->characterController.Get());
    }
    const auto& seq = d->Detail()->ListZombieWave[0].ListSequence;
    EXPECT_EQ(seq[0].Amount, 12);
    EXPECT_EQ(seq[1].Amount, 9);
    EXPECT_EQ(seq[2].Amount, 1);
    z.W().StepSeconds(3.1f);
    // All three groups have Time 0 and come together at T + 3: 12 + 9 + 1 = 22.
    EXPECT_EQ(d->ZombiesAlive(), 22);
    for (auto& zombie : d->listZombieAlive) {
        EXPECT_TRUE(zombie->CompareTag("Zombie"));
        EXPECT_EQ(zombie->Name(), "Walker(Clone)");
    }
}

TEST(ZombieMatchController, TooLittleEnergyChargesNothingAndOffersEnergyInTheMenu) {
    ZombieLevel z(TestLevel(300, kOneGroup));
    {
        auto use = z.Use();
        // One less than the team cost of 15, so the refusal is tested right at its limit.
        economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = 14;
    }
    EXPECT_FALSE(z.Play(5));
    auto use = z.Use();
    // The offer to buy energy is made in the menu, so the scene has to change before the dialog
    // can be looked for.
    ASSERT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Menu"; }, 600));
    EXPECT_EQ(z.Energy(), 14);
    ASSERT_TRUE(z.W().RunUntil([&] { return z.Showing({"BuyEnergyDialog", {}}); }, 300));
}

// Each case has its own block, so the first level is gone before the second is built. An unknown
// level makes Play fail and leads back to the menu; an unknown zombie kind is logged, and the
// level still starts.
TEST(ZombieMatchController, AnUnknownLevelOrAMissingKindDoesNotCrashTheLevel) {
    {
        ZombieLevel z(TestLevel(300, kOneGroup));
        EXPECT_FALSE(z.Play(1, "Zombie_Level_Nowhere"));
        auto use = z.Use();
        EXPECT_TRUE(z.W().Log().HasPart("no level \"Zombie_Level_Nowhere\""));
        EXPECT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Menu"; }, 600));
    }
    {
        ZombieLevel z(TestLevel(300, R"([{"ListSequence":[{"Time":0,"ZombieID":"Ghost","Amount":2}]}])"));
        ASSERT_TRUE(z.Play(1));
        auto use = z.Use();
        EXPECT_TRUE(z.W().Log().HasPart("no zombie template \"Ghost\""));
        // T + 4 is past the lead-in, so the group was due and has created nothing.
        z.W().StepSeconds(4);
        EXPECT_EQ(z.Director()->ZombiesAlive(), 0);
    }
}

// Scores 5, 20, 5 give ranks 2, 1, 3: equal scores do not share a rank, the one earlier in the
// list comes first. An identity not in the list has rank 0.
TEST(ZombieMatchController, RanksFollowTheScoreAndEqualScoresKeepTheirOrder) {
    ZombieLevel z(TestLevel(300, kOneGroup));
    ASSERT_TRUE(z.Play(3));
    auto use = z.Use();
    ZombieMatchController* d = z.Director();
    auto players = d->Players();
    ASSERT_EQ(players.size(), 3u);
    players[0]->data->Stats->Score = 5;
    players[1]->data->Stats->Score = 20;
    players[2]->data->Stats->Score = 5;
    const std::string top = players[1]->data->ID;
    EXPECT_EQ(d->GetPlayerRank(top), 1);
    EXPECT_EQ(d->GetPlayerRank(players[0]->data->ID), 2);
    EXPECT_EQ(d->GetPlayerRank(players[2]->data->ID), 3);
    EXPECT_EQ(d->GetPlayerRank("nobody"), 0);
    EXPECT_EQ(d->Players(), players);  // asking for a rank leaves the list as it was
    // Unlike GetPlayerRank, this reorders the list itself, with the two fives staying in their old
    // order.
    d->SortPlayerRank();
    EXPECT_EQ(d->Players(), (std::vector<CharacterControllerInMatch*>{players[1], players[0], players[2]}));
    EXPECT_EQ(d->GetPlayerByID(top), players[1]);
    EXPECT_EQ(d->GetPlayerByID("nobody"), nullptr);
}

// Drops come every [5, 6) seconds, i.e. every 5 s, until the level is over.
TEST(ZombieMatchController, ItemsDropAtTheTablesIntervalUntilTheLevelEnds) {
    std::string table = TestLevel(12, kOneGroup);
    // The text must occur in the table exactly like this, nine characters long; if it is not
    // found, replace throws std::out_of_range.
    table.replace(table.find("[100,101]"), 9, "[5,6]");
    ZombieLevel z(table);
    {
        auto use = z.Use();
        // The items have to be loaded before the level starts, since drops are chosen from them;
        // the assertion below stops the test if the list is still empty.
        economy::ItemDataController::Instance()->GetAndSetData();
        z.W().Step(2);
        ASSERT_FALSE(economy::ItemDataController::Instance()->baseData.listItem.empty());
    }
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    // Counts the pickups present at that moment, not all that were ever dropped.
    auto drops = [&] { return int(z.W()->FindObjectsOfType<ItemShowInMatchController>().size()); };
    z.W().StepSeconds(4.9f);
    EXPECT_EQ(drops(), 0);
    z.W().StepSeconds(0.2f);
    EXPECT_EQ(drops(), 1);
    z.W().StepSeconds(5);
    EXPECT_EQ(drops(), 2);
    z.W().StepSeconds(2);  // the clock ran out at 12 s
    ASSERT_TRUE(MatchContext::IsOver());
    z.W().StepSeconds(10);
    // Further drops would have been due at T + 15 and T + 20. The bound is an upper one because
    // the count may fall when a pickup goes away, but it must not grow.
    EXPECT_LE(drops(), 2);
    EXPECT_FALSE(z.W().Log().HasPart("ItemShowInMatchController: no pickup template"));
}
