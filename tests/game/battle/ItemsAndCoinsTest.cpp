// Items in the hand and in flight, the bomb's blast, the coins a kill drops and the eased
// copies of networked objects.
#include <cmath>

#include "Weapons.h"
#include "engine/physics/Physics.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/ItemBombController.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/SmoothMovement.h"
#include "game/rewards/RewardDataController.h"

using namespace game;
using engine::Vec3;

namespace fightertest {
namespace {

TEST(ThrowArc, FifteenPointsOverAParabolaThreeAboveTheMiddleAndAFlatThrowStillLands) {
    auto pts = ItemInMatchController::GetParabolicMovementPoints({0, 0, 0}, {0, 0, 10});
    ASSERT_EQ(pts.size(), 15u);
    for (size_t i = 0; i < pts.size(); ++i) {
        // The start itself is not among the points: the first lies a fifteenth of the way along
        // and the last is the target.
        const float z = 10.0f * float(i + 1) / 15;
        EXPECT_NEAR(pts[i].z, z, 1e-4f);
        // The parabola is zero at z = 0 and z = 10 and reaches 3 at z = 5: -0.12 * 25 + 1.2 * 5 =
        // 3.
        EXPECT_NEAR(pts[i].y, -0.12f * z * z + 1.2f * z, 1e-3f) << i;
    }
    // No point falls on the peak. These two, at z = 4.67 and 5.33, lie equally far on either side
    // of it and so are equally high.
    EXPECT_NEAR(pts[6].y, 2.9867f, 1e-3f);
    EXPECT_NEAR(pts[7].y, 2.9867f, 1e-3f);
    EXPECT_EQ(pts.back(), Vec3(0, 0, 10));

    // Straight across x: no parabola over z exists, the arc rises over the way itself.
    auto flat = ItemInMatchController::GetParabolicMovementPoints({0, 0, 5}, {12, 0, 5});
    ASSERT_EQ(flat.size(), 15u);
    // With start and target at the same z, fitting a parabola over z would divide by zero, and the
    // item would get heights that are not numbers.
    for (const Vec3& p : flat) EXPECT_TRUE(std::isfinite(p.y));
    // Point 7 is 8/15 of the way, just past the middle, so it lies slightly under the full height
    // of 3.
    EXPECT_NEAR(flat[7].y, 3, 0.1f);
    EXPECT_EQ(flat.back(), Vec3(12, 0, 5));
}

TEST_F(WeaponsInMatch, AThrownBombLandsAndHurtsEachEnemyOnceButNoTeamMate) {
    auto* enemy = Bot(own->data->Team + 1, "Enemy");
    Place(*enemy, {6, 0, -14});
    enemy->GetGameObject().AddComponent<engine::BoxCollider>()->center = {0, 1, 0};  // a second collider
    auto* mate = Bot(own->data->Team, "Mate");
    // Only about 1.1 from the enemy, so the team and not the distance should be what spares him.
    Place(*mate, {6.5f, 0, -13});
    economy::ItemDataController::Instance()->baseData.listItem.push_back({});
    auto& row = economy::ItemDataController::Instance()->baseData.listItem.back();
    row.ID = "Item_Bomb";
    // The bomb's row in the item table has to exist before the item is used; its single parameter,
    // 50, is the damage expected below.
    row.Parameters = std::make_shared<std::vector<float>>(std::vector<float>{50});

    own->HoldItem("Item_Bomb");
    ASSERT_TRUE(own->status.HoldingItem);
    EXPECT_EQ(own->status.HoldingItemID, "Item_Bomb");
    EXPECT_FALSE(own->weaponRoot.Root->ActiveSelf());
    // Kept apart from the fighter, whose hand is empty after the throw. The reference turns false
    // once the bomb is destroyed, and that is how the landing is noticed.
    engine::Ref<engine::GameObject> bomb = own->holdingItemGO;
    ASSERT_TRUE(bomb);
    // The throw runs along x only: the flat case.
    own->GetTransform().SetRotation(engine::math::FromEuler({0, 90, 0}));
    const float enemyHealth = enemy->data->CurrentHealth, mateHealth = mate->data->CurrentHealth;
    // The target takes its z from the item in the hand and not from the fighter, since the throw
    // starts at the item and any offset would give it a way along z.
    own->ThrowItem({5, 0, own->holdingItemGO->GetTransform().Position().z});
    // The throw passes in stages: after 0.5 s the hand is empty, after 0.8 s the throw is over and
    // the weapon shows again, and the bomb's end is checked at 2.8 s.
    tw.StepSeconds(0.5f);
    EXPECT_FALSE(own->status.HoldingItem);
    tw.StepSeconds(0.3f);
    EXPECT_FALSE(own->status.ThrowingItem);
    EXPECT_TRUE(own->weaponRoot.Root->ActiveSelf());
    tw.StepSeconds(2);
    EXPECT_FALSE(bomb) << "the bomb landed and went off";
    EXPECT_FLOAT_EQ(enemy->data->CurrentHealth, enemyHealth - 50) << "once, not once per collider";
    EXPECT_FLOAT_EQ(mate->data->CurrentHealth, mateHealth);
    // The thrower is noted on the victim, so the hit can be put down to him.
    EXPECT_EQ(enemy->lastHitByPlayerID, own->data->ID);
}

TEST_F(WeaponsInMatch, CoinsFanOutAndOnlyTheOwnFighterPicksThemUpForTheMatchGold) {
    auto& earned = rewards::RewardDataController::Instance()->currentRewardInMatch;
    earned.GoldEarned = 0;
    GoldDropController::DropGold({3, 4, -14}, 3);
    std::vector<GoldDropController*> coins = tw->FindObjectsOfType<GoldDropController>();
    ASSERT_EQ(coins.size(), 3u);
    // Each coin is turned 70 degrees further than the one before: 0, 70 and 140.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(coins[i]->GetTransform().EulerAngles().y, 70.0f * float(i), 0.01f);
    tw.StepSeconds(2);  // they fall onto the street

    auto* bot = Bot(own->data->Team + 1, "Bot");
    Place(*bot, {3, 0, -14});
    tw.StepSeconds(0.5f);
    EXPECT_EQ(tw->FindObjectsOfType<GoldDropController>().size(), 3u) << "a bot leaves them";
    // The bot leaves before the own fighter takes the same spot, so the pick-up can only be the
    // own fighter's.
    Place(*bot, {-5, 0, -14});
    Place(*own, {3, 0, -14});
    tw.StepSeconds(0.5f);
    EXPECT_TRUE(tw->FindObjectsOfType<GoldDropController>().empty());
    // Each coin is worth one gold, and the sum goes into the current match's reward, which was set
    // to zero above.
    EXPECT_FLOAT_EQ(earned.GoldEarned, 3);
}

TEST(SmoothMovement, ACopyEasesFiveFrameTimesOfTheWayAndNeverTurnsIntoNotANumber) {
    vtest::TestWorld tw;
    engine::GameObject* go = tw.Make("Copy");
    go->AddComponent<platform::rooms::NetworkView>();  // not connected: a copy owned by no one here
    auto* smooth = go->AddComponent<SmoothMovement>();
    go->GetTransform().SetPosition({6, 0, 0});
    tw.Step(1, vtest::kFrame);
    EXPECT_EQ(go->GetTransform().Position(), Vec3(6, 0, 0)) << "before any value arrives it stays";
    // A rotation of all zeros stays a rotation.
    smooth->correctPlayerRot = engine::Quat(0, 0, 0, 0);
    tw.Step(1, vtest::kFrame);
    const engine::Quat q = go->GetTransform().Rotation();
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x));
    smooth->correctPlayerPos = {0, 0, 0};
    go->GetTransform().SetPosition({6, 0, 0});
    tw.Step(1, vtest::kFrame);
    // The step is five times the frame time: 5/30 is one sixth, so of 6 units one is covered and x
    // becomes 5.
    EXPECT_NEAR(go->GetTransform().Position().x, 6 - 6.0f / 6, 1e-4f) << "one sixth at 30 frames a second";
    smooth->correctPlayerRot = engine::math::FromEuler({0, 90, 0});
    // Here five times 0.25 s is 1.25, more than the whole way. The share is capped at one, so the
    // copy stops at the target instead of shooting past it.
    tw.Step(1, 0.25f);
    EXPECT_NEAR(go->GetTransform().EulerAngles().y, 90, 0.01f) << "a long frame takes the received values";
    EXPECT_NEAR(go->GetTransform().Position().x, 0, 1e-4f);
}

}  // namespace
}  // namespace fightertest
