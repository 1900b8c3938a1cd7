// A battle match online: two and three clients on one rooms service, each its own world.
#include "OnlineMatchFixture.h"
#include "game/battle/GunController.h"
#include "game/weapons/GunDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/battle/UIMatchController.h"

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
    // A weapon mounted by the owner is mounted on the copy with the owner's record, its damage
    // the catalogue's for that gun and level (Gun_01 at no upgrade: 30), not the record's 55.
    Arm(a, FighterOf(a, a), 55);
    Step(5);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_TRUE(copy->weapon.Gun);
    EXPECT_EQ(copy->weapon.Gun->gunID, "Gun_01");
    EXPECT_EQ(copy->weapon.Gun->gunData.Damage.Final, 30);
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
    // Bo kills Anna twice on the way.
    for (int i = 0; i < 2; ++i) {
        for (Player* p : {&a, &b}) {
            auto use = p->Use();
            FighterOf(*p, a)->GetHit(100000, "id-Bo", false);
        }
        StepSeconds(4);  // Anna's respawn
    }
    ASSERT_TRUE(RunUntil([&] { return Over(a); }, 30 * 30));
    Step(3);
    EXPECT_TRUE(Over(b));
    EXPECT_EQ(Match(b)->remainingTimeOfThisMatch, 0);
    EXPECT_EQ(a.Client().CurrentRoom()->properties.Text("Status"), "Over");
    for (Player* p : {&a, &b}) {
        MatchController* m = Match(*p);
        auto use = p->Use();
        m->GetListPlayer();
        EXPECT_EQ(Kills(FighterOf(*p, b)), 2) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, a)), 2) << p->name;
        EXPECT_EQ(Kills(FighterOf(*p, a)), 0) << p->name;
        EXPECT_EQ(m->GetPlayerRank("id-Bo", false), 1) << p->name;
        EXPECT_EQ(m->GetPlayerRank("id-Anna", false), 0) << p->name;
    }
    // Each player's own record carries its own count into the career statistics.
    {
        auto use = b.Use();
        EXPECT_EQ(StatsDataController::Instance()->statsInMatch->Kills, 2);
    }
}

TEST_F(OnlineMatch, TheMastersBotsAreNetworkedAndOnlyTheMasterRunsThem) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    CharacterControllerInMatch* bot = nullptr;
    {
        auto use = a.Use();
        bot = Match(a)->CreateAIPlayer(true);
    }
    ASSERT_NE(bot, nullptr);
    AwaitFighters(3);
    if (HasFatalFailure()) return;
    const std::string id = bot->data->ID;
    CharacterControllerInMatch* copy = nullptr;
    for (CharacterControllerInMatch* f : Fighters(b))
        if (f->data && f->data->ID == id) copy = f;
    ASSERT_NE(copy, nullptr) << "Bo does not see the bot";
    auto* onMaster = dynamic_cast<CharacterControllerInMatchOnline*>(bot);
    auto* onPeer = dynamic_cast<CharacterControllerInMatchOnline*>(copy);
    ASSERT_TRUE(onMaster && onPeer);
    EXPECT_TRUE(onMaster->useAI && onMaster->SendsCalls());
    EXPECT_FALSE(onPeer->useAI || onPeer->SendsCalls());
    // The bot's join was counted once and announced by the master alone.
    EXPECT_EQ(a.Client().CurrentRoom()->properties.Text("CurrentPlayers"), "3");
    // Its death on the peer's copy counts only through the master's count. Bo's shots hit it on
    // the master too, so the master takes Bo's word for the kill.
    {
        auto use = a.Use();
        bot->GetHit(1, "id-Bo", false);
    }
    {
        auto use = b.Use();
        copy->GetHit(100000, "id-Bo", false);
    }
    Step(5);
    EXPECT_EQ(Deaths(bot), 1);
    EXPECT_EQ(Deaths(copy), 1);
    EXPECT_EQ(Kills(FighterOf(a, b)), 1);
}

}  // namespace

// The HUD's way home: the room keeps the player's place, and the menu comes without the loading
// screen.
TEST_F(OnlineMatch, BackToMenuLeavesTheRoomKeepingThePlaceAndLoadsTheMenuAtOnce) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    const int bo = b.Client().LocalActorNumber();
    {
        auto use = b.Use();
        UIMatchController* hud = UIMatchController::Instance();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->GetGameObject().SendMessage("BackToMenu"), 1);
    }
    Step(2);
    EXPECT_EQ(b.Scene(), "Menu");
    EXPECT_FALSE(b.Client().InRoom());
    ASSERT_TRUE(RunUntil([&] {
        const auto* p = a.Client().FindPlayer(bo);
        return p && p->isInactive;
    }, 60)) << "Anna's room no longer holds Bo's place";
}
