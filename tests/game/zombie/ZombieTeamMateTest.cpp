// The bot team-mate of a zombie level: whom it picks, when it chases, kites and attacks, where
// it walks with nobody to fight, and how it stands down at the end.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/zombie/CharacterAIControllerInZombieMatch.h"
#include "game/zombie/ZombieController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using engine::GameObject;
using engine::Vec3;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

// One wave whose group is due long after the tests are done: the tests place the zombies.
const std::string kQuiet = R"([{"ListSequence":[{"Time":1000,"ZombieID":"Zombie_01","Amount":1}]}])";

struct TeamMateLevel : ZombieLevel {
    TeamMateLevel() : ZombieLevel(TestLevel(300, kQuiet)) {
        auto use = Use();
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
        zombies["templates"]["Zombie_01"] = {{"base", "ZombieBase"}};
        zombietest::HoldBundle("Zombie", zombies);
    }
    // The level with the player and one bot; the bot's brain.
    CharacterAIControllerInZombieMatch* Start() {
        if (!Play(2)) return nullptr;
        auto use = Use();
        for (CharacterControllerInMatch* f : Director()->Players())
            if (auto* brain = f->GetComponent<CharacterAIControllerInZombieMatch>()) return brain;
        return nullptr;
    }
    // A zombie standing at `at`, not yet moving (the zombie's own timers start on later frames).
    ZombieController* Zombie(Vec3 at) {
        auto use = Use();
        GameObject* go = Director()->InitZombie("Zombie_01", 1, at);
        if (!go) return nullptr;
        go->GetComponent<engine::NavMeshAgent>()->Warp(at);
        go->GetTransform().SetPosition(at);
        return go->GetComponent<ZombieController>();
    }
};

}  // namespace

TEST(ZombieTeamMate, TheTemplateMakesABotOfThePlayersBodyWithThisBrain) {
    TeamMateLevel z;
    CharacterAIControllerInZombieMatch* brain = z.Start();
    ASSERT_NE(brain, nullptr);
    auto use = z.Use();
    CharacterControllerInMatch* bot = brain->characterController.Get();
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->useAI);
    EXPECT_FALSE(bot->isMine);
    EXPECT_EQ(bot->data->Team, z.Director()->characterController->data->Team);
    ASSERT_NE(brain->navMeshAgent.Get(), nullptr);
    EXPECT_FLOAT_EQ(brain->navMeshAgent->speed, bot->data->MoveSpeed / 10);
}

TEST(ZombieTeamMate, TheNearestLivingGroundedZombieIsTheTargetAndTheFirstOfEqualDistancesWins) {
    TeamMateLevel z;
    CharacterAIControllerInZombieMatch* brain = z.Start();
    ASSERT_NE(brain, nullptr);
    auto use = z.Use();
    const Vec3 at = brain->GetTransform().Position();
    ZombieController* east = z.Zombie(at + Vec3(5, 0, 0));
    ZombieController* west = z.Zombie(at + Vec3(-5, 0, 0));
    ZombieController* jumper = z.Zombie(at + Vec3(0, 0, 1));
    ZombieController* corpse = z.Zombie(at + Vec3(0, 0, -1));
    ZombieController* far = z.Zombie(at + Vec3(30, 0, 0));
    ASSERT_TRUE(east && west && jumper && corpse && far);
    jumper->status.isJumping = true;
    corpse->status.dead = true;
    using Brain = CharacterAIControllerInZombieMatch;
    EXPECT_EQ(Brain::NearestOf({far, east, west, jumper, corpse}, at), east);
    EXPECT_EQ(Brain::NearestOf({far, west, east, jumper, corpse}, at), west);
    EXPECT_EQ(Brain::NearestOf({jumper, corpse}, at), nullptr);
    EXPECT_EQ(Brain::NearestOf({}, at), nullptr);
    // The bot's own choice reads the director's list, in its order.
    brain->GetNearestEnemy();
    EXPECT_EQ(brain->nearestEnemy.Get(), east);
}

TEST(ZombieTeamMate, AtTwelveUnitsTheBotAttacksAndKitesBeyondItChasesAndStops) {
    TeamMateLevel z;
    CharacterAIControllerInZombieMatch* brain = z.Start();
    ASSERT_NE(brain, nullptr);
    auto use = z.Use();
    const Vec3 at = brain->GetTransform().Position();

    ZombieController* nearZombie = z.Zombie(at + Vec3(12, 0, 0));
    ASSERT_NE(nearZombie, nullptr);
    brain->nearestEnemy = nearZombie;
    brain->CheckAttack();
    EXPECT_TRUE(brain->isStartAttack);
    const Vec3 target(nearZombie->GetTransform().Position().x, at.y, nearZombie->GetTransform().Position().z);
    brain->moveToPosition = Vec3(0, 0, 0);
    brain->GetGoToPosition();
    EXPECT_TRUE(brain->moveToPosition == Vec3(0, 0, 0)) << "the kite point waits for its query";
    ASSERT_TRUE(z.W().RunUntil([&] { return !(brain->moveToPosition == Vec3(0, 0, 0)); }, 30));
    EXPECT_GT(engine::math::Distance(brain->moveToPosition, target), engine::math::Distance(at, target))
        << "a kite point lies farther from the zombie than the bot stands";

    // Away from every other zombie, one at 12.01 is chased: the point is the zombie at the bot's height.
    brain->GetTransform().SetPosition(at);
    nearZombie->GetTransform().SetPosition(at + Vec3(12.01f, 0, 0));
    brain->nearestEnemy = nearZombie;
    brain->GetGoToPosition();
    EXPECT_TRUE(brain->moveToPosition == Vec3(at.x + 12.01f, at.y, at.z));
    brain->CheckAttack();
    EXPECT_FALSE(brain->isStartAttack);
}

TEST(ZombieTeamMate, TheKitePointIsTheFarthestOfEveryHundredthNodeFromTheLast) {
    using Brain = CharacterAIControllerInZombieMatch;
    const Vec3 target(0, 0, 0);
    std::vector<Vec3> nodes(201, Vec3(1, 0, 0));
    nodes[150] = Vec3(90, 0, 0);  // not sampled: only 200, 100 and 0 are
    nodes[100] = Vec3(0, 0, 7);
    nodes[0] = Vec3(-7, 0, 0);    // as far as 100: the first visited keeps it
    EXPECT_TRUE(*Brain::KitePoint(nodes, target) == Vec3(0, 0, 7));
    EXPECT_FALSE(Brain::KitePoint({}, target).has_value());
    EXPECT_TRUE(*Brain::KitePoint({Vec3(3, 0, 4)}, target) == Vec3(3, 0, 4));
}

TEST(ZombieTeamMate, WithNoZombieTheBotWalksBetweenSpawnPointsAndRepicksOnArrival) {
    TeamMateLevel z;
    CharacterAIControllerInZombieMatch* brain = z.Start();
    ASSERT_NE(brain, nullptr);
    auto use = z.Use();
    const auto& points = z.Director()->listSpawnPoint;
    auto isSpawnPoint = [&](const Vec3& p) { return std::find(points.begin(), points.end(), p) != points.end(); };
    for (int i = 0; i < 20; ++i) {
        z.W().StepSeconds(0.5f);
        EXPECT_FALSE(brain->isStartAttack);
        EXPECT_TRUE(isSpawnPoint(brain->moveToPosition));
    }
    // Standing within 0.7 of its point, the next steering step picks another at once.
    const Vec3 here = brain->GetTransform().Position();
    brain->moveToPosition = here + Vec3(0.5f, 0, 0);
    brain->CheckMove();
    EXPECT_TRUE(isSpawnPoint(brain->moveToPosition));
    EXPECT_FALSE(brain->moveToPosition == here + Vec3(0.5f, 0, 0));
}

TEST(ZombieTeamMate, AfterTheLevelEndsTheBotStandsIdleAndChoosesNoNewPoint) {
    TeamMateLevel z;
    CharacterAIControllerInZombieMatch* brain = z.Start();
    ASSERT_NE(brain, nullptr);
    auto use = z.Use();
    z.W().StepSeconds(1);
    z.Director()->MatchOver();
    z.W().StepSeconds(0.5f);
    const Vec3 point = brain->moveToPosition;
    const Vec3 standing = brain->GetTransform().Position();
    z.W().StepSeconds(4);
    EXPECT_TRUE(brain->moveToPosition == point);
    EXPECT_TRUE(brain->GetTransform().Position() == standing);
    EXPECT_EQ(brain->characterController->action, CharacterControllerInMatch::Actions::Idle);
    EXPECT_FALSE(brain->navMeshAgent->Enabled());
}
