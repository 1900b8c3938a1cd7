/*
 * Drives zombies through a real level on a hand-stepped clock and checks targeting, attacks,
 * damage, rewards, sound and minimap dots. A test builds a fight, starts play with a number of
 * fighters, spawns zombies through the level's director and then either calls a controller method
 * directly or steps the world. Play has to succeed before fighters or the director are used, and
 * the result of Use() is held while the world is touched. Zombie, item and reward tables come from
 * shared Instance() controllers, so tests write the values they depend on or assert them first.
 * Time checks step to just before and just after the expected moment.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/GameObject.h"
#include "engine/audio/Audio.h"
#include "game/foundation/AudioController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/ItemBombController.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/GameContrants.h"
#include "game/foundation/MiniMap.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/rewards/RewardDataController.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;
using engine::GameObject;

namespace {

// A level whose only group comes long after the tests are done: the tests place their zombies.
// Every kind is named so that the level loads its template.
std::string QuietLevel() {
    // Groups are joined with commas as they are added: the test for an empty string leaves the
    // comma out before the first one, which keeps the array valid JSON. Time 1000 also lies beyond
    // the default limit of 300 that the fight passes to its level.
    std::string groups;
    for (const char* kind : {"Zombie_01", "Zombie_03", "Zombie_08", "Zombie_09", "Zombie_10", "Zombie_13"})
        groups += std::string(groups.empty() ? "" : ",") + R"({"Time":1000,"ZombieID":")" + kind + R"(","Amount":1})";
    return R"([{"ListSequence":[)" + groups + "]}]";
}
const std::string kQuiet = QuietLevel();

// Level fixture with the helpers the tests share. By default it uses the quiet level, so the
// zombies present are the ones a test spawns; the two level-play tests pass their own waves and a
// shorter limit instead.
struct ZombieFight : ZombieLevel {
    explicit ZombieFight(const std::string& waves = kQuiet, int limit = 300) : ZombieLevel(TestLevel(limit, waves)) {
        auto use = Use();
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
        const std::pair<const char*, const char*> kinds[] = {{"Zombie_01", "ZombieBase"},  {"Zombie_03", "ZombieKnife"},
                                                             {"Zombie_08", "ZombieBomber"}, {"Zombie_09", "ZombieJumper"},
                                                             {"Zombie_10", "ZombieFlame"},  {"Zombie_13", "ZombieArcher"}};
        // The first row is copied by value because push_back below may reallocate the list, which
        // would leave a reference to its front dangling.
        auto& rows = ZombieDataController::Instance()->baseData.ListZombieData;
        const ZombieDataController::ZombieData common = rows.front();
        for (auto [kind, body] : kinds) {
            zombies["templates"][kind] = {{"base", body}};
            // A kind that already has a row keeps it. The others get a copy of the first row under
            // their own ID, so their numbers equal that row's and a test that needs particular
            // ones must set them.
            if (!ZombieDataController::Instance()->GetZombieDataByID(kind)) {
                rows.push_back(common);
                rows.back().ID = kind;
            }
        }
        zombietest::HoldBundle("Zombie", zombies);
    }
    // Creates a zombie of the given kind through the director and returns its controller, or null
    // when the director makes no object. By default it steps 1.2 s so that the zombie is past its
    // spawning; passing false skips this, letting several zombies share one wait or a test look at
    // the zombie before time passes.
    ZombieController* Spawn(const std::string& kind, engine::Vec3 at, bool waitForSpawn = true) {
        auto use = Use();
        GameObject* go = Director()->InitZombie(kind, 1, at);
        if (!go) return nullptr;
        auto* z = go->GetComponent<ZombieController>();
        if (waitForSpawn) W().StepSeconds(1.2f);
        return z;
    }
    CharacterControllerInMatch* Own() { return Director()->characterController.Get(); }
    CharacterControllerInMatch* Fighter(size_t i) { return Director()->listPlayer[i].Get(); }
    static void Place(CharacterControllerInMatch* f, engine::Vec3 at) { f->GetTransform().SetPosition(at); }
    // Builds a bullet record with fixed damage and fixed chances, so the two rolls alone decide
    // the outcome. Against a zombie with Dodge 2, a critical roll of 15 doubles the damage and 99
    // does not; a dodge roll of 10 halves it and 50 or 99 does not.
    static BulletDataController::BulletData Record(const std::string& shooter, float critRoll, float dodgeRoll) {
        BulletDataController::BulletData r;
        r.PlayerShotID = shooter;
        r.Damage = 100;
        r.Critical = 20;
        r.Accuracy = 90;
        r.RandomNumberForCritical = critRoll;
        r.RandomNumberForDodge = dodgeRoll;
        return r;
    }
    // Counts the coin objects lying in the world, so a drop is measured by what was really
    // spawned.
    int Coins() { return int(W()->FindObjectsOfType<GoldDropController>().size()); }
};

}  // namespace

TEST(ZombieController, ChasesTheNearestLivingFighterTiesGoToTheFirstAndWandersWithNobodyLeft) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    ASSERT_EQ(z.Director()->listPlayer.size(), 2u);
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 0});
    ASSERT_NE(zombie, nullptr);
    CharacterControllerInMatch* first = z.Fighter(0);
    CharacterControllerInMatch* second = z.Fighter(1);

    // Both fighters stand exactly 5 away, so the order in listPlayer decides. Moving the second to
    // 4.99 then makes it strictly nearer and it wins.
    z.Place(first, {5, 0, 0});
    z.Place(second, {0, 0, 5});
    zombie->GetTarget();
    EXPECT_EQ(zombie->currentTarget.Get(), &first->GetGameObject());

    z.Place(second, {0, 0, 4.99f});
    zombie->GetTarget();
    EXPECT_EQ(zombie->currentTarget.Get(), &second->GetGameObject());

    second->action = CharacterControllerInMatch::Actions::Dead;
    zombie->GetTarget();
    EXPECT_EQ(zombie->currentTarget.Get(), &first->GetGameObject());

    // The target dies: the reach check drops it and there is nobody else.
    first->action = CharacterControllerInMatch::Actions::Dead;
    // Reach is set by hand so that the check has something to clear: it has to drop the dead
    // target, reset the flag and choose a spawn point to walk to, all in one call.
    zombie->status.reachedTarget = true;
    zombie->CheckReachTarget();
    EXPECT_EQ(zombie->currentTarget.Get(), nullptr);
    EXPECT_FALSE(zombie->status.reachedTarget);
    const auto& points = z.Director()->listSpawnPoint;
    ASSERT_FALSE(points.empty());
    EXPECT_NE(std::find(points.begin(), points.end(), zombie->moveToPosition), points.end());
    // Wandering: it walks toward the point on its agent.
    zombie->MoveController();
    EXPECT_EQ(zombie->action, ZombieController::Action::Run);
}

TEST(ZombieController, AnAttackUnderWayKeepsTheZombieInReach) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 0});
    ASSERT_NE(zombie, nullptr);
    // Without damage the fighter survives the blow, so it stays a valid target for the later reach
    // checks.
    zombie->data.Damage = 0;
    ASSERT_FLOAT_EQ(zombie->data.MaxAttackRange, 3);
    z.Place(z.Own(), {2.9f, 0, 0});
    zombie->GetTarget();
    zombie->CheckReachTarget();
    ASSERT_TRUE(zombie->status.reachedTarget);
    zombie->AttackController();
    ASSERT_TRUE(zombie->status.isAttacking);
    EXPECT_EQ(zombie->currentAnimationName, "Attack1");
    // 5 is outside the range of 3, so distance alone would end the reach. The running attack is
    // what keeps the flag set here; the same distance clears it once the clip has ended.
    z.Place(z.Own(), {5, 0, 0});
    zombie->CheckReachTarget();
    EXPECT_TRUE(zombie->status.reachedTarget);
    z.W().StepSeconds(1.05f);  // the 1 s clip is over
    // The fighter is put back because the steps in between may have moved it, and the last check
    // needs it out of range.
    z.Place(z.Own(), {5, 0, 0});
    EXPECT_FALSE(zombie->status.isAttacking);
    zombie->CheckReachTarget();
    EXPECT_FALSE(zombie->status.reachedTarget);
}

TEST(ZombieController, TheNextAttackWaitsForTheCoolDownAndTheClip) {
    // One attack speed with the allowed time between two attack starts, in seconds. The upper
    // bounds leave 0.2 s for the controller's tick and for sampling once a frame.
    struct Case {
        float attackSpeed;
        float minGap;
        float maxGap;
    };
    // AttackSpeed 70: 3 s apart. 100: as soon as the 1 s clip has ended (the 0.15 s tick late).
    for (Case c : {Case{70, 3.0f, 3.2f}, Case{100, 1.0f, 1.2f}}) {
        SCOPED_TRACE(c.attackSpeed);
        ZombieFight z;
        ASSERT_TRUE(z.Play(1));
        auto use = z.Use();
        ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 0});
        ASSERT_NE(zombie, nullptr);
        zombie->data.Damage = 0;
        zombie->data.AttackSpeed = c.attackSpeed;
        std::vector<float> starts;
        float t = 0;
        bool was = false;
        // Records the frames on which isAttacking turns from false to true. The loop ends at the
        // second start, or after 5 s so that a zombie that stops attacking fails the size check
        // instead of hanging the test.
        while (t < 5 && starts.size() < 2) {
            // The fighter is put back at distance 1 on each frame, so reach is not lost and the
            // measured gap depends only on the cooldown and the clip.
            z.Place(z.Own(), {1, 0, 0});
            z.W().Step();
            t += vtest::kFrame;
            if (zombie->status.isAttacking && !was) starts.push_back(t);
            was = zombie->status.isAttacking;
        }
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_GE(starts[1] - starts[0], c.minGap);
        EXPECT_LE(starts[1] - starts[0], c.maxGap);
    }
}

TEST(ZombieController, HitsFollowTheCriticalDodgeAndArmourRuleAndLeaveTheRecordAsItWas) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    const std::string me = z.Own()->data->ID;
    std::vector<ZombieController*> zombies;
    // The three are spawned without waiting and then share one 1.2 s step, so they are equally far
    // through their spawning when the hits begin.
    for (float x : {-6.0f, 0.0f, 6.0f}) zombies.push_back(z.Spawn("Zombie_01", {x, 0, 10}, false));
    z.W().StepSeconds(1.2f);
    for (ZombieController* zombie : zombies) {
        ASSERT_NE(zombie, nullptr);
        ASSERT_FLOAT_EQ(zombie->data.Armor, 100);
        ASSERT_FLOAT_EQ(zombie->data.Dodge, 2);
        // Health is raised well above the hits to come, so that each loss can be read off exactly
        // and no zombie dies before the test wants it to.
        zombie->data.MaxHealth = zombie->data.CurrentHealth = 10000;
    }
    // A reference to the live score: later reads see what the hits add without fetching it again.
    int& score = z.Own()->data->Stats->Score;
    score = 0;

    // Rolls 15 (critical) and 50 (no dodge: 50 > 12): 200, then 160 after armour.
    zombies[0]->SendMessage("HitByPlayerBullet", std::any(z.Record(me, 15, 50)));
    EXPECT_FLOAT_EQ(zombies[0]->data.CurrentHealth, 10000 - 160);
    EXPECT_EQ(score, 160);

    // One swing reaching three zombies with a dodge roll of 10: each takes 200 x 0.5 x 0.8 = 80.
    const auto swing = z.Record(me, 15, 10);
    // The same record goes to all three, as one swing would. Damage must still read 100
    // afterwards, because a result written back into it would carry over to the next zombie.
    for (ZombieController* zombie : zombies) zombie->HitByPlayerBullet(swing);
    EXPECT_FLOAT_EQ(swing.Damage, 100);
    EXPECT_FLOAT_EQ(zombies[0]->data.CurrentHealth, 10000 - 160 - 80);
    EXPECT_FLOAT_EQ(zombies[1]->data.CurrentHealth, 10000 - 80);
    EXPECT_FLOAT_EQ(zombies[2]->data.CurrentHealth, 10000 - 80);
    EXPECT_EQ(score, 160 + 3 * 80);

    // A kill scores the whole hit, not the health that was left.
    zombies[1]->data.CurrentHealth = 10;
    zombies[1]->GetHit(100, me, true);
    EXPECT_EQ(score, 400 + 80);
    EXPECT_TRUE(zombies[1]->status.dead);

    // Armour of 500 or more blocks a hit instead of healing the zombie.
    zombies[2]->data.Armor = 600;
    const float before = zombies[2]->data.CurrentHealth;
    zombies[2]->GetHit(100, me, true);
    EXPECT_FLOAT_EQ(zombies[2]->data.CurrentHealth, before);
    EXPECT_EQ(score, 480);
}

TEST(ZombieController, OnlyTheLocalPlayersKillBringsCoinsAndExperience) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    auto* rewards = rewards::RewardDataController::Instance();
    // The position of the local player in listPlayer is not assumed; whichever of the two is not
    // the own fighter is used as the bot.
    CharacterControllerInMatch* bot = z.Fighter(0) == z.Own() ? z.Fighter(1) : z.Fighter(0);
    ASSERT_FALSE(bot->isMine);

    ZombieController* byBot = z.Spawn("Zombie_01", {0, 0, 20});
    // A single entry in GoldDrop fixes the drop at three coins, so the count can be compared
    // exactly.
    byBot->data.GoldDrop = {3};
    // Taken once before both kills. It still serves as the base for the second kill because the
    // bot's kill is required to leave it unchanged.
    const float exp = rewards->currentRewardInMatch.EXPEarned;
    byBot->GetHit(10000, bot->data->ID, true);
    ASSERT_TRUE(byBot->status.dead);
    EXPECT_EQ(z.Coins(), 0);
    EXPECT_FLOAT_EQ(rewards->currentRewardInMatch.EXPEarned, exp);

    ZombieController* byMe = z.Spawn("Zombie_01", {6, 0, 20});
    byMe->data.GoldDrop = {3};
    byMe->GetHit(10000, z.Own()->data->ID, true);
    ASSERT_TRUE(byMe->status.dead);
    EXPECT_EQ(z.Coins(), 3);
    EXPECT_FLOAT_EQ(rewards->currentRewardInMatch.EXPEarned, exp + rewards->GetEXPKilledZombie(byMe->data.EXP, 1));
    // The dead leave the director's count at once and their bodies 5 s later.
    EXPECT_EQ(z.Director()->ZombiesAlive(), 0);
    // The Ref turns null when the object is destroyed, so it can be asked after the body is gone,
    // which the plain byMe pointer cannot. The checks at 4.9 s and 5.1 s enclose the removal.
    engine::Ref<GameObject> body(&byMe->GetGameObject());
    z.W().StepSeconds(4.9f);
    EXPECT_TRUE(body.Get());
    z.W().StepSeconds(0.2f);
    EXPECT_FALSE(body.Get());
}

TEST(ZombieController, EachKindChoosesItsNearAttackUpToItsThresholdInclusive) {
    struct Case {
        const char* kind;
        float distance;
        const char* state;
    };
    // Pairs lie on and just past a threshold: Zombie_03 changes its attack after 4, Zombie_09
    // after 6 and Zombie_10 after 7. Zombie_13 uses Attack2 as its near attack, and Zombie_01 has
    // the same attack even at 50.
    const Case cases[] = {
        {"Zombie_03", 4.0f, "Attack1"}, {"Zombie_03", 4.01f, "Attack2"},        {"Zombie_13", 4.0f, "Attack2"},
        {"Zombie_13", 4.5f, "Attack1"}, {"Zombie_09", 6.0f, "Attack2"},         {"Zombie_09", 6.01f, "JumpingAttack"},
        {"Zombie_10", 7.0f, "Attack1"}, {"Zombie_10", 7.01f, "Attack3"},        {"Zombie_01", 50.0f, "Attack1"},
    };
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    float x = -20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.distance));
        ZombieController* zombie = z.Spawn(c.kind, {x, 0, 30}, false);
        ASSERT_NE(zombie, nullptr);
        // x takes whole values from -20 to 20, so distances such as 4, 6 and 7 come out exact in
        // float and really test the inclusive side. No time is stepped in the loop, so nobody
        // moves off the spot.
        z.Place(z.Own(), {x + c.distance, 0, 30});
        // The target is assigned directly instead of through GetTarget and the reach check, so the
        // choice of attack can be tested at distances far outside reach.
        zombie->currentTarget = &z.Own()->GetGameObject();
        EXPECT_EQ(zombie->Attack(), c.state);
        EXPECT_EQ(zombie->currentAnimationName, c.state);
        x += 5;
    }
}

TEST(ZombieController, TheBomberFlickersRedAfterPointThreeSecondsAndDropsCoinsWithoutExperienceAtTheBlast) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    auto* rewards = rewards::RewardDataController::Instance();
    // The cast gives access to flickColors, which belongs to this kind, and also proves that the
    // template produced the right class.
    auto* bomber = dynamic_cast<Zombie_08*>(z.Spawn("Zombie_08", {0, 0, 20}));
    ASSERT_NE(bomber, nullptr);
    bomber->data.GoldDrop = {2};
    const float exp = rewards->currentRewardInMatch.EXPEarned;
    engine::Ref<GameObject> body(&bomber->GetGameObject());
    bomber->GetHit(10000, z.Own()->data->ID, true);
    ASSERT_TRUE(bomber->status.dead);
    // Unlike the other kinds, a killed bomber still counts as alive until it explodes, so a level
    // cannot be won while a fuse is burning.
    EXPECT_EQ(z.Director()->ZombiesAlive(), 1);  // the fuse burns
    z.W().StepSeconds(0.28f);
    EXPECT_TRUE(bomber->flickColors.empty());
    z.W().StepSeconds(0.04f);
    ASSERT_EQ(bomber->flickColors.size(), 1u);
    EXPECT_EQ(bomber->flickColors.front(), 2);  // red
    z.W().StepSeconds(2.1f);  // 2.42 s
    EXPECT_EQ(z.Coins(), 0);
    z.W().StepSeconds(0.1f);  // 2.52 s: the blast
    EXPECT_EQ(z.Coins(), 2);
    EXPECT_FLOAT_EQ(rewards->currentRewardInMatch.EXPEarned, exp);
    EXPECT_EQ(z.Director()->ZombiesAlive(), 0);
    EXPECT_TRUE(bomber->GetTransform().Find("ExplosionCollider")->GetGameObject().ActiveSelf());
    // That makes about 3.27 s since the killing hit. The body goes soon after the blast rather
    // than after the 5 s that Zombie_01 stays.
    z.W().StepSeconds(0.75f);
    EXPECT_FALSE(body.Get());
}

TEST(ZombieController, SlowingHoldsItsTimeAndANewSlowingRestartsIt) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 20});
    auto* agent = zombie->Agent();
    // The agent walks at a tenth of the table's MoveSpeed. The 30 in the message is the percentage
    // of speed that remains, not the part taken away, hence full x 0.3.
    const float full = zombie->data.MoveSpeed / 10;
    // The slowing bullet's message.
    zombie->SendMessage("SlowMovement", std::any(SlowMessage{30, 2}));
    EXPECT_FLOAT_EQ(agent->speed, full * 0.3f);
    EXPECT_TRUE(zombie->status.isSlowingMovement);
    z.W().StepSeconds(1.5f);
    // The second slowing comes at 1.5 s and lasts until 3.5 s. If the first timer kept running it
    // would restore the speed at 2 s. The factor stays 0.3 and does not multiply to 0.09, and at
    // 3.6 s the full speed is back.
    zombie->SlowMovement(30, 2);
    z.W().StepSeconds(1.5f);  // 3 s after the first: the second still holds
    EXPECT_TRUE(zombie->status.isSlowingMovement);
    EXPECT_FLOAT_EQ(agent->speed, full * 0.3f);
    z.W().StepSeconds(0.6f);
    EXPECT_FALSE(zombie->status.isSlowingMovement);
    EXPECT_FLOAT_EQ(agent->speed, full);
}

TEST(ZombieController, TheBombAndTheRocketReachTheZombieByMessageAndTheRocketLiftsItsLock) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    const std::string me = z.Own()->data->ID;
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 20});
    zombie->data.MaxHealth = zombie->data.CurrentHealth = 1000;
    // std::any keeps the exact type it is given, so the name is wrapped in std::string: a bare
    // literal would be stored as a char pointer and could not be read back as a string.
    zombie->SendMessage("LockedTarget", std::any(std::string("LockedTargetByRocket")));
    EXPECT_TRUE(zombie->LockMarkShown());
    zombie->SendMessage("GetHit", std::any(HitMessage{100, me, false}));
    EXPECT_FLOAT_EQ(zombie->data.CurrentHealth, 1000 - 80);  // armour 100
    EXPECT_EQ(zombie->lastHitByPlayerID, me);
    zombie->SendMessage("UnlockedTarget", std::any(std::string("LockedTargetByRocket")));
    EXPECT_FALSE(zombie->LockMarkShown());
}

TEST(ZombieController, ABombGoingOffBesideAZombieHurtsItAndPlaysItsHitAnimation) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 20});
    zombie->data.MaxHealth = zombie->data.CurrentHealth = 1000;
    auto* items = economy::ItemDataController::Instance();
    // The item row is filled in completely before SetData is called, so the controller works from
    // the finished entry. The single parameter, 50, is the bomb's damage: 50 x 0.8 = 40 is what
    // the zombie loses.
    items->baseData.listItem.push_back({});
    items->baseData.listItem.back().ID = "Item_Bomb";
    items->baseData.listItem.back().Parameters = std::make_shared<std::vector<float>>(std::vector<float>{50});
    items->SetData();
    GameObject* go = z.W()->CreateObject("Bomb");
    go->GetTransform().SetPosition(zombie->GetTransform().Position());
    auto* bomb = go->AddComponent<ItemBombController>();
    // The item and the owner are set before Explode, which is called directly so that no fuse has
    // to be waited for. The bomb lies exactly on the zombie, so range plays no part.
    bomb->itemID = "Item_Bomb";
    bomb->playerID = z.Own()->data->ID;
    bomb->playerTeam = z.Own()->data->Team;
    bomb->Explode();
    EXPECT_FLOAT_EQ(zombie->data.CurrentHealth, 1000 - 40);  // armour 100
    EXPECT_EQ(zombie->action, ZombieController::Action::GetHit);
}

TEST(ZombieController, HealingStopsAtFullHealthAndATeamRaisesAFlaggedKindsHealth) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 20});
    zombie->data.MaxHealth = 100;
    // 30 + 50 = 80 stays below the maximum; 90 + 50 = 140 is cut to 100.
    for (auto [from, to] : {std::pair{30.0f, 80.0f}, std::pair{90.0f, 100.0f}}) {
        zombie->data.CurrentHealth = from;
        zombie->GetHeal(50);
        EXPECT_FLOAT_EQ(zombie->data.CurrentHealth, to);
    }
    // MaxHealth 200 at its level, 60 % per extra fighter.
    auto& base = ZombieDataController::Instance()->baseData;
    base.PercentHealthAdjustByPlayerAmount = 60;
    for (auto& row : base.ListZombieData)
        if (row.ID == "Zombie_01") row.MaxHealth = row.CurrentHealth = 200;
    zombie->adjustHealthByPlayerAmount = true;
    // Three fighters are two extra: 200 x (1 + 2 x 0.6) = 440. The second case must return to 200,
    // which shows that the health is worked out from the table row each time and not from the
    // previous result.
    for (auto [team, health] : {std::pair{3, 440.0f}, std::pair{1, 200.0f}}) {
        ZombieMatchController::S().maxPlayer = team;
        ASSERT_TRUE(zombie->SetDataByLevel(1));
        EXPECT_NEAR(zombie->data.CurrentHealth, health, 0.01f);
        EXPECT_NEAR(zombie->data.MaxHealth, health, 0.01f);
    }
}

TEST(ZombieController, ATargetAlreadyPlayingWithTheIgnoreFlagLeavesNoFinishCallback) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 20});
    // The callbacks add different amounts, 1 and 10, so a wrong total would tell which of them
    // ran. Zero means that the second call dropped the first callback and did not install its own.
    int finished = 0;
    zombie->PlayAnimation("Walk", 0.2f, 0, [&] { ++finished; }, false);
    zombie->PlayAnimation("Walk", 0.2f, 0, [&] { finished += 10; }, true);
    z.W().StepSeconds(2);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(zombie->currentAnimationName, "Walk");
}

TEST(ZombieController, HitsEveryFifthOfASecondHoldTheZombieInItsHitReaction) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* zombie = z.Spawn("Zombie_01", {0, 0, 0});
    zombie->data.MaxHealth = zombie->data.CurrentHealth = 100000;
    zombie->data.Damage = 0;
    z.Place(z.Own(), {0, 0, 15});
    const engine::Vec3 start = zombie->GetTransform().Position();
    // Ten hits of 1 spread over 2 s. Each must renew the reaction before it runs out, so the flag
    // is checked after each gap. The fighter stands 15 away, so a zombie that was released would
    // walk and fail the position check.
    for (int i = 0; i < 10; ++i) {
        zombie->GetHit(1, z.Own()->data->ID, true);
        z.W().StepSeconds(0.2f);
        EXPECT_TRUE(zombie->status.gettingHit);
    }
    EXPECT_LT(glm::length(zombie->GetTransform().Position() - start), 0.01f);
    z.W().StepSeconds(2);
    EXPECT_FALSE(zombie->status.gettingHit);
    EXPECT_GT(glm::length(zombie->GetTransform().Position() - start), 0.5f);  // chasing again
}

// A whole level on the manual clock, the player alone: the wave's zombies come, chase and hurt
// the fighter; shot down they end the level in victory.
TEST(ZombieLevelPlay, TheFirstWaveChasesTheFighterAndShootingItDownWinsTheLevel) {
    ZombieFight z(R"([{"ListSequence":[{"Time":0.5,"ZombieID":"Zombie_01","Amount":2}]}])", 120);
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ASSERT_EQ(z.Director()->listPlayer.size(), 1u);
    CharacterControllerInMatch* me = z.Own();
    // Read before the wave arrives, so any later drop means that a zombie has struck.
    const float health = me->data->CurrentHealth;
    ASSERT_TRUE(z.W().RunUntil([&] { return z.Director()->ZombiesAlive() == 2; }, 300));
    // At a tenth of their table speed they need a while to cross the level.
    EXPECT_TRUE(z.W().RunUntil([&] { return me->data->CurrentHealth < health; }, 2400));
 // they reached the fighter and struck
    auto* rewards = rewards::RewardDataController::Instance();
    const float exp = rewards->currentRewardInMatch.EXPEarned;
    // Each round hits every living zombie once, then gives the deaths time to settle. The limit of
    // 40 rounds keeps the test from looping for ever if they do not die.
    for (int shot = 0; shot < 40 && z.Director()->ZombiesAlive() > 0; ++shot) {
        // A copy of the list is walked, because a kill takes the zombie off the director's list
        // during the loop.
        for (auto& ref : std::vector<engine::Ref<GameObject>>(z.Director()->listZombieAlive))
            if (GameObject* go = ref.Get()) go->SendMessage("HitByPlayerBullet", std::any(z.Record(me->data->ID, 99, 99)));
        z.W().StepSeconds(0.2f);
    }
    EXPECT_EQ(z.Director()->ZombiesAlive(), 0);
    EXPECT_GT(me->data->Stats->Score, 0);
    EXPECT_GT(rewards->currentRewardInMatch.EXPEarned, exp);
    ASSERT_TRUE(z.W().RunUntil([] { return MatchContext::IsOver(); }, 600));
    EXPECT_TRUE(z.Director()->isVictory);
}

TEST(ZombieLevelPlay, TheClockRunningOutLosesAndLeavesTheZombiesIdleAndUnhurt) {
    ZombieFight z(R"([{"ListSequence":[{"Time":0.5,"ZombieID":"Zombie_01","Amount":1}]}])", 8);
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ASSERT_TRUE(z.W().RunUntil([&] { return z.Director()->ZombiesAlive() == 1; }, 300));
    auto* zombie = z.Director()->listZombieAlive.front()->GetComponent<ZombieController>();
    // The fighter is moved far off so that the single zombie does not reach and kill it before the
    // clock runs out; the loss must come from the time limit of 8.
    z.Own()->GetTransform().SetPosition({0, 0, 40});
    ASSERT_TRUE(z.W().RunUntil([] { return MatchContext::IsOver(); }, 600));
    EXPECT_FALSE(z.Director()->isVictory);
    z.W().StepSeconds(1);
    EXPECT_EQ(zombie->action, ZombieController::Action::Idle);
    const float health = zombie->data.CurrentHealth;
    // The record has no critical and no dodge, so during a match it would certainly cost health.
    // That nothing changes is due to the match being over.
    zombie->HitByPlayerBullet(z.Record(z.Own()->data->ID, 99, 99));
    EXPECT_FLOAT_EQ(zombie->data.CurrentHealth, health);
}

TEST(ZombieController, AnAttackWithNobodyLeftToHitStartsNoClipButEndsAndCoolsDown) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    ZombieController* knife = z.Spawn("Zombie_03", {0, 0, 20});
    z.Own()->action = CharacterControllerInMatch::Actions::Dead;
    knife->data.AttackSpeed = 70;
    // The flag is set by hand because a zombie without a living target would not reach one by
    // itself. It forces AttackController into an attack that finds nobody.
    knife->status.reachedTarget = true;
    const std::string before = knife->currentAnimationName;
    knife->AttackController();
    EXPECT_EQ(knife->currentTarget.Get(), nullptr);
    EXPECT_EQ(knife->currentAnimationName, before);
    // The cooldown begins although no clip plays. Since no clip end can finish this attack, it has
    // to end by itself within one step; otherwise the zombie would stay attacking. At speed 70 the
    // next attack is allowed 3 s later.
    EXPECT_FALSE(knife->status.isCanAttack);
    z.W().Step();
    EXPECT_FALSE(knife->status.isAttacking);
    z.W().StepSeconds(3.05f);
    EXPECT_TRUE(knife->status.isCanAttack);
}

TEST(ZombieController, EachZombieSpeaksOnItsOwnSourceAndANewSoundCutsTheOneItPlays) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(1));
    auto use = z.Use();
    for (const char* clip : {"snd_zombie_1", "snd_zombie_2", "snd_heal"})
        z.W()->GetResources().RegisterClip(std::string("Audio/Sounds/") + clip);
    ZombieController* first = z.Spawn("Zombie_01", {4, 0, 4});
    ZombieController* second = z.Spawn("Zombie_01", {-4, 0, 4});
    ASSERT_TRUE(first && second);
    auto& recorder = z.W()->Service<engine::AudioRecorder>();
    recorder.SetClipLength("Audio/Sounds/snd_zombie_1", 5);
    recorder.SetClipLength("Audio/Sounds/snd_zombie_2", 5);
    recorder.SetClipLength("Audio/Sounds/snd_heal", 5);
    // Lists what one zombie is playing, as clip path and volume, by matching each voice's source
    // with the zombie's own. std::to_string prints six decimals, which is why the expected texts
    // end in 2.000000.
    auto sounding = [&](ZombieController* who) {
        std::vector<std::string> out;
        for (const engine::Voice& v : recorder.Voices())
            if (v.source.Get() == who->audioSource.Get()) out.push_back(v.clip + " " + std::to_string(v.volume));
        return out;
    };
    first->PlaySound("snd_zombie_1", 2);
    second->PlaySound("snd_heal", 1.5f);
    first->PlaySound("snd_zombie_2", 2);
    EXPECT_EQ(sounding(first), (std::vector<std::string>{"Audio/Sounds/snd_zombie_2 2.000000"}));
    EXPECT_EQ(sounding(second), (std::vector<std::string>{"Audio/Sounds/snd_heal 1.500000"})) << "the other zombie goes on";
    EXPECT_NE(first->audioSource.Get(), second->audioSource.Get());
    // With sound off nothing starts and the zombie's last sound is left as it was.
    AudioController::Instance()->isSoundOn = false;
    first->PlaySound("snd_zombie_1", 2);
    EXPECT_EQ(sounding(first), (std::vector<std::string>{"Audio/Sounds/snd_zombie_2 2.000000"}));
    // Sound has to be on again before the unknown clip is tried, otherwise the muted state alone
    // would explain why nothing was cut.
    AudioController::Instance()->isSoundOn = true;
    // A clip the game does not have cuts nothing.
    first->PlaySound("snd_nothing", 2);
    EXPECT_EQ(sounding(first).size(), 1u);
}

TEST(ZombieController, EveryKindHasARedDotOnTheMinimapAroundTheOwnFighterAndItsDotGoesAtDeath) {
    ZombieFight z;
    ASSERT_TRUE(z.Play(2));
    auto use = z.Use();
    MiniMap* map = MiniMap::Instance();
    ASSERT_NE(map, nullptr) << "the zombie HUD shows a minimap";
    EXPECT_EQ(map->GetTransform().Parent(), &ZombieUIMatchController::Instance()->GetTransform());
    ASSERT_EQ(map->Centre(), &z.Own()->GetTransform());
    // The own fighter stands at the origin, so the angle of a zombie's position is also its
    // direction from the map's centre.
    ZombieFight::Place(z.Own(), {0, 0, 0});

    // One dot a kind, each placed in its own direction from the player.
    const char* kinds[] = {"Zombie_01", "Zombie_03", "Zombie_08", "Zombie_09", "Zombie_10", "Zombie_13"};
    std::vector<ZombieController*> zombies;
    for (size_t i = 0; i < std::size(kinds); ++i) {
        ZombieController* zombie = z.Spawn(kinds[i], {0, 0, 0}, false);
        ASSERT_NE(zombie, nullptr) << kinds[i];
        // Locked zombies do not walk off, so they are still where the test puts them when the dots
        // are read.
        zombie->lockedMove = true;
        zombies.push_back(zombie);
    }
    z.W().StepSeconds(1.2f);
    const float angle = 6.2831853f / float(std::size(kinds));
    for (size_t i = 0; i < zombies.size(); ++i)
        zombies[i]->GetTransform().SetPosition({12 * std::cos(angle * float(i)), 0, 12 * std::sin(angle * float(i))});
    // One step lets the map move its dots to the new positions.
    z.W().Step();
    for (size_t i = 0; i < zombies.size(); ++i) {
        ASSERT_NE(zombies[i]->mapMarker.Get(), nullptr) << kinds[i];
        const engine::Image* dot = map->DotOf(*zombies[i]->mapMarker.Get());
        ASSERT_NE(dot, nullptr) << kinds[i];
        EXPECT_EQ(dot->GetColor(), GameContrants::Colors::Red) << kinds[i];
        const engine::Vec2 at = map->DotPosition(*zombies[i]->mapMarker.Get());
        // World x and z become x and y on the map. Both sides go through atan2 because its result
        // wraps: the fifth zombie stands at 240 degrees, which atan2 reports as -120, so comparing
        // with the plain angle would fail.
        EXPECT_NEAR(std::atan2(at.y, at.x), std::atan2(std::sin(angle * float(i)), std::cos(angle * float(i))), 0.05f)
            << kinds[i];
    }
    // The team: the player in the middle, both green.
    for (size_t i = 0; i < 2; ++i) {
        const engine::Image* dot = map->DotOf(*z.Fighter(i)->mapMarker.Get());
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->GetColor(), GameContrants::Colors::Green);
    }
    EXPECT_NEAR(map->DotPosition(*z.Own()->mapMarker.Get()).x, 0, 1e-3);
    // Six zombies and two fighters.
    EXPECT_EQ(map->VisibleDots(), 8);

    // A dead zombie's dot goes at once, while its body still sinks (or the bomber's fuse burns).
    for (ZombieController* dying : {zombies[0], zombies[2]}) {
        engine::Ref<GameObject> body(&dying->GetGameObject());
        dying->GetHit(100000, z.Own()->data->ID, true);
        ASSERT_TRUE(dying->status.dead);
        z.W().Step();
        // The body must still exist here, so the missing dot is due to the death itself and not to
        // the object being destroyed.
        ASSERT_TRUE(body.Get());
        EXPECT_EQ(map->DotOf(*dying->mapMarker.Get()), nullptr) << dying->zombieID;
    }
    EXPECT_EQ(map->VisibleDots(), 6);
    EXPECT_NE(map->DotOf(*zombies[1]->mapMarker.Get()), nullptr) << "the others keep theirs";
}
