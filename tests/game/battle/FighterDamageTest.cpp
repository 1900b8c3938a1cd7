// A fighter's side of a hit: the damage rule, health and death, the killer's credit, the
// counts, the respawn; and the power-up and the timed effects of items.
#include "Weapons.h"
#include "engine/audio/Audio.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/MatchContext.h"
#include "game/character/CharacterDataController.h"
#include "game/rewards/RewardDataController.h"

using namespace game;
using engine::Vec3;
using Actions = CharacterControllerInMatch::Actions;
using BulletData = BulletDataController::BulletData;

namespace fightertest {
namespace {

// The default team of 99 differs from the victim's team 3 in the table below, so a hit counts as
// an enemy's unless a case says otherwise.
BulletData Hit(float damage, float critical, float accuracy, float rollCritical, float rollDodge,
               const std::string& shooter = "Shooter", int team = 99) {
    BulletData b;
    b.PlayerShotID = shooter;
    b.PlayerTeam = team;
    b.Damage = damage;
    b.Critical = critical;
    b.Accuracy = accuracy;
    b.RandomNumberForCritical = rollCritical;
    b.RandomNumberForDodge = rollDodge;
    return b;
}

// The rule is tried without a fighter: the victim is only an ID, a team, a dodge value and a
// shield flag. An empty result means the hit is ignored, which is not the same as losing 0.
TEST(DamageRule, CriticalDoublesDodgeHalvesBothIncludingEqualityAndFiltersComeFirst) {
    struct Case {
        const char* what;
        BulletData hit;
        float dodge;
        bool shielded;
        std::optional<float> lost;
    };
    // With critical 20 a roll up to and including 20 doubles. With accuracy 70 and dodge 10 a roll
    // up to 100 - 70 + 10 = 40 halves. So 40 with both is 40 * 2 / 2 = 40 again, and a dodge roll
    // of 40.5 no longer halves.
    const Case cases[] = {
        {"critical and dodge", Hit(40, 20, 70, 15, 35), 10, false, 40.0f},
        {"critical on equality, no dodge", Hit(40, 20, 70, 20, 40.5f), 10, false, 80.0f},
        {"dodge on equality", Hit(40, 20, 70, 50, 40), 10, false, 20.0f},
        {"neither", Hit(40, 20, 70, 50, 60), 10, false, 40.0f},
        {"accuracy 100, dodge 0: only a roll of 0 halves", Hit(40, 0, 100, 50, 0), 0, false, 20.0f},
        {"accuracy 100, dodge 0, roll 0.01", Hit(40, 0, 100, 50, 0.01f), 0, false, 40.0f},
        {"own team", Hit(40, 20, 70, 15, 35, "Shooter", 3), 10, false, std::nullopt},
        {"own shot", Hit(40, 20, 70, 15, 35, "Me"), 10, false, std::nullopt},
        {"shielded", Hit(40, 20, 70, 15, 35), 10, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterControllerInMatch::DamageOf(c.hit, "Me", 3, c.dodge, c.shielded), c.lost) << c.what;
    }
}

// Both hits arrive before any frame runs, so the fighter must be dead at once inside the first one
// for the second to be refused.
TEST_F(WeaponsInMatch, TwoLethalHitsInOneFrameKillOnceAndCountOneDeath) {
    auto* bot = Bot(own->data->Team + 1, "Target");
    Place(*bot, {3, 0, -14});
    bot->data->MaxHealth = bot->data->CurrentHealth = 50;
    const int deadBefore = bot->data->Stats->Dead;
    // Critical 0 and accuracy 100 with rolls of 50 neither double nor halve, so the full 60 is
    // lost.
    BulletData shot = Hit(60, 0, 100, 50, 50, own->data->ID, own->data->Team);
    bot->GetGameObject().SendMessage(BulletDataController::kHitMessage, std::any(shot));
    bot->GetGameObject().SendMessage(BulletDataController::kHitMessage, std::any(shot));
    EXPECT_EQ(bot->action, Actions::Dead);
    // 50 - 60 = -10. Had the second hit counted too, it would be -70.
    EXPECT_FLOAT_EQ(bot->data->CurrentHealth, -10) << "health has no lower bound";
    EXPECT_EQ(bot->data->Stats->Dead, deadBefore + 1);
    // The body must not catch bullets while it lies dead. The collider comes back with the
    // respawn.
    EXPECT_FALSE(bot->GetComponent<engine::CapsuleCollider>()->Enabled());
    EXPECT_FLOAT_EQ(shot.Damage, 60) << "the record is only read";
    // The own fighter killed it: one kill, and the match reward grows.
    EXPECT_EQ(own->data->Stats->Kills, 1);
    // The reference reads the live reward of the match, so it shows what the kill has added.
    auto& earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
    EXPECT_GT(earned.EXPEarned, 0);
    EXPECT_FALSE(tw->FindObjectsOfType<GoldDropController>().empty()) << "coins where the victim fell";
}

// Health goes below zero at death and stays there until the respawn restores it, along with the
// collider and the Idle action.
TEST_F(WeaponsInMatch, ADeadFighterComesBackAfterTheRespawnTimeAtASpawnPointWithFullHealth) {
    auto* bot = Bot(own->data->Team + 1, "Target");
    Place(*bot, {3, 0, -14});
    bot->status.UsingMagnet = true;
    // GetHit takes the loss as final, after the damage rule. The empty killer ID names no fighter,
    // so nobody can be credited.
    bot->GetHit(bot->data->MaxHealth + 5, "", false);
    ASSERT_EQ(bot->action, Actions::Dead);
    EXPECT_FALSE(bot->status.UsingMagnet) << "death clears every flag";
    EXPECT_EQ(own->data->Stats->Kills, 0) << "no killer, no credit";
    bot->GetHit(10, own->data->ID, false);
    EXPECT_LT(bot->data->CurrentHealth, 0) << "a dead fighter takes no more hits";
    const float wait = Match()->RespawnTime();
    // The wait is checked on both sides: 0.2 s before its end the fighter is still dead, and 0.2 s
    // after it the fighter stands.
    tw.StepSeconds(wait - 0.2f);
    EXPECT_EQ(bot->action, Actions::Dead);
    tw.StepSeconds(0.4f);
    EXPECT_EQ(bot->action, Actions::Idle);
    EXPECT_FLOAT_EQ(bot->data->CurrentHealth, bot->data->MaxHealth);
    EXPECT_TRUE(bot->GetComponent<engine::CapsuleCollider>()->Enabled());
    const auto& points = Match()->listSpawnPoint;
    const Vec3 at = bot->GetTransform().Position();
    // Only x and z are compared, so a spawn point at another height than the fighter's still
    // matches.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [&](const Vec3& p) {
        return std::abs(p.x - at.x) < 1e-3f && std::abs(p.z - at.z) < 1e-3f;
    }));
}

// The kill count belongs to whoever killed, but rewards and coins come only when the own fighter
// is the killer.
TEST_F(WeaponsInMatch, ABotKillingTheOwnPlayerCountsTheKillButEarnsTheMatchNothing) {
    auto* bot = Bot(own->data->Team + 1, "Hunter");
    Place(*bot, {3, 0, -14});
    auto& earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
    // Emptied first, so that the zeros below speak of this kill alone.
    earned = {};
    own->GetHit(own->data->MaxHealth + 1, bot->data->ID, false);
    EXPECT_EQ(own->action, Actions::Dead);
    EXPECT_EQ(bot->data->Stats->Kills, 1);
    EXPECT_FLOAT_EQ(earned.EXPEarned, 0);
    EXPECT_FLOAT_EQ(earned.GoldEarned, 0);
    EXPECT_TRUE(tw->FindObjectsOfType<GoldDropController>().empty()) << "only the own killer drops coins";
    // The own player hears its death.
    bool dead = false;
    for (const auto& r : tw->Service<engine::AudioRecorder>().Records()) dead = dead || r.clip == "Audio/Sounds/snd_dead";
    EXPECT_TRUE(dead);
}

// Neither kill is refused, since both victims do die. Only the credit is withheld.
TEST_F(WeaponsInMatch, NoCreditForKillingYourselfOrATeamMate) {
    auto* mate = Bot(own->data->Team, "Mate");
    Place(*mate, {3, 0, -14});
    // GetHit is called directly because the damage rule would drop a hit from the own team before
    // it could kill. The check on the credit must hold by itself.
    mate->GetHit(mate->data->MaxHealth + 1, own->data->ID, false);
    EXPECT_EQ(mate->action, Actions::Dead);
    EXPECT_EQ(own->data->Stats->Kills, 0);
    own->GetHit(own->data->MaxHealth + 1, own->data->ID, false);
    EXPECT_EQ(own->action, Actions::Dead);
    EXPECT_EQ(own->data->Stats->Kills, 0);
    // The count in the match statistics shows the own death without reading the fighter's record,
    // as the two share one object.
    EXPECT_EQ(StatsDataController::Instance()->statsInMatch->Dead, 1) << "the own death counts in the match statistics";
}

// The power-up changes the numbers in the record that is in use and puts the stats back at its
// end. A copy swapped in and out would lose the kills made meanwhile.
TEST_F(WeaponsInMatch, APowerUpRaisesTheStatsOnTheLiveRecordAndGivesBackOnlyThem) {
    auto* characters = character::CharacterDataController::Instance();
    characters->baseData.PowerUpTime = 5;
    characters->baseData.IncreasePercentPowerUp = 40;
    // The pointer is kept to prove later that the record was never replaced.
    CharacterControllerInMatch::CharacterDataInMatch* record = own->data;
    record->MaxHealth = 100;
    record->CurrentHealth = 60;
    record->MoveSpeed = 7;
    record->CurrentEnergy = 100;
    own->PowerUp();
    EXPECT_TRUE(own->status.UsingPowerUp);
    EXPECT_EQ(own->data, record) << "the same record object";
    EXPECT_FLOAT_EQ(record->MaxHealth, 140);
    // Health is filled to the raised maximum, 140. Raising the old 60 by the same 40 percent would
    // give only 84.
    EXPECT_FLOAT_EQ(record->CurrentHealth, 140);
    // 7 * 1.4 = 9.8.
    EXPECT_FLOAT_EQ(record->MoveSpeed, 9.8f);
    EXPECT_EQ(record->CurrentEnergy, 0);
    own->PowerUp();  // a second is refused
    // A second one on top would have raised 140 to 196.
    EXPECT_FLOAT_EQ(record->MaxHealth, 140);

    // Kills made and a hit taken during it stay; the stats come back, health full again.
    auto* bot = Bot(own->data->Team + 1, "Victim");
    Place(*bot, {3, 0, -14});
    bot->GetHit(bot->data->MaxHealth + 1, own->data->ID, false);
    // The hit leaves 140 - 30 = 110, which is above the normal maximum, so the end has to bring
    // health down to 100.
    own->GetHit(30, bot->data->ID, false);
    tw.StepSeconds(5.1f);
    EXPECT_FALSE(own->status.UsingPowerUp);
    EXPECT_EQ(own->data, record);
    EXPECT_FLOAT_EQ(record->MaxHealth, 100);
    EXPECT_FLOAT_EQ(record->MoveSpeed, 7);
    EXPECT_FLOAT_EQ(record->CurrentHealth, 100);
    EXPECT_EQ(record->Stats->Kills, 1);
    // The same object, not equal numbers: the fighter must go on counting in the match's own
    // statistics.
    EXPECT_EQ(record->Stats, StatsDataController::Instance()->statsInMatch);
    own->PowerUp();
    EXPECT_TRUE(own->status.UsingPowerUp) << "the next one may start";
}

// The argument is a percentage of the maximum, here 30 of 100: 50 becomes 80, and 90 would become
// 120 but stops at 100.
TEST_F(WeaponsInMatch, HealsAreShareOfMaxHealthCappedAndTheDeadAreNotHealed) {
    own->data->MaxHealth = 100;
    struct Case {
        float from, to;
    };
    for (Case c : {Case{50, 80}, Case{90, 100}}) {
        own->data->CurrentHealth = c.from;
        own->GetHeal(30);
        EXPECT_FLOAT_EQ(own->data->CurrentHealth, c.to) << c.from;
    }
    own->GetHit(500, "", false);
    own->GetHeal(30);
    // The last case left health at 100, so 100 - 500 = -400, and the heal of 30 does not touch it.
    EXPECT_FLOAT_EQ(own->data->CurrentHealth, -400);
}

// At half speed a shield on game time would last ten seconds of frames, and one on real time lasts
// five.
TEST_F(WeaponsInMatch, TheShieldRunsOnRealTimeAndASecondDoesNotExtendIt) {
    tw->GetTime().timeScale = 0.5f;
    own->GetShield(5);
    EXPECT_TRUE(own->status.UsingShield);
    tw.StepSeconds(2, vtest::kFrame);  // two seconds of frames, one of game time
    own->GetShield(5);
    // Now 4.9 s have passed since the first shield. Its end at 5 s is still ahead, while a
    // restarted one would run to 7 s.
    tw.StepSeconds(2.9f, vtest::kFrame);
    EXPECT_TRUE(own->status.UsingShield);
    tw.StepSeconds(0.2f, vtest::kFrame);
    EXPECT_FALSE(own->status.UsingShield) << "the first shield's real-time end, 5 s after it began";
    tw->GetTime().timeScale = 1;
    // This goes past 7 s, where the refused second shield would have ended, to show that nothing
    // of it turns up late.
    tw.StepSeconds(2);
    EXPECT_FALSE(own->status.UsingShield);
}

// Both effects start over when used again. The magnet only gets new time, while the slow also
// takes the new factor.
TEST_F(WeaponsInMatch, AMagnetRestartsItsTimeAndASecondSlowReplacesTheFirst) {
    own->UseMagnet(3);
    tw.StepSeconds(2);
    own->UseMagnet(3);
    // 4 s after the first use, whose own end at 3 s must not switch the magnet off. The second use
    // ends it at 2 + 3 = 5 s.
    tw.StepSeconds(2);
    EXPECT_TRUE(own->status.UsingMagnet);
    EXPECT_TRUE(own->alerts.at("UsingMagnetAlert")->ActiveSelf());
    tw.StepSeconds(1.1f);
    EXPECT_FALSE(own->status.UsingMagnet);
    EXPECT_FALSE(own->alerts.at("UsingMagnetAlert")->ActiveSelf());

    own->SlowMovement(40, 4);
    // The percentage is the share of speed that remains, not the share taken: 40 gives a factor of
    // 0.4.
    EXPECT_FLOAT_EQ(own->offerMoveSpeed, 0.4f);
    // The agent that walks a bot gets the same tenth of MoveSpeed as the steps made by the stick,
    // and it must be set anew whenever the factor changes.
    EXPECT_FLOAT_EQ(own->navMeshAgent->speed, own->data->MoveSpeed * 0.4f / 10);
    tw.StepSeconds(1);
    own->SlowMovement(50, 3);
    // The new factor stands in place of the old one. Multiplied together they would give 0.4 * 0.5
    // = 0.2.
    EXPECT_FLOAT_EQ(own->offerMoveSpeed, 0.5f);
    tw.StepSeconds(2.9f);
    EXPECT_FLOAT_EQ(own->offerMoveSpeed, 0.5f) << "the first slow's end was cancelled";
    tw.StepSeconds(0.2f);
    // The end goes back to full speed, not to the slow that was replaced.
    EXPECT_FLOAT_EQ(own->offerMoveSpeed, 1);
    EXPECT_FALSE(own->status.IsSlowingMovement);
}

}  // namespace
}  // namespace fightertest
