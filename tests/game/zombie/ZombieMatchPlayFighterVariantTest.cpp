// The simpler zombie-level fighter, placed in a level directly (nothing in the game makes one):
// its hit record, its death and its respawn at a spawn point after the level's respawn time.
#include <gtest/gtest.h>

#include <any>

#include "engine/GameObject.h"
#include "game/zombie/CharacterControllerInZombieMatch1.h"
#include "game/zombie/ZombieUIMatchController.h"
#include "tests/game/zombie/ZombieLevel.h"

using namespace game;
using namespace game::zombie;
using zombietest::TestLevel;
using zombietest::ZombieLevel;

namespace {

const std::string kQuiet = R"([{"ListSequence":[{"Time":1000,"ZombieID":"Walker","Amount":1}]}])";

struct VariantLevel : ZombieLevel {
    VariantLevel() : ZombieLevel(TestLevel(300, kQuiet)) {}
    CharacterControllerInZombieMatch1* Place() {
        if (!Play(1)) return nullptr;
        auto use = Use();
        ZombieMatchDataController::Instance()->baseData->PlayerRespawnTime = 4;
        engine::GameObject* go = W()->GetResources().Instantiate(CharacterControllerInZombieMatch1::kTemplate);
        auto* f = go ? go->GetComponent<CharacterControllerInZombieMatch1>() : nullptr;
        if (f) go->GetTransform().SetPosition(Director()->listSpawnPoint.front());
        W().Step();
        return f;
    }
};

}  // namespace

TEST(ZombieMatchPlayFighterVariant, AHitReadsTheDamageAndTheReactionFlagOnly) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    EXPECT_TRUE(f->isMine);
    ASSERT_NE(f->data, nullptr);
    const float full = f->data->MaxHealth;
    f->data->CurrentHealth = full;

    // The second element is never read, whatever it holds.
    f->GetHit(std::vector<std::any>{30.0f, 12345, false});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 30);
    EXPECT_FALSE(f->status.GettingHit);
    f->GetHit(std::vector<std::any>{10.0f, std::string("anyone"), true});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
    EXPECT_TRUE(f->status.GettingHit);
    z.W().StepSeconds(0.8f);
    EXPECT_FALSE(f->status.GettingHit);

    // A hit without a number for its damage changes nothing.
    f->GetHit(std::vector<std::any>{std::string("30"), 0, true});
    f->GetHit(std::vector<std::any>{});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
    // Bullets do not reach it.
    BulletDataController::BulletData bullet;
    bullet.Damage = 50;
    bullet.PlayerTeam = f->data->Team + 1;
    f->GetGameObject().SendMessage("HitByPlayerBullet", bullet);
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, full - 40);
}

TEST(ZombieMatchPlayFighterVariant, ItDiesOnTheNextFrameAndRespawnsAtASpawnPointAfterTheRespawnTime) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    auto* screen = ZombieUIMatchController::Instance();
    f->GetTransform().SetPosition(f->GetTransform().Position() + engine::Vec3(0.37f, 0, 0.21f));
    f->GetHit(std::vector<std::any>{f->data->CurrentHealth + 5, 0, false});
    EXPECT_FALSE(f->IsDead()) << "the frame's check finds the death";
    z.W().Step();
    ASSERT_TRUE(f->IsDead());
    EXPECT_FALSE(f->moveControllerEnabled);
    EXPECT_TRUE(screen->assignObjects.respawningRoot->ActiveSelf());
    // Dead is dead: a further hit or death changes nothing.
    const float health = f->data->CurrentHealth;
    f->GetHit(std::vector<std::any>{10.0f, 0, false});
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, health);
    z.W().StepSeconds(3.8f);
    EXPECT_TRUE(f->IsDead());
    z.W().StepSeconds(0.4f);
    ASSERT_FALSE(f->IsDead());
    EXPECT_FLOAT_EQ(f->data->CurrentHealth, f->data->MaxHealth);
    EXPECT_TRUE(f->moveControllerEnabled);
    const auto& points = z.Director()->listSpawnPoint;
    EXPECT_NE(std::find(points.begin(), points.end(), f->GetTransform().Position()), points.end());
    EXPECT_FALSE(screen->assignObjects.respawningRoot->ActiveSelf());
}

TEST(ZombieMatchPlayFighterVariant, NobodyDiesOrComesBackOnceTheLevelIsOver) {
    VariantLevel z;
    CharacterControllerInZombieMatch1* f = z.Place();
    ASSERT_NE(f, nullptr);
    auto use = z.Use();
    f->GetHit(std::vector<std::any>{f->data->CurrentHealth + 5, 0, false});
    z.W().Step();
    ASSERT_TRUE(f->IsDead());
    const engine::Vec3 where = f->GetTransform().Position();
    z.Director()->MatchOver();
    z.W().StepSeconds(5);
    EXPECT_TRUE(f->IsDead());
    EXPECT_TRUE(f->GetTransform().Position() == where);
}
