// A whole zombie level as a player plays it: chosen in the selection dialog for a team, fought
// with two bot team-mates until the last wave falls, then the level's bonus cards and results,
// and what they granted, read back from the backend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/battle/PickRandomBonusRewardDialog.h"
#include "game/battle/RandomBonusRewardItem.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/rewards/RewardItem.h"
#include "game/foundation/DialogController.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/CharacterAIControllerInZombieMatch.h"
#include "game/zombie/ListPlayerInZombieMatchItem.h"
#include "game/zombie/PlayerInfoInZombieMatch.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using engine::Vec3;

namespace {

// A team level of three fighters: one wave of three zombies, ample time.
const std::string kTeamLevel = R"({"ItemSpawnTimes":[100,101],"MaxPlayersInTeam":3,"ListLevelData":[{
    "LevelID":"Zombie_Level_Test","LevelName":"Test","MapID":"Zombie_Map_Forest","ListDetailData":[{
    "LimitTime":400,"EnergyRequireForSOLO":10,"EnergyRequireForTeam":15,
    "ListZombieWave":[{"ListSequence":[{"Time":0.5,"ZombieID":"Zombie_01","Amount":3}]}],
    "bonusRewardsWhenComplete":{"TotalRewards":4,"MaxRewardCanPick":1,
      "RandomPickRewards":{"NumberOfRewards":[1],"ListRewardDetail":[{"RewardID":"Gold","RatePick":100,"Quantity":[300,300]}]},
      "RandomRemainingRewards":{"NumberOfRewards":[3],"ListRewardDetail":[{"RewardID":"Gem","RatePick":100,"Quantity":[7,7]}]}}}]}]})";

// A level with its own table, where the base class is given a full JSON document instead of one
// made by TestLevel. The table allows three fighters, takes 15 energy from a team, and has a
// single possible reward for the picked card and another for the rest, so the outcome of the cards
// is known beforehand.
struct TeamLevel : zombietest::ZombieLevel {
    TeamLevel() : ZombieLevel(kTeamLevel) {
        auto use = Use();
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
        // The key has to match the ZombieID in the wave table; a kind without a template would
        // create no zombies and leave nothing to fight.
        zombies["templates"]["Zombie_01"] = {{"base", "ZombieBase"}};
        zombietest::HoldBundle("Zombie", zombies);
        LoadRewardOwners();
    }
    // The player's hands on the sticks: walk up to the nearest zombie and shoot at it.
    void FightNearestZombie() {
        auto& sticks = JoystickController::S();
        ZombieMatchController* d = Director();
        CharacterControllerInMatch* own = d ? d->characterController.Get() : nullptr;
        if (!own) return;
        std::vector<ZombieController*> zombies;
        // An entry may refer to a zombie that no longer exists, so empty references are left out
        // before the search.
        for (auto& ref : d->listZombieAlive)
            if (ref.Get()) zombies.push_back(ref->GetComponent<ZombieController>());
        // Uses the bots' own search, so the player picks a target by the same rule as its
        // team-mates.
        ZombieController* target = CharacterAIControllerInZombieMatch::NearestOf(zombies, own->GetTransform().Position());
        if (!target) {
            // Releases the trigger only if it is held, which keeps each AttackPointerUp paired
            // with an earlier AttackPointerDown.
            if (sticks.isPressingAttack) JoystickController::Current()->AttackPointerUp();
            sticks.isPressingMovement = false;
            return;
        }
        Vec3 to = target->GetTransform().Position() - own->GetTransform().Position();
        // Drops the difference in height, so that the direction and the distance are measured
        // along the ground.
        to.y = 0;
        const float away = engine::math::Distance(to, Vec3(0, 0, 0));
        // Avoids dividing by zero when the fighter stands on its target; the sticks keep their
        // last values.
        if (away < 0.01f) return;
        to = to / away;
        // Walks only while the target is more than 6 units away, but shoots at any distance. A
        // zombie at (6, 0, 8) from the fighter is 10 away: the direction becomes (0.6, 0, 0.8) and
        // the fighter walks. At (3, 0, 4) it is 5 away, and the fighter stands and shoots.
        sticks.isPressingMovement = away > 6;
        sticks.joystickDirection_Movement = to;
        sticks.targetRotation_Movement = engine::math::LookRotation(to);
        sticks.joystickDirection_Shoot = to;
        sticks.targetRotation_Shoot = engine::math::LookRotation(to);
        // Pressed once and then held: while the trigger is down, later calls only change the aim.
        if (!sticks.isPressingAttack) JoystickController::Current()->AttackPointerDown();
    }
};

}  // namespace

// Goes through the dialogs by pressing their buttons and not by calling the director, so each
// screen must lead to the next by itself. The balances are taken before the start, because the
// final checks compare only what was added.
TEST(ZombieMatchPlay, ATeamLevelIsPlayedFromTheSelectionThroughTheBonusCardsAndResultsAndTheRewardsAreStored) {
    TeamLevel z;
    auto use = z.Use();
    // Enough for the team cost of 15; the 25 expected after the start is 40 - 15.
    economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = 40;
    auto* stats = StatsDataController::Instance();
    const int scoresBefore = stats->dataOnServer.TotalScores;
    const int goldBefore = z.Balances()["GO"];
    const int gemsBefore = z.Balances()["GE"];
    // The default of 0 covers a stored character that has no experience entry yet.
    const int expBefore = z.StoredJson("Character").value("EXP", 0);

    DialogController::Show("ZombieMatchSelectionDialog");
    z.W().StepSeconds(0.5f);
    ASSERT_TRUE(z.Press("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/TeamButton"));
    ASSERT_TRUE(z.W().RunUntil([] { return MatchContext::IsStarted(); }, 900));
    ZombieMatchController* d = z.Director();
    ASSERT_EQ(d->Players().size(), 3u);
    int bots = 0;
    // A fighter counts as a bot if it carries the AI component, which leaves the player's own as
    // the only one without it.
    for (CharacterControllerInMatch* f : d->Players()) bots += f->GetComponent<CharacterAIControllerInZombieMatch>() ? 1 : 0;
    EXPECT_EQ(bots, 2);
    EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, 25);

    // The fight: the player shoots at whatever comes nearest, the team-mates do as they will.
    ZombieUIMatchController* screen = ZombieUIMatchController::Instance();
    ASSERT_NE(screen, nullptr);
    PickRandomBonusRewardDialog* cards = PickRandomBonusRewardDialog::Instance();
    MatchOverDialog* results = MatchOverDialog::Instance();
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(results, nullptr);
    // At most 4000 steps of 0.1 s, which is 400 s, the level's own time limit; it stops as soon as
    // the cards appear. If they never do, the assertion below reports the zombies and seconds
    // left.
    for (int i = 0; i < 4000 && !cards->IsShown(); ++i) {
        z.FightNearestZombie();
        z.W().StepSeconds(0.1f);
    }
    ASSERT_TRUE(cards->IsShown()) << d->ZombiesAlive() << " zombies left, " << d->currentTime << " s";
    EXPECT_TRUE(d->isVictory);
    EXPECT_FALSE(results->isSet) << "a win goes through the cards first";
    int teamScore = 0;
    for (CharacterControllerInMatch* f : d->Players()) teamScore += f->data->Stats->Score;
    EXPECT_GT(teamScore, 0) << "the zombies fell to the team's hits";
    const int ownScore = d->characterController->data->Stats->Score;
    // A score above 0 is also needed at the end, where a total that never changed would otherwise
    // pass the comparison.
    EXPECT_GT(ownScore, 0);
    EXPECT_GT(rewards::RewardDataController::Instance()->currentRewardInMatch.EXPEarned, 0)
        << "the player's own kills earn experience";

    // Every hit refreshed the panels: the player's shows the final score.
    ASSERT_EQ(screen->assignObjects.playerRoot->GetTransform().ChildCount(), 1u);
    // Taking the first child is allowed because the line above has made sure that there is exactly
    // one.
    auto* ownPanel = screen->assignObjects.playerRoot->GetTransform().Children().front()->GetGameObject()
                         .GetComponent<PlayerInfoInZombieMatch>();
    EXPECT_EQ(ownPanel->assignObjects.playerScore->GetText(), std::to_string(ownScore));

    // The level's own table for its difficulty, on the zombie cards.
    EXPECT_EQ(cards->pf_randomBonusRewardItem, RandomBonusRewardItem::kTemplateZombie);
    // Four cards, as TotalRewards in the table says.
    ASSERT_EQ(cards->Cards().size(), 4u);
    z.W().StepSeconds(2);
    const std::string cardRow = "UIZombieMatch/PickRandomBonusRewardDialog/Main/ListRandomBonusRewardItems/";
    ASSERT_TRUE(z.Press(cardRow + "Card1"));
    z.W().Step();
    // The pick table holds nothing but Gold with a quantity from 300 to 300, so any card the
    // player picks must give this.
    EXPECT_EQ(cards->Cards()[1]->rewardData.RewardID, "Gold");
    EXPECT_EQ(cards->Cards()[1]->rewardData.Quantity, 300);
    // A second press, with MaxRewardCanPick at 1. It must not open another card for the player,
    // which is why the opened list is counted afterwards.
    ASSERT_TRUE(z.Press(cardRow + "Card3"));
    z.W().Step();
    EXPECT_EQ(cards->listRewardOpenedByPlayer.size(), 1u) << "one pick only";
    EXPECT_EQ(cards->Cards()[3]->rewardData.RewardID, "Gem") << "the rest show the remaining table";
    EXPECT_FALSE(cards->Cards()[3]->assignObjects.rewardItem->GetGameObject().ActiveSelf())
        << "filled, but face down until the count ends";
    ASSERT_TRUE(z.W().RunUntil([&] { return results->isSet; }, 200)) << "the count's end fills the results";
    z.W().StepSeconds(1);
    // The button appears only after the results have been filled, so pressing on cannot get ahead
    // of them.
    ASSERT_TRUE(z.W().RunUntil([&] { return cards->continueButton->ActiveSelf(); }, 200));
    EXPECT_TRUE(cards->Cards()[3]->assignObjects.rewardItem->GetGameObject().ActiveSelf());
    ASSERT_TRUE(z.Press("UIZombieMatch/PickRandomBonusRewardDialog/Main/ContinueButton"));

    // The results: a victory, the three fighters and two empty places, the level's win gems.
    const std::string panel = "UIZombieMatch/MatchOverDialog/Main/Results/";
    ASSERT_TRUE(z.W().RunUntil([&] { return results->assignObjects.continueButton->ActiveSelf(); }, 400));
    ASSERT_TRUE(z.Press(panel + "ContinueButton"));
    EXPECT_TRUE(results->isVictory);
    EXPECT_EQ(results->gemEarn, rewards::RewardDataController::Instance()->baseData.rewardInZombieMatch.GemWhenWin);
    int filled = 0, rows = 0;
    for (engine::Transform* t : results->assignObjects.listPlayerLeftRoot->GetTransform().Children()) {
        filled += t->GetGameObject().GetComponent<ListPlayerInZombieMatchItem>()->filled ? 1 : 0;
        ++rows;
    }
    // Three fighters fill three of the five rows, and the other two are still created, but empty.
    // All sit on the left, since zombies have no list of their own.
    EXPECT_EQ(filled, 3);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(results->assignObjects.listPlayerRightRoot->GetTransform().ChildCount(), 0u);
    ASSERT_TRUE(z.W().RunUntil(
        [&] {
            // Congratulation dialogs may open one after another and hold back the buttons, so each
            // pass of the wait closes whatever is open before it looks for them.
            for (auto* c : z.Congratulations()) c->Close();
            return results->ButtonsShown();
        },
        900));
    EXPECT_TRUE(results->assignObjects.ReplayButton->ActiveSelf());
    EXPECT_FALSE(results->assignObjects.QuickMatchButton->ActiveSelf());
    // Copied now, because the next press leaves the level for the menu, and these numbers are
    // needed there for comparison with the backend.
    const int goldShown = int(results->goldEarned), expShown = int(results->expEarned), gemsShown = results->gemEarn;
    ASSERT_TRUE(z.Press(panel + "Buttons/MenuButton"));
    ASSERT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Menu"; }, 600));
    z.W().StepSeconds(2);

    // What the backend holds now.
    // Granted once: what the results showed, plus the picked card.
    EXPECT_EQ(z.Balances()["GO"], goldBefore + goldShown + 300);
    // The three cards that were not picked show 7 gems each; had they been granted, the balance
    // would be 21 higher.
    EXPECT_EQ(z.Balances()["GE"], gemsBefore + gemsShown) << "the shown cards grant nothing";
    EXPECT_EQ(z.StoredJson("Character").value("EXP", 0), expBefore + expShown);
    // Clears the local copy, so that the total compared below must have been read back from the
    // backend.
    stats->dataOnServer.TotalScores = 0;
    bool read = false;
    stats->GetStatisticsOnServer([&] { read = true; });
    ASSERT_TRUE(z.W().RunUntil([&] { return read; }, 300));
    // Only the player's own score goes into the total; the team-mates' points, which were part of
    // teamScore, do not.
    EXPECT_EQ(stats->dataOnServer.TotalScores, scoresBefore + ownScore);
}
