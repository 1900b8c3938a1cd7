// A whole zombie level as a player plays it: chosen in the selection dialog for a team, fought
// with two bot team-mates until the last wave falls, then the level's result and its rewards,
// read back from the backend.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/JoystickController.h"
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
    "ListZombieWave":[{"ListSequence":[{"Time":0.5,"ZombieID":"Zombie_01","Amount":3}]}]}]}]})";

struct TeamLevel : zombietest::ZombieLevel {
    TeamLevel() : ZombieLevel(kTeamLevel) {
        auto use = Use();
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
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
        for (auto& ref : d->listZombieAlive)
            if (ref.Get()) zombies.push_back(ref->GetComponent<ZombieController>());
        ZombieController* target = CharacterAIControllerInZombieMatch::NearestOf(zombies, own->GetTransform().Position());
        if (!target) {
            if (sticks.isPressingAttack) JoystickController::Current()->AttackPointerUp();
            sticks.isPressingMovement = false;
            return;
        }
        Vec3 to = target->GetTransform().Position() - own->GetTransform().Position();
        to.y = 0;
        const float away = engine::math::Distance(to, Vec3(0, 0, 0));
        if (away < 0.01f) return;
        to = to / away;
        sticks.isPressingMovement = away > 6;
        sticks.joystickDirection_Movement = to;
        sticks.targetRotation_Movement = engine::math::LookRotation(to);
        sticks.joystickDirection_Shoot = to;
        sticks.targetRotation_Shoot = engine::math::LookRotation(to);
        if (!sticks.isPressingAttack) JoystickController::Current()->AttackPointerDown();
    }
};

}  // namespace

TEST(ZombieMatchPlay, ATeamLevelIsPlayedFromTheSelectionToItsResultAndTheRewardsAreStored) {
    TeamLevel z;
    auto use = z.Use();
    economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies = 40;
    auto* stats = StatsDataController::Instance();
    const int scoresBefore = stats->dataOnServer.TotalScores;
    const int goldBefore = z.Balances()["GO"];
    const int expBefore = z.StoredJson("Character").value("EXP", 0);

    DialogController::Show("ZombieMatchSelectionDialog");
    z.W().StepSeconds(0.5f);
    ASSERT_TRUE(z.Press("DialogRoot/ZombieMatchSelectionDialog/Main/LevelDetail/Buttons/TeamButton"));
    ASSERT_TRUE(z.W().RunUntil([] { return MatchContext::IsStarted(); }, 900));
    ZombieMatchController* d = z.Director();
    ASSERT_EQ(d->Players().size(), 3u);
    int bots = 0;
    for (CharacterControllerInMatch* f : d->Players()) bots += f->GetComponent<CharacterAIControllerInZombieMatch>() ? 1 : 0;
    EXPECT_EQ(bots, 2);
    EXPECT_EQ(economy::EnergyDataController::Instance()->dataOnServer.CurrentEnegies, 25);

    // The fight: the player shoots at whatever comes nearest, the team-mates do as they will.
    ZombieUIMatchController* screen = ZombieUIMatchController::Instance();
    ASSERT_NE(screen, nullptr);
    for (int i = 0; i < 4000 && !screen->MatchOverShown(); ++i) {
        z.FightNearestZombie();
        z.W().StepSeconds(0.1f);
    }
    ASSERT_TRUE(screen->MatchOverShown()) << d->ZombiesAlive() << " zombies left, " << d->currentTime << " s";
    EXPECT_TRUE(d->isVictory);
    int teamScore = 0;
    for (CharacterControllerInMatch* f : d->Players()) teamScore += f->data->Stats->Score;
    EXPECT_GT(teamScore, 0) << "the zombies fell to the team's hits";
    const int ownScore = d->characterController->data->Stats->Score;
    const auto earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
    EXPECT_GT(ownScore, 0);
    EXPECT_GT(earned.EXPEarned, 0) << "the player's own kills earn experience";

    // Every hit refreshed the panels: the player's shows the final score.
    ASSERT_EQ(screen->assignObjects.playerRoot->GetTransform().ChildCount(), 1u);
    auto* ownPanel = screen->assignObjects.playerRoot->GetTransform().Children().front()->GetGameObject()
                         .GetComponent<PlayerInfoInZombieMatch>();
    EXPECT_EQ(ownPanel->assignObjects.playerScore->GetText(), std::to_string(ownScore));

    // The result lists the three fighters and two empty places.
    int filled = 0;
    for (engine::Transform* t : screen->assignObjects.matchOverList->GetTransform().Children())
        filled += t->GetGameObject().GetComponent<ListPlayerInZombieMatchItem>()->filled ? 1 : 0;
    EXPECT_EQ(filled, 3);

    ASSERT_TRUE(z.Press("UIZombieMatch/ZombieUIMatchController/MatchOverRoot/ContinueButton"));
    ASSERT_TRUE(z.W().RunUntil([&] { return z.W()->Scenes().ActiveName() == "Menu"; }, 600));
    z.W().StepSeconds(2);

    // What the backend holds now.
    EXPECT_EQ(z.Balances()["GO"], goldBefore + int(std::lround(earned.GoldEarned)));
    EXPECT_EQ(z.StoredJson("Character").value("EXP", 0), expBefore + int(std::lround(earned.EXPEarned)));
    stats->dataOnServer.TotalScores = 0;
    bool read = false;
    stats->GetStatisticsOnServer([&] { read = true; });
    ASSERT_TRUE(z.W().RunUntil([&] { return read; }, 300));
    EXPECT_EQ(stats->dataOnServer.TotalScores, scoresBefore + ownScore);
}
