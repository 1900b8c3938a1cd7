/*
 * Drives single zombies by hand in KindsFight's quiet level and checks their attacks, movement,
 * effects and overhead display. A test starts the level, spawns a zombie, places the own fighter
 * at a chosen distance and overwrites data or status fields, then calls attack steps directly or
 * advances time until they happen. Play has to come first, because the zombies and the fighter are
 * reached through the running level's director. Where damage is dealt in several steps, health is
 * raised so that the target survives them. Objects expected to vanish are held in a Ref, which
 * reads null once they are destroyed.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/DetectCollision.h"
#include "game/foundation/Extension.h"
#include "game/foundation/ParabolMovement.h"
#include "game/zombie/Zombie_04.h"
#include "tests/game/zombie/ZombieFight.h"

using namespace game;
using namespace game::zombie;
using engine::GameObject;
using engine::Vec3;
using zombietest::KindsFight;

namespace {

// Spawns a zombie and sets lockedMove on it, so that it keeps the distance the test sets up. Gives
// nullptr when Spawn does.
template <class Kind>
Kind* Still(KindsFight& f, const std::string& kind, Vec3 at) {
    Kind* z = f.Spawn<Kind>(kind, at);
    if (z) z->lockedMove = true;
    return z;
}

// Uses ActiveInHierarchy, so a child under a hidden parent counts as hidden even when its own flag
// is on. A path that doesn't exist also gives false.
bool Shown(ZombieController* z, const char* child) {
    engine::Transform* t = z->GetTransform().Find(child);
    return t && t->GetGameObject().ActiveInHierarchy();
}

}  // namespace

TEST(ZombieKnife, TheFarAttackThrowsAKnifeThatHurtsTheFighterAndStopsOnIt) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* knife = Still<Zombie_03>(f, "Zombie_03", {0, 0, 0});
    ASSERT_NE(knife, nullptr);
    knife->data.Damage = 12;
    CharacterControllerInMatch* me = f.Own();
    // A round, high value keeps the fighter alive and makes the damage easy to read: one knife
    // leaves 988, a second would leave 976.
    me->data->MaxHealth = me->data->CurrentHealth = 1000;
    me->GetTransform().SetPosition({0, 0, 6});
    knife->currentTarget = &me->GetGameObject();
    knife->LookAtTarget();
    // Attack picks the clip by itself; with the fighter 6 away it must be the throw. The knife is
    // then released by a direct call instead of waiting for the clip.
    ASSERT_EQ(knife->Attack(), "Attack2");
    knife->ThrowKnife();
    f.W().StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 1000 - 12);  // hit once, then gone
    // A further second shows that the knife doesn't go on hurting the fighter it has hit.
    f.W().StepSeconds(1);
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 1000 - 12);
}

// Two arrows of one archer exist at once, one flying and one in the hand. Touches are reported by
// hand, so the test decides which arrow meets what and in which order.
TEST(ZombieArcher, EachArrowKeepsItsOwnShotStateAndOnlyTheArrowThatTouchedIsDestroyed) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* archer = Still<Zombie_13>(f, "Zombie_13", {0, 0, 0});
    ASSERT_NE(archer, nullptr);
    archer->data.Damage = 10;
    CharacterControllerInMatch* me = f.Own();
    me->GetTransform().SetPosition({0, 0, 40});
    me->data->MaxHealth = me->data->CurrentHealth = 1000;
    GameObject& fighter = me->GetGameObject();
    // Stands in for the physics contact by handing the collider straight to the arrow's
    // DetectCollision.
    auto touch = [&](GameObject* arrow, GameObject& what) { arrow->GetComponent<DetectCollision>()->HitCollider(what); };

    engine::Ref<GameObject> first = archer->arrow;  // readied at start
    ASSERT_TRUE(first.Get());
    touch(first.Get(), fighter);
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 1000);  // still in the hand: harmless

    // Shoot lets the first arrow go and PrepairToShoot readies the next, after which archer->arrow
    // refers to the second. The first can then be followed only through its own Ref.
    archer->Shoot();
    archer->PrepairToShoot();
    engine::Ref<GameObject> second = archer->arrow;
    ASSERT_TRUE(second.Get());
    ASSERT_NE(second.Get(), first.Get());
    // Another zombie does not stop the arrow in flight.
    touch(first.Get(), archer->GetGameObject());
    EXPECT_TRUE(first.Get());
    // The arrow in flight still hurts; it goes, the new one stays in the hand.
    touch(first.Get(), fighter);
    // The step lets the destruction take effect before the Refs are read. Damage itself is 1000 -
    // 10 = 990.
    f.W().Step();
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 990);
    EXPECT_FALSE(first.Get());
    EXPECT_TRUE(second.Get());
    // The second arrow is still unshot, so its touch must leave 990 even though the first one was
    // already released.
    touch(second.Get(), fighter);
    EXPECT_FLOAT_EQ(me->data->CurrentHealth, 990);
}

// Damage is 0 so that the fighter outlives the attacks, and the high AttackSpeed brings the second
// attack on soon after the landing.
TEST(ZombieJumper, ALandedJumpEndsTheAttackAndTheGroundResetLeavesALaterAttackAlone) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* jumper = Still<Zombie_09>(f, "Zombie_09", {0, 0, 0});
    ASSERT_NE(jumper, nullptr);
    jumper->data.Damage = 0;
    jumper->data.AttackSpeed = 100;
    f.Own()->GetTransform().SetPosition({0, 0, 10});
    jumper->status.reachedTarget = true;
    jumper->AttackController();
    ASSERT_EQ(jumper->currentAnimationName, "JumpingAttack");
    // The start of the jump is awaited first, because isJumping is also false before it and the
    // wait for the landing would end at once.
    ASSERT_TRUE(f.W().RunUntil([&] { return jumper->status.isJumping; }, 30));
    ASSERT_TRUE(f.W().RunUntil([&] { return !jumper->status.isJumping; }, 60));
    EXPECT_FALSE(jumper->status.isAttacking);  // landed: the attack is over
    EXPECT_LT(glm::length(jumper->GetTransform().Position() - Vec3(0, 0, 10)), 1.5f);
    // A near attack started before the 3 s mark keeps its clip past it.
    f.Own()->GetTransform().SetPosition(jumper->GetTransform().Position() + Vec3(0, 0, 2));
    f.W().RunUntil([&] { return jumper->status.isAttacking; }, 60);
    ASSERT_EQ(jumper->currentAnimationName, "Attack2");
    ASSERT_TRUE(jumper->status.isAttacking);
}

TEST(ZombieJumper, AJumpThatNeverLandsIsPutBackOnItsOwnGroundAfterThreeSeconds) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* jumper = Still<Zombie_09>(f, "Zombie_09", {0, 0, 0});
    ASSERT_NE(jumper, nullptr);
    const float ground = jumper->GetTransform().Position().y;
    f.Own()->GetTransform().SetPosition({0, 0, 10});
    jumper->currentTarget = &f.Own()->GetGameObject();
    // Attack is called directly here, not through AttackController, so the test sets the target
    // and the attacking state itself.
    jumper->status.isAttacking = true;
    jumper->data.AttackSpeed = 0;  // no second attack within the test
    jumper->status.isCanAttack = false;
    // Taken before the attack, because the three seconds are counted from there and not from the
    // moment the zombie leaves the ground.
    const double start = f.W()->GetTime().time;
    ASSERT_EQ(jumper->Attack(), "JumpingAttack");
    ASSERT_TRUE(f.W().RunUntil([&] { return jumper->status.isJumping; }, 30));  // the clip's jump
    f.W().StepSeconds(0.15f);
    // Stopping the movement component halfway means that the normal landing can't come, which
    // leaves the timed reset as the way down.
    jumper->GetComponent<ParabolMovement>()->startedMove = false;  // stuck in the air
    // The zombie must really be in the air, or the height check at the end would pass without a
    // reset.
    ASSERT_GT(jumper->GetTransform().Position().y, ground + 0.5f);
    // Steps up to 2.85 s after the start, however long the jump took to begin. If 0.55 s have
    // passed, for instance, 2.3 s remain. The next 0.25 s leads to 3.1 s, just past the mark.
    f.W().StepSeconds(float(2.85 - (f.W()->GetTime().time - start)));
    EXPECT_TRUE(jumper->status.isJumping);
    f.W().StepSeconds(0.25f);
    EXPECT_FALSE(jumper->status.isJumping);
    EXPECT_FALSE(jumper->status.isAttacking);
    EXPECT_NEAR(jumper->GetTransform().Position().y, ground, 0.01f);
}

TEST(ZombieFlame, TheSpitAndTheSmashShowTheirVolumesForTheirTimeAndAHitPutsThemAway) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* flame = Still<Zombie_10>(f, "Zombie_10", {0, 0, 0});
    ASSERT_NE(flame, nullptr);
    f.Own()->GetTransform().SetPosition({0, 0, 40});
    EXPECT_FALSE(Shown(flame, "SpitFlame"));
    flame->EnableSpitFlame();
    EXPECT_TRUE(Shown(flame, "SpitFlame/SpitFlameCollider"));
    flame->DisableSpitFlame();
    // Disabling doesn't hide the flame at once: it is still shown after 0.4 s and gone by 0.6 s.
    f.W().StepSeconds(0.4f);
    EXPECT_TRUE(Shown(flame, "SpitFlame"));
    f.W().StepSeconds(0.2f);
    EXPECT_FALSE(Shown(flame, "SpitFlame"));
    flame->EnableAttack2();
    EXPECT_TRUE(Shown(flame, "Attack2Collider"));
    // Nothing disables this volume by hand; it goes away by itself within 0.55 s.
    f.W().StepSeconds(0.55f);
    EXPECT_FALSE(Shown(flame, "Attack2Collider"));
    // A hit reaction cuts the spit short: its volume goes with it.
    flame->data.MaxHealth = flame->data.CurrentHealth = 10000;
    flame->EnableSpitFlame();
    flame->GetHit(1, f.Own()->data->ID, true);
    EXPECT_FALSE(Shown(flame, "SpitFlame"));
}

// The draws are passed to Decide as numbers instead of being left to chance, and MoveController is
// called by hand to put the decision into effect.
TEST(ZombieRoller, ADrawOfFiveRollsAtDoubleSpeedAndTheRollingVolumeGoesInWithTheRoll) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* roller = f.Spawn<Zombie_04>("Zombie_04", {0, 0, 0});
    ASSERT_NE(roller, nullptr);
    f.Own()->GetTransform().SetPosition({0, 0, 30});
    roller->GetTarget();
    roller->status.reachedTarget = false;
    roller->Decide(6);
    EXPECT_FALSE(roller->isCanRolling);
    roller->Decide(5);
    EXPECT_TRUE(roller->isCanRolling);
    roller->MoveController();
    EXPECT_TRUE(roller->isRolling);
    // Rolling uses MoveSpeed / 5 and walking MoveSpeed / 10. A MoveSpeed of 20, for example, gives
    // 4 and 2.
    EXPECT_FLOAT_EQ(roller->Agent()->speed, roller->data.MoveSpeed / 5);
    EXPECT_EQ(roller->currentAnimationName, "Attack2");
    EXPECT_TRUE(Shown(roller, "RollingAttackCollider"));
    // In reach the decision stands, but the roll and its volume end.
    roller->status.reachedTarget = true;
    // A 9 isn't a rolling draw, yet isCanRolling stays true: within reach, a new draw doesn't
    // change the decision. MoveController is what ends the roll.
    roller->Decide(9);
    EXPECT_TRUE(roller->isCanRolling);
    roller->MoveController();
    EXPECT_FALSE(roller->isRolling);
    EXPECT_FALSE(Shown(roller, "RollingAttackCollider"));
    // Out of reach again without a roll: walking speed.
    roller->status.reachedTarget = false;
    roller->isCanRolling = false;
    roller->MoveController();
    EXPECT_FLOAT_EQ(roller->Agent()->speed, roller->data.MoveSpeed / 10);
}

// A hit borrows one blast and one puddle from pools of ten, so the sizes drop to 9 and are back at
// 10 after 1.1 s.
TEST(ZombieEffects, EachZombieBleedsFromItsOwnPoolsAndReleasesThemWhenItGoes) {
    KindsFight f;
    ASSERT_TRUE(f.Play(1));
    auto use = f.Use();
    auto* zombie = Still<ZombieController>(f, "Zombie_01", {0, 0, 0});
    ASSERT_NE(zombie, nullptr);
    f.Own()->GetTransform().SetPosition({0, 0, 40});
    Extension* pools = Extension::Instance();
    // The keys are copied while the zombie lives, because they are needed again after it has been
    // destroyed.
    const std::string blast = zombie->BlastPoolKey();
    const std::string puddle = zombie->PuddlePoolKey();
    EXPECT_EQ(pools->PoolSize(blast), 10);
    EXPECT_EQ(pools->PoolSize(puddle), 10);
    zombie->data.MaxHealth = zombie->data.CurrentHealth = 10000;
    zombie->GetHit(1, f.Own()->data->ID, true);
    EXPECT_EQ(pools->PoolSize(blast), 9);
    EXPECT_EQ(pools->PoolSize(puddle), 9);
    f.W().StepSeconds(1.1f);
    EXPECT_EQ(pools->PoolSize(blast), 10);
    EXPECT_EQ(pools->PoolSize(puddle), 10);
    // Healing shows its effect on the zombie.
    zombie->GetHeal(10);
    bool healEffect = false;
    for (int i = 0; i < zombie->GetTransform().ChildCount(); ++i)
        healEffect = healEffect || zombie->GetTransform().GetChild(i)->GetGameObject().Name().starts_with("Eff_Heal");
    EXPECT_TRUE(healEffect);
    f.W()->Destroy(&zombie->GetGameObject());
    // Destruction takes effect during the step, so the pools are looked up after it.
    f.W().Step();
    EXPECT_FALSE(pools->HasObjectPool(blast));
    EXPECT_FALSE(pools->HasObjectPool(puddle));
}

TEST(ZombieOverhead, AHitShowsTheBarTheHealthAndTheLocalPlayersDamageUntilFourSecondsLater) {
    KindsFight f;
    ASSERT_TRUE(f.Play(2));
    auto use = f.Use();
    auto* zombie = Still<ZombieController>(f, "Zombie_01", {0, 0, 0});
    ASSERT_NE(zombie, nullptr);
    f.Own()->GetTransform().SetPosition({0, 0, 40});
    GameObject* ui = zombie->Overhead();
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE(ui->ActiveSelf());  // nothing to show before a hit
    auto* bar = ui->GetTransform().Find("HealthBars/HealthBar_1/HealthBarBackground/HealthBarForceground");
    auto* index = ui->GetTransform().Find("HealthBars/HealthBar_1/HealthIndex");
    ASSERT_TRUE(bar && index);
    EXPECT_FALSE(ui->GetTransform().Find("HealthBars/HealthBar_2")->GetGameObject().ActiveSelf());

    zombie->data.Armor = 0;
    zombie->data.MaxHealth = 120;
    zombie->data.CurrentHealth = 120;
    // 120 - 82.2 = 37.8. The bar uses the exact share, 0.315, while the text drops the fraction
    // and shows 37; the damage number reads -82.
    zombie->GetHit(82.2f, f.Own()->data->ID, true);  // 37.8 left
    EXPECT_TRUE(ui->ActiveSelf());
    EXPECT_TRUE(bar->GetGameObject().ActiveInHierarchy());
    EXPECT_NEAR(bar->GetGameObject().GetComponent<engine::Image>()->FillAmount(), 37.8f / 120, 1e-4f);
    EXPECT_EQ(index->GetGameObject().GetComponent<engine::Text>()->GetText(), "37/120");
    engine::Transform* numbers = ui->GetTransform().Find("HealthLostRoot");
    ASSERT_EQ(numbers->ChildCount(), 1);
    EXPECT_EQ(Extension::TextOf(&numbers->GetChild(0)->GetGameObject())->GetText(), "-82");

    // A bot team-mate's hit shows no number; the maximum keeps its fraction.
    CharacterControllerInMatch* bot = f.Director()->listPlayer[0].Get() == f.Own() ? f.Director()->listPlayer[1].Get()
                                                                                 : f.Director()->listPlayer[0].Get();
    zombie->data.MaxHealth = 120.5f;
    // 37.8 - 1 = 36.8, shown as 36. The count of numbers stays at 1, which is the one from the
    // first hit.
    zombie->GetHit(1, bot->data->ID, true);
    EXPECT_EQ(numbers->ChildCount(), 1);
    EXPECT_EQ(index->GetGameObject().GetComponent<engine::Text>()->GetText(), "36/120.5");
    f.W().StepSeconds(2.1f);
    EXPECT_EQ(numbers->ChildCount(), 0);  // numbers fade after 2 s
    // 4.1 s in all since the last hit, just past the time the element stays up.
    f.W().StepSeconds(2);
    EXPECT_FALSE(ui->ActiveSelf());

    // Slowing and the rocket's lock show their icons; death takes the element away.
    zombie->SlowMovement(30, 1);
    EXPECT_TRUE(ui->GetTransform().Find("AlertRoot/SlowMovementAlert")->GetGameObject().ActiveSelf());
    zombie->LockedTarget("LockedTargetByRocket");
    EXPECT_TRUE(ui->GetTransform().Find("AlertRoot/LockedTargetByRocket")->GetGameObject().ActiveSelf());
    // The slow was given a duration of 1, so its icon must be gone after 1.1 s.
    f.W().StepSeconds(1.1f);
    EXPECT_FALSE(ui->GetTransform().Find("AlertRoot/SlowMovementAlert")->GetGameObject().ActiveSelf());
    // Taken before the fatal hit, since `ui` would dangle once the element is destroyed.
    engine::Ref<GameObject> element(ui);
    zombie->GetHit(1000, f.Own()->data->ID, true);
    f.W().Step();
    EXPECT_FALSE(element.Get());
}
