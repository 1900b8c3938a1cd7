// A battle match online: two and three clients on one rooms service, each its own world.
#include "OnlineMatchFixture.h"
#include "game/battle/GunController.h"
#include "game/weapons/GunDataController.h"

using namespace game;
using namespace onlinematch;
using platform::rooms::Targets;

namespace {

using GunData = weapons::GunDataController::GunData;

GunData TestGun(float damage) {
    GunData g;
    g.ID = "Gun_01";
    g.FireRate.Final = 60;
    g.Damage.Final = damage;
    g.Accuracy.Final = 70;
    g.Critical.Final = 20;
    g.OtherParameters = std::make_shared<std::vector<float>>();
    return g;
}

void Arm(Player& p, CharacterControllerInMatch* f, float damage) {
    auto use = p.Use();
    f->RPC_SetWeapon(int(GameContrants::WeaponTypes::Gun), EncodePayload(TestGun(damage)));
}

TEST_F(OnlineMatch, EachClientRunsItsOwnFighterAndHoldsACopyOfTheOther) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    for (Player* viewer : {&a, &b})
        for (Player* owner : {&a, &b}) {
            CharacterControllerInMatch* f = FighterOf(*viewer, *owner);
            ASSERT_NE(f, nullptr) << viewer->name << " has no fighter of " << owner->name;
            EXPECT_NE(dynamic_cast<CharacterControllerInMatchOnline*>(f), nullptr);
            EXPECT_EQ(f->isMine, viewer == owner) << viewer->name << " / " << owner->name;
            EXPECT_EQ(f->data->Name, owner->name);
        }
    // A weapon mounted by the owner is mounted on the copy with the owner's record.
    Arm(a, FighterOf(a, a), 55);
    Step(5);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_TRUE(copy->weapon.Gun);
    EXPECT_EQ(copy->weapon.Gun->gunData.Damage.Final, 55);
    // Both fighters' starts were counted in by the master.
    EXPECT_EQ(a.Client().CurrentRoom()->properties.Text("CurrentPlayers"), "2");
    EXPECT_TRUE(a.W().GetLog().HasPart("Player Joined Match: Bo"));
    EXPECT_TRUE(b.W().GetLog().HasPart("Player Joined Match: Anna"));
}

TEST_F(OnlineMatch, TheMastersClockRunsEveryClientAndEndsTheMatchForAll) {
    Player& a = Join("Anna", 20);
    Player& b = Join("Bo", 20);
    StartAll();
    if (HasFatalFailure()) return;
    // The joiner does not count by itself: its clock is the master's.
    EXPECT_NEAR(Match(b)->remainingTimeOfThisMatch, Match(a)->remainingTimeOfThisMatch, 1);
    ASSERT_TRUE(RunUntil([&] { return Over(a); }, 30 * 30));
    Step(3);
    EXPECT_TRUE(Over(b));
    EXPECT_EQ(Match(b)->remainingTimeOfThisMatch, 0);
    EXPECT_EQ(a.Client().CurrentRoom()->properties.Text("Status"), "Over");
}

}  // namespace
