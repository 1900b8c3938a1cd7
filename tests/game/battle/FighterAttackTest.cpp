// The fighter's attacks as a player makes them with the attack stick: the interval from the
// weapon's rate, the repeat while the stick is held, the swing and its hit window, and how a
// weapon is mounted from its record.
#include <algorithm>

#include "Weapons.h"
#include "engine/audio/Audio.h"
#include "game/battle/AxeController.h"
#include "game/battle/JoystickController.h"
#include "game/battle/SwordController.h"

using namespace game;
using engine::Vec3;
using Actions = CharacterControllerInMatch::Actions;

namespace fightertest {
namespace {

// Seconds (from the first) at which a sound sounded on the fighter.
std::vector<float> SoundTimes(vtest::TestWorld& tw, const std::string& clipPart) {
    // Times are counted from the first matching sound, so the first entry is 0 and a delay before
    // the first shot does not show. An empty result means nothing sounded.
    std::vector<float> at;
    int first = -1;
    for (const auto& r : tw->Service<engine::AudioRecorder>().Records()) {
        if (r.kind != "PlayOneShot" || r.clip.find(clipPart) == std::string::npos) continue;
        if (first < 0) first = r.frame;
        // Records carry frame numbers, not seconds. The product is right only while the world
        // steps by kFrame.
        at.push_back(float(r.frame - first) * vtest::kFrame);
    }
    return at;
}

// One press starts a chain in which each shot brings the next after the interval. The shots are
// counted by their sounds.
TEST_F(WeaponsInMatch, HoldingTheStickFiresEveryIntervalAndAReleaseEndsTheChain) {
    ArmGun(*own, Gun("Gun_01", 60, 40));  // (110 - 60) / 100 = 0.5 s between shots
    ASSERT_TRUE(own->weapon.Gun);
    Sticks({0, 0, 0}, {0, 0, 1});
    // 1.6 s of holding has room for the shots at 0, 0.5, 1.0 and 1.5 s, and the second after the
    // release must add none.
    tw.StepSeconds(1.6f);
    Sticks({0, 0, 0}, {0, 0, 0});
    tw.StepSeconds(1);
    std::vector<float> shots = SoundTimes(tw, "GunShoot/snd_Gun_01");
    ASSERT_EQ(shots.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(shots[i], 0.5f * float(i), 0.05f);
    EXPECT_FLOAT_EQ(own->attackSpeedTime, 0.5f);

    // Released at 0.7 s: the shot due at 1.0 s never comes.
    tw->Service<engine::AudioRecorder>().Clear();
    Sticks({0, 0, 0}, {0, 0, 1});
    // By 0.7 s the shots at 0 and 0.5 s have sounded, and the next is already waiting when the
    // stick is let go.
    tw.StepSeconds(0.7f);
    Sticks({0, 0, 0}, {0, 0, 0});
    tw.StepSeconds(1.5f);
    EXPECT_EQ(SoundTimes(tw, "GunShoot/snd_Gun_01").size(), 2u);
}

// Here the interval, (110 - 100) / 100 = 0.1 s, is shorter than the swing, so the repeat meets a
// swing still running and is refused. Nothing tries again until a new press.
TEST_F(WeaponsInMatch, AFastSwingIsOneSwingWhileHeldAndANewPressAfterItSwingsAgain) {
    ArmMelee(*own, Melee("Sword_01", 100, 30));  // interval 0.1 s, swing 0.5 s
    ASSERT_TRUE(own->weapon.SecondWeapon);
    EXPECT_EQ(own->data->DefaultWeapon, GameContrants::WeaponTypes::SecondWeapon);
    Sticks({0, 0, 0}, {0, 0, 1});
    tw.StepSeconds(1.2f);
    EXPECT_EQ(SoundTimes(tw, "SecondWeaponAttack/snd_swordAttack_").size(), 1u)
        << "the repeat at 0.1 s falls inside the swing and ends the chain";
    // The stick is still held at this point, so the swing must end by its own time and not by the
    // release.
    EXPECT_FALSE(own->status.SecondWeaponAttacking);
    Sticks({0, 0, 0}, {0, 0, 0});
    // The release needs frames of its own. If the stick went straight back up, no new press would
    // be seen.
    tw.Step(2);
    Sticks({0, 0, 0}, {0, 0, 1});
    tw.Step(2);
    // The recorder was not cleared, so 2 is the first swing and one new one.
    EXPECT_EQ(SoundTimes(tw, "SecondWeaponAttack/snd_swordAttack_").size(), 2u);
}

// The volume of the weapon is switched on for a part of the swing only, and a target is hit when
// it enters the volume, not on each frame it stays inside.
TEST_F(WeaponsInMatch, TheHitVolumeIsLiveFromAFifteenthToHalfASecondAndSkipsTheTeam) {
    ArmMelee(*own, Melee("Sword_01", 60, 30));
    auto* mate = Bot(own->data->Team, "Mate");
    Place(*mate, {-0.5f, 0, -13});
    mate->GetGameObject().AddComponent<HitTarget>();
    HitTarget* left = Target({-0.4f, 0, -13});
    HitTarget* right = Target({0.4f, 0, -13});
    // The swing is started directly, so its time counts from this call and no stick frame shifts
    // the window.
    own->SecondWeaponAttack();
    tw.StepSeconds(0.1f);
    EXPECT_TRUE(left->hits.empty()) << "the window is still closed";
    tw.StepSeconds(0.15f);
    // By 0.25 s the window has opened, and each target standing in it has one hit, not one for
    // every frame since.
    ASSERT_EQ(left->hits.size(), 1u);
    ASSERT_EQ(right->hits.size(), 1u);
    EXPECT_TRUE(mate->GetComponent<HitTarget>()->hits.empty()) << "a team-mate is never hit";
    // Both take the same record: one swing's damage and rolls, unchanged by the first receiver.
    EXPECT_FLOAT_EQ(left->hits[0].Damage, 30);
    EXPECT_FLOAT_EQ(right->hits[0].Damage, 30);
    EXPECT_EQ(left->hits[0].RandomNumberForCritical, right->hits[0].RandomNumberForCritical);
    EXPECT_TRUE(left->hits[0].PlayHitAnimationWhenHit);
    EXPECT_EQ(left->hits[0].PlayerShotID, own->data->ID);

    // Out and back in within the window: a second hit; after the window, none.
    left->GetTransform().SetPosition({-10, 0, -13});
    // The target must be seen outside for a while before it returns. If both moves fell in one
    // frame, the volume would notice no exit.
    tw.Step(2);
    left->GetTransform().SetPosition({-0.4f, 0, -13});
    tw.Step(2);
    EXPECT_EQ(left->hits.size(), 2u);
    tw.StepSeconds(0.4f);
    // About 0.65 s and a few frames after the start the volume is off, so the same way out and in
    // adds no hit.
    EXPECT_FALSE(own->secondWeaponCollider->ActiveSelf());
    left->GetTransform().SetPosition({-10, 0, -13});
    tw.Step(2);
    left->GetTransform().SetPosition({-0.4f, 0, -13});
    tw.Step(2);
    EXPECT_EQ(left->hits.size(), 2u);
}

// The identifier in the record picks the template, and the kind of weapon picks the mount. Only
// the mount in use is shown, while the others keep what hangs on them.
TEST_F(WeaponsInMatch, WeaponsMountByTheirIdentifierUnderTheirOwnMount) {
    ArmGun(*own, Gun("Gun_03", 60, 40));
    EXPECT_TRUE(own->weaponRoot.Gun->ActiveSelf());
    EXPECT_FALSE(own->weaponRoot.Sword->ActiveSelf());
    // Exactly one child: arming replaces what was on the mount and does not add to it.
    ASSERT_EQ(own->weaponRoot.Gun->GetTransform().Children().size(), 1u);
    EXPECT_EQ(own->weapon.Gun->gunID, "Gun_03");
    EXPECT_EQ(own->data->DefaultWeapon, GameContrants::WeaponTypes::Gun);

    ArmMelee(*own, Melee("Axe_02", 60, 30));
    auto* axe = own->weapon.SecondWeapon.Get();
    ASSERT_NE(dynamic_cast<AxeController*>(axe), nullptr);
    // The axe hangs turned by 90 degrees about x under its mount, so the turn belongs to the
    // mounting and has to survive it.
    EXPECT_NEAR(axe->GetTransform().LocalEulerAngles().x, 90, 0.01f);
    EXPECT_TRUE(own->weaponRoot.Axe->ActiveSelf());
    EXPECT_FALSE(own->weaponRoot.Gun->ActiveSelf());
    EXPECT_EQ(own->weapon.Gun->gunID, "Gun_03") << "the gun is kept for the switch back";

    ArmMelee(*own, Melee("Sword_02", 60, 30));
    EXPECT_NE(dynamic_cast<SwordController*>(own->weapon.SecondWeapon.Get()), nullptr);
    EXPECT_TRUE(own->weaponRoot.Sword->ActiveSelf());
    EXPECT_FALSE(own->weaponRoot.Axe->ActiveSelf());
    // The name is built from the layer, the weapon in hand and the action: layer 0 gives Base, and
    // the sword just mounted gives Sword.
    EXPECT_EQ(own->GetAnimationName(Actions::Run, 0), "Base-Sword-Run");

    // Names that name no weapon template mount nothing; a record of the wrong type is dropped.
    ArmGun(*own, Gun("../../etc/passwd", 60, 40));
    EXPECT_TRUE(tw->GetLog().HasPart("no weapon template <../../etc/passwd>"));
    // The type says gun but the payload is a melee record, so the two disagree and the record is
    // not used.
    own->RPC_SetWeapon(int(GameContrants::WeaponTypes::Gun), EncodePayload(Melee("Sword_01", 60, 30)));
    EXPECT_TRUE(tw->GetLog().HasPart("gun record dropped"));
    // A type number outside the known ones is turned away with a line in the log, whatever the
    // payload holds.
    own->RPC_SetWeapon(7, {});
    EXPECT_TRUE(tw->GetLog().HasPart("no weapon type 7"));
}

// Every case blocks the attack by one cause, tries it, and lifts the cause again, so that a later
// case cannot pass because of an earlier one.
TEST_F(WeaponsInMatch, NothingFiresWhileHoldingAnItemLockedOrAfterTheMatch) {
    ArmGun(*own, Gun("Gun_01", 60, 40));
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"holding an item", [&] { own->status.HoldingItem = true; }, [&] { own->status.HoldingItem = false; }},
        {"staggered", [&] { own->status.GettingHit = true; }, [&] { own->status.GettingHit = false; }},
        {"attacks locked", [&] { own->lockedAttack = true; }, [&] { own->lockedAttack = false; }},
        {"match over", [&] { MatchContext::SetStatus(MatchContext::Status::Over); },
         [&] { MatchContext::SetStatus(MatchContext::Status::Started); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a sound found below can only come from this attempt.
        tw->Service<engine::AudioRecorder>().Clear();
        c.block();
        own->StartAttack();
        // 0.6 s is more than one interval of 0.5 s, so a repeat that starts later would be heard
        // as well as the first shot.
        tw.StepSeconds(0.6f);
        EXPECT_TRUE(SoundTimes(tw, "GunShoot/").empty());
        c.unblock();
    }
}

}  // namespace
}  // namespace fightertest

namespace fightertest {
namespace {

// A shot replayed through doShoot skips checks that StartAttack makes, such as the stagger,
// because it has already happened for its owner.
TEST_F(WeaponsInMatch, AReplayedShotIsRefusedOnlyByDeathOrTheMatchsEnd) {
    ArmGun(*own, Gun("Gun_01", 60, 40));
    HitTarget* ahead = Target({0.3f, 0, -8});
    const Vec3 at = own->GetTransform().Position();
    const engine::Quat facing = own->GetTransform().Rotation();
    // A stagger only this client saw would otherwise make its copy miss the owner's shot.
    own->status.GettingHit = true;
    own->doShoot(at, facing, {}, 50, 50);
    tw.StepSeconds(0.4f);
    EXPECT_EQ(ahead->hits.size(), 1u);
    own->status.GettingHit = false;
    // Rolls from elsewhere are kept within 0..100; numbers that are no numbers fire nothing.
    own->doShoot(at, facing, {}, -20, 250);
    tw.StepSeconds(0.4f);
    ASSERT_EQ(ahead->hits.size(), 2u);
    // The rolls are clamped, not refused: -20 becomes 0 and 250 becomes 100, and the bullet still
    // flies and hits.
    EXPECT_FLOAT_EQ(ahead->hits[1].RandomNumberForCritical, 0);
    EXPECT_FLOAT_EQ(ahead->hits[1].RandomNumberForDodge, 100);
    // A position that is not a number cannot be clamped, so here the whole shot is dropped and the
    // count stays at 2.
    own->doShoot({NAN, 0, 0}, facing, {}, 50, 50);
    tw.StepSeconds(0.4f);
    EXPECT_EQ(ahead->hits.size(), 2u);
    // The action is set by hand, without a real death, so the refusal rests on this state alone.
    own->action = Actions::Dead;
    own->doShoot(at, facing, {}, 50, 50);
    tw.StepSeconds(0.4f);
    EXPECT_EQ(ahead->hits.size(), 2u);
}

TEST_F(WeaponsInMatch, RatesAboveAHundredKeepTheTenthOfASecondAndTeamMatesNeverSetOffABlast) {
    // The formula gives (110 - 150) / 100 = -0.4 s, and the lower bound lifts it to 0.1 s.
    ArmGun(*own, Gun("Gun_12", 150, 40));
    own->StartAttack();
    EXPECT_FLOAT_EQ(own->attackSpeedTime, 0.1f) << "(110 - 150) / 100 would fire every frame";

    auto* mate = Bot(own->data->Team, "Mate");
    Place(*mate, {0.3f, 0, -11});
    // It stands 1.3 to the side of the team-mate, about as far as the neighbour that the blast on
    // an enemy does reach.
    HitTarget* beside = Target({1.6f, 0, -11});
    tw.StepSeconds(0.05f);
    // The stick is let go after 0.05 s, half an interval, so the chain ends before a second shot
    // is due.
    own->EndAttack();
    tw.StepSeconds(0.5f);
    EXPECT_TRUE(beside->hits.empty()) << "a bullet passing the team-mate does not burst on it";
}

}  // namespace
}  // namespace fightertest
