// Bullets in flight and the guns that fire them: the piercing damage series, homing on the
// nearest enemy, the exploding bullet's two hits, the two-barrel and fan guns, the beam's
// period, and the collision relay the melee volume speaks through.
#include <cmath>

#include "Weapons.h"
#include "engine/physics/Physics.h"
#include "game/battle/BulletController.h"
#include "game/battle/DetectCollision.h"
#include "game/battle/Gun_11.h"
#include "game/battle/JoystickController.h"
#include "game/foundation/Extension.h"

using namespace game;
using engine::Vec3;

namespace fightertest {
namespace {

// The bullets of a gun now in flight (taken out of its pool and armed).
std::vector<BulletController*> Flying(vtest::TestWorld& tw) {
    // A bullet counts as flying while its isSet is true. The world search also finds the ones
    // lying in a pool, so without this test they would be counted as shots.
    std::vector<BulletController*> out;
    for (auto* b : tw->FindObjectsOfType<BulletController>())
        if (b->isSet) out.push_back(b);
    return out;
}

// Each enemy passed costs the bullet 30 percent of its first damage, not of what is left. A share
// of the rest would give 40, 28, 19.6.
TEST_F(WeaponsInMatch, APiercingBulletLosesThirtyPercentOfItsFirstDamageForEachEnemyDownToFive) {
    ArmGun(*own, Gun("Gun_07", 60, 40));
    // A line of five zombies ahead, and a team-mate of the shooter at the front.
    auto* mate = Bot(own->data->Team, "Mate");
    // The team-mate stands nearer the shooter than the first zombie, so a loss charged for passing
    // it would show in every zombie's number.
    Place(*mate, {0.3f, 0, -12.5f});
    HitTarget* mateHits = mate->GetGameObject().AddComponent<HitTarget>();
    std::vector<HitTarget*> line;
    // The five stand 1.5 apart at z -11, -9.5, -8, -6.5 and -5, so the bullet meets them in the
    // order of the vector.
    for (int i = 0; i < 5; ++i) line.push_back(Target({0.3f, 0, -11.0f + 1.5f * float(i)}));
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 50, 50);
    tw.StepSeconds(0.6f);
    ASSERT_EQ(mateHits->hits.size(), 1u);
    EXPECT_FLOAT_EQ(mateHits->hits[0].Damage, 40) << "a team-mate passed keeps the damage";
    // The loss is 40 * 0.3 = 12 for each enemy: 40, 28, 16. The next step would be 4, which is
    // raised to the floor of 5, and the fifth zombie also gets 5.
    const float expected[] = {40, 28, 16, 5, 5};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(line[size_t(i)]->hits.size(), 1u) << "zombie " << i;
        EXPECT_NEAR(line[size_t(i)]->hits[0].Damage, expected[i], 1e-4f) << "zombie " << i;
    }
    // Back in the pool, it starts the next shot at full damage.
    tw.StepSeconds(0.5f);
    // An empty list proves the first bullet ended before the second shot, so that shot can take it
    // up again.
    EXPECT_TRUE(Flying(tw).empty());
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 50, 50);
    tw.StepSeconds(0.2f);
    // The hit lists still hold the first shot's records, so the second shot is read from the back.
    EXPECT_FLOAT_EQ(mateHits->hits.back().Damage, 40);
    EXPECT_FLOAT_EQ(line[0]->hits.back().Damage, 40);
}

// The bullet's fate depends on the enemy's shield: shielded, it lets the bullet through to the
// target behind, and unshielded, it ends the flight. The hit counts add up over the three shots.
TEST_F(WeaponsInMatch, ABulletEndsOnAnEnemyButFliesOnPastAShieldedOneAndAfterTheMatchSendsNothing) {
    ArmGun(*own, Gun("Gun_01", 60, 40));
    auto* enemy = Bot(own->data->Team + 1, "Enemy");
    Place(*enemy, {0.3f, 0, -11});
    HitTarget* enemyHits = enemy->GetGameObject().AddComponent<HitTarget>();
    HitTarget* behind = Target({0.3f, 0, -8});
    // The shield flag is set directly, without a timer, so it stays up until the test lowers it.
    enemy->status.UsingShield = true;
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 15, 35);
    tw.StepSeconds(0.5f);
    EXPECT_EQ(enemyHits->hits.size(), 1u) << "the shield ignores the hit, the message still comes";
    EXPECT_EQ(behind->hits.size(), 1u) << "the bullet flew on";
    // The target behind is read because its record has passed a shielded enemy first. Its values
    // must still be those of the shot: damage 40, and the rolls 15 and 35 given to doShoot.
    const auto& h = behind->hits[0];
    EXPECT_FLOAT_EQ(h.Damage, 40);
    EXPECT_FLOAT_EQ(h.Accuracy, 70);
    EXPECT_FLOAT_EQ(h.Critical, 20);
    EXPECT_FLOAT_EQ(h.RandomNumberForCritical, 15);
    EXPECT_FLOAT_EQ(h.RandomNumberForDodge, 35);
    // A bullet does not ask for the hit animation, while a melee swing does.
    EXPECT_FALSE(h.PlayHitAnimationWhenHit);

    enemy->status.UsingShield = false;
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 15, 35);
    tw.StepSeconds(0.5f);
    EXPECT_EQ(enemyHits->hits.size(), 2u);
    EXPECT_EQ(behind->hits.size(), 1u) << "it ended on the enemy";

    // The shot leaves before the match is over, so the bullet is already under way when the status
    // changes. What is tested is the bullet's own silence, not the refusal of a shot.
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 15, 35);
    MatchContext::SetStatus(MatchContext::Status::Over);
    tw.StepSeconds(0.5f);
    EXPECT_EQ(enemyHits->hits.size(), 2u);
}

// The search for a target is called by hand on a bullet held still, so the distances are exact and
// no flight changes them between the two searches.
TEST_F(WeaponsInMatch, AMagnetBulletTurnsTowardTheNearestEnemyAndTiesGoToTheFirstFound) {
    ArmGun(*own, Gun("Gun_01", 60, 40));
    own->status.UsingMagnet = true;
    // The gun is told to make its bullet directly, past the fighter's attack checks. The magnet
    // flag must be set before, because the bullet already carries it when it is looked at.
    own->weapon.Gun->CreatBullet(50, 50);
    std::vector<BulletController*> flying = Flying(tw);
    ASSERT_EQ(flying.size(), 1u);
    BulletController& b = *flying[0];
    EXPECT_TRUE(b.usingMagnet);
    b.isSet = false;  // hold it still where it is
    const Vec3 at = b.GetTransform().Position();
    // The far target is made before the nearer one. That order does not matter in the first
    // search, where 3 beats 3.5 sideways, but it decides the tie in the second.
    HitTarget* far = Target(at + Vec3(3.5f, -1.2f, 0));
    HitTarget* nearer = Target(at + Vec3(-3.0f, -1.2f, 0));
    auto* mate = Bot(own->data->Team, "Mate");
    Place(*mate, at + Vec3(0, -1.2f, 1));
    // No frame runs between placing the targets and the search, so the colliders must be brought
    // to their new positions by hand.
    tw->Service<engine::Physics>().SyncTransforms();
    b.CheckNearestEnemy();
    EXPECT_EQ(b.playerTarget.Get(), &nearer->GetGameObject()) << "the team-mate at 1 is no candidate";

    // The old target is dropped first, otherwise the second search could not be told from a result
    // left by the first.
    b.playerTarget.Reset();
    // Both targets are now 3.5 to the side and equally low, so the distances are equal and only
    // the finding order can choose.
    nearer->GetTransform().SetPosition(at + Vec3(-3.5f, -1.2f, 0));
    tw->Service<engine::Physics>().SyncTransforms();
    b.CheckNearestEnemy();
    EXPECT_EQ(b.playerTarget.Get(), &far->GetGameObject()) << "equal distances: the first found";
}

// The enemy struck gets two full hits, one from the contact and one from the blast, while a
// neighbour gets only the blast's.
TEST_F(WeaponsInMatch, AnExplodingBulletHitsAnEnemyByContactAndByItsBlastOnce) {
    ArmGun(*own, Gun("Gun_12", 60, 40));
    auto* enemy = Bot(own->data->Team + 1, "Enemy");
    Place(*enemy, {0.3f, 0, -11});
    HitTarget* enemyHits = enemy->GetGameObject().AddComponent<HitTarget>();
    // A target of two colliders beside it is in the blast: one hit, not one per collider.
    HitTarget* twoBodies = Target({1.5f, 0, -11.5f});
    // The second collider sits on the same object, so a search by collider finds this target
    // twice.
    twoBodies->GetGameObject().AddComponent<engine::BoxCollider>()->center = {0, 1.2f, 0};
    own->doShoot(own->GetTransform().Position(), own->GetTransform().Rotation(), {}, 5, 95);
    tw.StepSeconds(0.5f);
    ASSERT_EQ(enemyHits->hits.size(), 2u);
    EXPECT_FLOAT_EQ(enemyHits->hits[0].Damage, 40);
    // The blast does not weaken the damage: the second record holds 40 like the first, and the
    // same critical roll of 5.
    EXPECT_FLOAT_EQ(enemyHits->hits[1].Damage, 40);
    EXPECT_FLOAT_EQ(enemyHits->hits[1].RandomNumberForCritical, 5);
    EXPECT_EQ(twoBodies->hits.size(), 1u);
}

// The guns are fired without the stick, so each count below is that of a single Shoot call.
TEST_F(WeaponsInMatch, TheTwoBarrelGunFiresTwoAndTheFanGunThreeAtTwentyTwoDegrees) {
    ArmGun(*own, Gun("Gun_09", 60, 40));
    own->weapon.Gun->Shoot({}, 50, 50);
    std::vector<BulletController*> two = Flying(tw);
    ASSERT_EQ(two.size(), 2u);
    // The barrels are spawn points 1 and 2. Point 0 is not one of them, hence the i + 1 below.
    const auto& spawns = own->weapon.Gun->bulletSpawns;
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NEAR(glm::length(two[i]->GetTransform().Position() - spawns[i + 1]->GetTransform().Position()), 0, 1e-4f);
    // The two bullets are put away so that the next count sees only the fan gun's.
    for (auto* b : two) b->HideBullet();

    ArmGun(*own, Gun("Gun_10", 60, 40));
    tw.Step();
    // The fighter is turned by 30 degrees so that a fan fixed to the world's axes, and not to the
    // shooter, would fail.
    own->GetTransform().SetRotation(engine::math::FromEuler({0, 30, 0}));
    own->weapon.Gun->Shoot({}, 50, 50);
    std::vector<float> yaws;
    for (auto* b : Flying(tw)) {
        const Vec3 f = b->GetTransform().Forward();
        // Yaw is measured from +z toward +x, so atan2 takes x first.
        yaws.push_back(std::atan2(f.x, f.z) * 180 / 3.14159265f);
    }
    // The order in which the world finds the bullets says nothing about the fan, so the angles are
    // sorted before they are compared.
    std::sort(yaws.begin(), yaws.end());
    ASSERT_EQ(yaws.size(), 3u);
    // The outer bullets lie 22 degrees to each side of the fighter's own 30: 30 - 22 = 8 and 30 +
    // 22 = 52.
    EXPECT_NEAR(yaws[0], 8, 0.01f);
    EXPECT_NEAR(yaws[1], 30, 0.01f);
    EXPECT_NEAR(yaws[2], 52, 0.01f);

    // With too few spawn points neither fires, and nothing breaks.
    for (auto& s : own->weapon.Gun->bulletSpawns) s.Reset();
    // One entry is left and even that one is empty, which covers both a short list and a reference
    // that points nowhere.
    own->weapon.Gun->bulletSpawns.resize(1);
    own->weapon.Gun->CreatBullet(50, 50);
    EXPECT_TRUE(tw->GetLog().HasPart("Gun_10: needs three bullet spawn points"));
}

// The beam keeps a target found by its line test and hurts it on each tick of its period. A tick
// that finds no target does nothing.
TEST_F(WeaponsInMatch, TheBeamHurtsAtOnceThenEveryPeriodStopsAtATeamMateAndEndsWithTheStick) {
    ArmGun(*own, Gun("Gun_11", 60, 40, {0.5f}));
    tw.Step();  // the beam fills its record when it starts
    auto* beam = dynamic_cast<Gun_11*>(own->weapon.Gun.Get());
    ASSERT_NE(beam, nullptr);
    HitTarget* zombie = Target({0.3f, 0, -8});
    tw->Service<engine::Physics>().SyncTransforms();
    Sticks({0, 0, 0}, {0, 0, 1});
    tw.Step();  // the stick press fires: the beam is on
    ASSERT_TRUE(beam->isShooting);
    tw.Step();
    ASSERT_EQ(beam->target.Get(), &zombie->GetGameObject());
    // In 1.05 s the ticks at 0.5 and 1.0 s fall due. With the one at the start, which had no
    // target, that is three ticks and two hits.
    tw.StepSeconds(1.05f);
    // The first tick found no target yet (the line is tested each frame after the shot), then
    // twice a second.
    EXPECT_EQ(zombie->hits.size(), 2u);
    EXPECT_EQ(zombie->hits[0].BulletID, "Bullet_11");
    EXPECT_FLOAT_EQ(zombie->hits[0].MoveSpeed, 0);
    EXPECT_EQ(zombie->hits[0].RandomNumberForCritical, zombie->hits[1].RandomNumberForCritical)
        << "one beam, one pair of rolls";

    // A team-mate in the line shields what stands behind it.
    auto* mate = Bot(own->data->Team, "Mate");
    // At z -11 the team-mate stands between the shooter and the zombie at -8.
    Place(*mate, {0.3f, 0, -11});
    tw.Step(2);
    EXPECT_EQ(beam->target.Get(), nullptr);
    // The count is taken after the target was lost, so the second that follows, long enough for
    // two ticks, must leave it unchanged.
    const size_t before = zombie->hits.size();
    tw.StepSeconds(1);
    EXPECT_EQ(zombie->hits.size(), before);

    Sticks({0, 0, 0}, {0, 0, 0});
    tw.Step(2);
    EXPECT_FALSE(beam->isShooting);
    EXPECT_FALSE(own->status.GunShooting);
}

// An absent, zero or negative period must not become a tick on every frame. The beam still shines
// and keeps its target, it only never repeats.
TEST_F(WeaponsInMatch, ABeamWithoutAPositivePeriodTriesOnlyAtItsStartAndSaysWhy) {
    for (std::vector<float> period : {std::vector<float>{}, std::vector<float>{0}, std::vector<float>{-1}}) {
        ArmGun(*own, Gun("Gun_11", 60, 40, period));
        tw.Step();
        auto* beam = dynamic_cast<Gun_11*>(own->weapon.Gun.Get());
        ASSERT_NE(beam, nullptr);
        HitTarget* zombie = Target({0.3f, 0, -8});
        tw->Service<engine::Physics>().SyncTransforms();
        // The target is given before the stick is pressed, so the tick at the start finds one.
        // Left to the line test, that tick would miss and no hit would come at all.
        beam->target = &zombie->GetGameObject();
        Sticks({0, 0, 0}, {0, 0, 1});
        tw.StepSeconds(2);
        EXPECT_TRUE(beam->isShooting);
        // The target is still held after two seconds, so the single hit is not due to the beam
        // having lost it.
        EXPECT_EQ(beam->target.Get(), &zombie->GetGameObject());
        EXPECT_EQ(zombie->hits.size(), 1u) << "the hit at the start, then no repeat every frame";
        Sticks({0, 0, 0}, {0, 0, 0});
        tw.Step(2);
        // The zombie goes before the next period is tried, otherwise it would stand in the line
        // together with the new one.
        tw->Destroy(&zombie->GetGameObject());
        tw.Step();
    }
    EXPECT_TRUE(tw->GetLog().HasPart("Gun_11: no damage period"));
}

// Writes down the relay's messages it receives.
class Seen : public engine::Component {
    VEX_COMPONENT(Seen, engine::Component)
public:
    // The relay knows its listeners by method name only, so both methods must be entered here
    // under the names the test gives it.
    static void RegisterOps(engine::OpRegistrar<Seen>& ops) {
        ops.Add("Touched", &Seen::Touched);
        ops.Add("Pair", &Seen::Pair);
    }
    void Touched(engine::GameObject* other) { log->push_back("listener " + other->Name()); }
    // The relay's own object comes first in the pair and the object it touched second.
    void Pair(std::vector<engine::GameObject*> pair) { log->push_back("receiver " + pair[0]->Name() + " " + pair[1]->Name()); }
    std::vector<std::string>* log = nullptr;
};

// The contact is handed in by calling HitCollider, so no physics takes part and the order of the
// messages can be compared exactly.
TEST(CollisionRelay, AContactGoesToTheListenersTheReceiverAndTheCallbackThenMayDestroy) {
    vtest::TestWorld tw;
    std::vector<std::string> log;
    engine::GameObject* listener = tw.Make("Listener");
    listener->AddComponent<Seen>()->log = &log;
    engine::GameObject* receiver = tw.Make("Receiver");
    receiver->AddComponent<Seen>()->log = &log;
    engine::GameObject* relayObject = tw.Make("Knife");
    auto* relay = relayObject->AddComponent<DetectCollision>();
    relay->onCollision.push_back({listener->GetComponent<Seen>(), "Touched"});
    relay->receiver = receiver;
    relay->methodName = "Pair";
    relay->onHit = [&](engine::GameObject& other) { log.push_back("callback " + other.Name()); };
    relay->isDestroyWhenHitCollider = true;
    // Destruction needs both the flag and a touched object on one of these layers. The zombie is
    // on none of them, the wall is.
    relay->destroyWhenHitThisLayerName = {"Environment"};
    engine::GameObject* zombie = tw.Make("Zombie_01");
    relay->HitCollider(*zombie);
    EXPECT_EQ(log, (std::vector<std::string>{"listener Zombie_01", "receiver Knife Zombie_01", "callback Zombie_01"}));
    // A frame must pass before looking, since a destroyed object leaves the world only then.
    tw.Step();
    EXPECT_NE(tw->Find("Knife"), nullptr) << "not a layer it is destroyed on";
    engine::GameObject* wall = tw.Make("Wall");
    wall->SetLayer(tw->Service<engine::Physics>().GetLayers().NameToLayer("Environment"));
    relay->HitCollider(*wall);
    tw.Step();
    EXPECT_EQ(tw->Find("Knife"), nullptr);
}

}  // namespace
}  // namespace fightertest
