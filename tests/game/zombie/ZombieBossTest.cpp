/*
 * Plays the special attacks of three zombie kinds in a running fight: a boss that throws and rains
 * rocks, a healer, and a necromancer that raises minions. The tests place the zombie and the local
 * fighter by hand, call the attack choice or the attack's own methods directly, and then step the
 * world to see what follows. Distances, cool-downs and the order of earlier attacks decide which
 * attack comes, so positions are set anew before a choice is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/zombie/Zombie_05.h"
#include "game/zombie/Zombie_14.h"
#include "game/zombie/Zombie_15.h"
#include "tests/game/zombie/ZombieFight.h"

using namespace game;
using namespace game::zombie;
using engine::GameObject;
using engine::Vec3;
using zombietest::KindsFight;

namespace {

void ExpectNear(const Vec3& got, const Vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

// The boss facing its target, still, ready to attack.
template <class Kind>
Kind* Ready(KindsFight& f, const std::string& kind, Vec3 at, int level = 1) {
    Kind* z = f.Spawn<Kind>(kind, at, level);
    // A failed spawn is handed on as null, which the callers must check before use.
    if (!z) return nullptr;
    z->lockedMove = true;
    // Without damage the zombie's hits leave the health of others as the test set it. A test that
    // measures a hit sets Damage again afterwards.
    z->data.Damage = 0;
    return z;
}

}  // namespace

TEST(ZombieRock, TheArcRisesTwoAndAHalfAtItsMiddleAndEndsOnTheTarget) {
    // Seven points, with the start left out and the target included. Each lies at a fraction f = i
    // / 7 of the way, raised by 10 * f * (1 - f). For the first, 10 * 1/7 * 6/7 = 1.2245 on top of
    // the start height 1 gives 2.2245. The top of 2.5 at f = 0.5 falls between two points, so the
    // highest is 3.4490.
    const auto arc = Zombie_05_Rock::GetParabolicMovementPoints({0, 1, 0}, {7, 1, 14});
    ASSERT_EQ(arc.size(), 7u);
    ExpectNear(arc[0], {1, 2.2245f, 2});
    ExpectNear(arc[1], {2, 3.0408f, 4});
    ExpectNear(arc[2], {3, 3.4490f, 6});
    ExpectNear(arc[6], {7, 1, 14});
    // Start and end on the same z: the same heights, as the arc depends only on the fraction.
    const auto flat = Zombie_05_Rock::GetParabolicMovementPoints({0, 1, 5}, {7, 1, 5});
    for (size_t i = 0; i < arc.size(); ++i) {
        EXPECT_NEAR(flat[i].y, arc[i].y, 1e-4f);
        EXPECT_FLOAT_EQ(flat[i].z, 5);
    }
}

TEST(ZombieRockBoss, SmashesUpCloseAndAlternatesItsFarAttacks) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* boss = Ready<Zombie_05>(f, "Zombie_05", {0, 0, 0});
    ASSERT_NE(boss, nullptr);
    boss->currentTarget = &f.Own()->GetGameObject();
    // Only the fighter is moved; the boss stays at the origin, so the fighter's z is the distance.
    // 6 counts as close and 8 as far.
    auto attackAt = [&](float distance) {
        f.Own()->GetTransform().SetPosition({0, 0, distance});
        return boss->Attack();
    };
    EXPECT_EQ(attackAt(6), "Attack1");
    std::vector<std::string> far;
    for (int i = 0; i < 4; ++i) far.push_back(attackAt(8));
    EXPECT_EQ(far, (std::vector<std::string>{"Attack2", "Attack3", "Attack2", "Attack3"}));
    // A smash in between starts the far turns again with the thrown rock.
    EXPECT_EQ(attackAt(8), "Attack2");
    // The far attack before this was Attack2, so without the smash the next would be Attack3.
    EXPECT_EQ(attackAt(3), "Attack1");
    EXPECT_EQ(attackAt(8), "Attack2");
}

TEST(ZombieRockBoss, ARainDropsFourRocksOnItsOwnSpotsWithinNineOfTheTarget) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* boss = Ready<Zombie_05>(f, "Zombie_05", {0, 0, 0});
    ASSERT_NE(boss, nullptr);
    boss->rockFallFirstPos = {0, 30, 0};
    boss->currentTarget = &f.Own()->GetGameObject();
    const Vec3 target{10, 0, 10};
    f.Own()->GetTransform().SetPosition(target);

    boss->CreateFallingRock();
    // All four spots are chosen at once, the first being where the target stands; the rocks then
    // come down one after another over the following frames.
    ASSERT_EQ(boss->listFallingRockPos.size(), 4u);
    ExpectNear(boss->listFallingRockPos[0], target);
    f.W().Step();
    EXPECT_EQ(boss->currentFallingRockIndex, 1);  // the first at once
    // Each spot of the first rain gets one rock high above it.
    std::vector<Vec3> dropped;
    // A rock is seen in several frames while it is high up, so it is recorded only when no earlier
    // one has the same x and z. The scan comes before the step, so the rock already released is
    // not missed.
    for (int frame = 0; frame < 60 && int(dropped.size()) < 4; ++frame) {
        for (auto* rock : f.W()->FindObjectsOfType<Zombie_05_Rock>()) {
            const Vec3 p = rock->GetTransform().Position();
            if (p.y > 25 && std::none_of(dropped.begin(), dropped.end(), [&](const Vec3& d) {
                    return d.x == p.x && d.z == p.z;
                }))
                dropped.push_back(p);
        }
        f.W().Step();
    }
    ASSERT_EQ(dropped.size(), 4u);
    EXPECT_EQ(boss->currentFallingRockIndex, 4);

    f.Own()->GetTransform().SetPosition({-20, 0, -20});
    boss->CreateFallingRock();
    // The second rain adds its four spots behind the first four and the index runs on from 4, so
    // the list holds the spots of both.
    ASSERT_EQ(boss->listFallingRockPos.size(), 8u);
    f.W().StepSeconds(1.5f);
    EXPECT_EQ(boss->currentFallingRockIndex, 8);  // spots 5 to 8, never the first four again
    for (size_t i = 0; i < 8; ++i) {
        // Spots 0 to 3 were chosen around the old target, 4 to 7 around the new one. The offsets
        // run from -9 to 8 on both axes: for a target at 10 that is 1 to 18, for one at -20 it is
        // -29 to -12.
        const Vec3 around = i < 4 ? target : Vec3{-20, 0, -20};
        const Vec3 spot = boss->listFallingRockPos[i];
        EXPECT_GE(spot.x - around.x, -9);
        EXPECT_LE(spot.x - around.x, 8);
        EXPECT_GE(spot.z - around.z, -9);
        EXPECT_LE(spot.z - around.z, 8);
    }
    // Compared exactly: the rocks hang right above their spots, with no sideways shift.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(std::any_of(dropped.begin(), dropped.end(), [&](const Vec3& d) {
            return d.x == boss->listFallingRockPos[i].x && d.z == boss->listFallingRockPos[i].z;
        }));
}

TEST(ZombieRockBoss, TheThrownRockFliesTheArcAndHurtsTheFighterOnce) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* boss = Ready<Zombie_05>(f, "Zombie_05", {0, 0, 0});
    ASSERT_NE(boss, nullptr);
    // Ready set the damage to 0, so it is given back here for the hit to be measurable.
    boss->data.Damage = 25;
    CharacterControllerInMatch* me = f.Own();
    me->GetTransform().SetPosition({0, 0, 12});
    me->data->MaxHealth = me->data->CurrentHealth = 1000;
    boss->currentTarget = &me->GetGameObject();

    boss->CreateRock();
    Zombie_05_Rock* rock = boss->rock.Get();
    ASSERT_NE(rock, nullptr);
    EXPECT_FALSE(rock->GetComponent<engine::Collider>()->Enabled());  // harmless in the hand
    boss->ThrowRock();
    EXPECT_TRUE(rock->isThrow);
    // Once thrown, the rock has no parent any more, so the boss's hand cannot carry it along.
    EXPECT_EQ(rock->GetTransform().Parent(), nullptr);
    // The reference turns empty when the object is destroyed. The plain rock pointer must not be
    // used once the rock has burst, so the later check goes through this one.
    engine::Ref<GameObject> body(&rock->GetGameObject());
    float highest = 0;
    for (int frame = 0; frame < 120 && rock->isThrow; ++frame) {
        f.W().Step();
        highest = std::max(highest, rock->GetTransform().Position().y);
    }
    EXPECT_FALSE(rock->isThrow);
    EXPECT_GT(highest, 3.5f);  // over the arc, not along the ground
    f.W().StepSeconds(0.5f);
    EXPECT_FALSE(body.Get());  // burst and gone
    // One hit leaves 975; a rock that hurt on several frames of contact would leave 950 or less.
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 1000 - 25);
}

TEST(ZombieRockBoss, WithoutATargetTheHeldRockIsDroppedAndTheRainOnlyShakes) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* boss = Ready<Zombie_05>(f, "Zombie_05", {0, 0, 0});
    ASSERT_NE(boss, nullptr);
    boss->currentTarget = nullptr;
    boss->CreateRock();
    // Taken before the throw, while the boss still holds the rock, so its disappearance can be
    // checked afterwards.
    engine::Ref<GameObject> held(&boss->rock->GetGameObject());
    boss->ThrowRock();
    boss->CreateFallingRock();
    EXPECT_TRUE(boss->listFallingRockPos.empty());
    f.W().StepSeconds(0.5f);
    EXPECT_FALSE(held.Get());
}

TEST(ZombieHealer, HealsHurtZombiesInFrontThenShootsUntilItsCoolDownIsOver) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* healer = Ready<Zombie_14>(f, "Zombie_14", {0, 0, 0});
    ASSERT_NE(healer, nullptr);
    auto* near = Ready<ZombieController>(f, "Zombie_01", {0, 0, 15});
    auto* far = Ready<ZombieController>(f, "Zombie_01", {0, 0, 30});
    ASSERT_TRUE(near && far);
    healer->GetTransform().SetPosition({0, 0, 0});
    f.Own()->GetTransform().SetPosition({0, 0, 2});
    // Both are placed again after all spawns, so the distances of 15 and 30 are exact. The near
    // one starts at full health and the far one at 30, which leaves the far one as the only
    // candidate.
    for (ZombieController* z : {near, far}) {
        z->GetTransform().SetPosition({0, 0, z == near ? 15.0f : 30.0f});
        z->data.MaxHealth = 100;
    }
    near->data.CurrentHealth = 100;
    far->data.CurrentHealth = 30;

    // Puts the status back to "arrived and free to attack", so the next choice can be made at once
    // without playing the previous attack to its end.
    auto attack = [&] {
        healer->status.reachedTarget = true;
        healer->status.isCanAttack = true;
        healer->status.isAttacking = false;
        healer->AttackController();
        return healer->currentAnimationName;
    };
    // The only hurt zombie is 30 units away: too far to start a heal.
    EXPECT_EQ(attack(), "Attack1");
    EXPECT_TRUE(healer->isCanUseHealingMagic);

    near->data.CurrentHealth = 70;
    EXPECT_EQ(attack(), "Attack2_Healing");
    // The heal is used up when the attack is chosen, not when the health is given.
    EXPECT_FALSE(healer->isCanUseHealingMagic);
    EXPECT_TRUE(healer->isUsingHealingMagic);
    // The heal itself reaches 100 units: both are healed, capped at full health.
    healer->EnableHealingMagic();
    // The heal gives 50: 70 + 50 would be 120 and is capped at 100, while 30 + 50 gives 80.
    EXPECT_FLOAT_EQ(near->data.CurrentHealth, 100);
    EXPECT_FLOAT_EQ(far->data.CurrentHealth, 80);

    // A badly hurt zombie stands within range again, so the cool-down is the only thing that holds
    // the heal back.
    near->data.CurrentHealth = 10;
    EXPECT_EQ(attack(), "Attack1");  // cooling down
    f.Own()->GetTransform().SetPosition({0, 0, -60});  // out of reach while the time passes
    f.W().StepSeconds(9.8f);
    EXPECT_FALSE(healer->isCanUseHealingMagic);
    f.W().StepSeconds(4.4f);  // 14.2 s: past the longest draw
    EXPECT_TRUE(healer->isCanUseHealingMagic);
    EXPECT_FALSE(healer->isUsingHealingMagic);
}

TEST(ZombieHealer, AHurtHealerInsideItsOwnSweepHealsItself) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* healer = Ready<Zombie_14>(f, "Zombie_14", {0, 0, 0});
    ASSERT_NE(healer, nullptr);
    healer->data.MaxHealth = 100;
    healer->data.CurrentHealth = 40;
    // No other zombie was spawned by this test, so the healer finds itself. 40 + 50 gives 90, and
    // the log reports one zombie healed.
    EXPECT_TRUE(healer->CheckAlliesToHeal());
    healer->EnableHealingMagic();
    EXPECT_FLOAT_EQ(healer->data.CurrentHealth, 90);
    EXPECT_TRUE(f.W().Log().Has("HealingMagic: 1"));
}

TEST(ZombieNecromancer, RaisesFirstThenStrikesAndRaisesAgainNoSoonerThanSeventeenSeconds) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* necro = Ready<Zombie_15>(f, "Zombie_15", {0, 0, 0}, 4);
    ASSERT_NE(necro, nullptr);
    f.Own()->GetTransform().SetPosition({0, 0, 10});
    auto attack = [&] {
        necro->status.reachedTarget = true;
        necro->status.isCanAttack = true;
        necro->status.isAttacking = false;
        necro->AttackController();
        return necro->currentAnimationName;
    };
    EXPECT_EQ(attack(), "RaiseMinion");
    // The place where the target stood is remembered when the attack is chosen; the minions rise
    // around it later, even if the target has moved on.
    ExpectNear(necro->startPositionToRaiseMinion, {0, 0, 10});
    // Raising is cooling down, so the distance decides: 10 gives Attack2 and 6 gives Attack1.
    EXPECT_EQ(attack(), "Attack2");
    f.Own()->GetTransform().SetPosition({0, 0, 6});
    EXPECT_EQ(attack(), "Attack1");
    f.W().StepSeconds(16.9f);
    // Time has passed in the fight, so both are put back to a distance of 6 before the next
    // choice. After 16.9 seconds raising is still not ready.
    necro->GetTransform().SetPosition({0, 0, 0});
    f.Own()->GetTransform().SetPosition({0, 0, 6});
    EXPECT_EQ(attack(), "Attack1");
    f.W().StepSeconds(4.2f);  // 21.1 s
    EXPECT_EQ(attack(), "RaiseMinion");
}

TEST(ZombieNecromancer, RaisesNoMoreMinionsThanThereArePointsAtItsOwnLevel) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* necro = Ready<Zombie_15>(f, "Zombie_15", {0, 0, 0}, 4);
    ASSERT_NE(necro, nullptr);
    const int before = f.Director()->ZombiesAlive();
    const std::vector<Vec3> points{{5, 0, 5}, {6, 0, 5}, {7, 0, 5}, {8, 0, 5}, {9, 0, 5}};
    // Eight are asked for, but each point takes one minion, so five points give five, and no
    // points give none.
    EXPECT_EQ(necro->RaiseAt(points, 8), 5);
    EXPECT_EQ(f.Director()->ZombiesAlive(), before + 5);
    EXPECT_EQ(necro->RaiseAt({}, 8), 0);
    for (auto& ref : f.Director()->listZombieAlive) {
        auto* z = ref->GetComponent<ZombieController>();
        // The necromancer is in the list of living zombies too and is not one of its own minions.
        if (z == necro) continue;
        EXPECT_EQ(z->level, 4);
        EXPECT_TRUE(z->zombieID == "Zombie_11" || z->zombieID == "Zombie_12" || z->zombieID == "Zombie_13") << z->zombieID;
    }
    // Through the event: the points come from the walkable graph around where the target stood.
    necro->currentTarget = &f.Own()->GetGameObject();
    // The event is sent without an attack before it, so the place that choosing the attack would
    // have stored is set by hand.
    necro->startPositionToRaiseMinion = f.Own()->GetTransform().Position();
    const int mid = f.Director()->ZombiesAlive();
    necro->GetGameObject().SendMessage("RaiseMinions");
    f.W().StepSeconds(0.5f);
    const int raised = f.Director()->ZombiesAlive() - mid;
    // The number depends on how many points the graph offers there, so only the limits are
    // checked: at least one, and no more than eight.
    EXPECT_GE(raised, 1);
    EXPECT_LE(raised, 8);
}

TEST(ZombieRockBoss, ATeamOfThreeFacesABossWithMoreHealth) {
    // Each fighter beyond the first adds 0.6 of the table's health: three give 1 + 0.6 * 2 = 2.2
    // times as much. Each team size gets a fight of its own.
    for (auto [team, factor] : {std::pair{1, 1.0f}, std::pair{3, 1 + 0.6f * 2}}) {
        SCOPED_TRACE(team);
        KindsFight f;
        ASSERT_TRUE(f.Play(team));
        auto use = f.Use();
        const float table = ZombieDataController::Instance()->GetZombieDataByID("Zombie_05")->MaxHealth;
        auto* boss = f.Spawn<Zombie_05>("Zombie_05", {0, 0, 0});
        ASSERT_NE(boss, nullptr);
        EXPECT_NEAR(boss->data.MaxHealth, table * factor, 0.01f);
        // Current health has to be raised along with the maximum, or the boss would enter the
        // fight already hurt.
        EXPECT_FLOAT_EQ(boss->data.CurrentHealth, boss->data.MaxHealth);
    }
}
