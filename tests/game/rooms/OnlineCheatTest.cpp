// A client in an online match that forges calls by name: kills it did not make, kill lines for
// pairs that never met, counts that jump, and weapon records that are no weapon or hit harder
// than the catalogue says.
#include <climits>

#include "OnlineMatchFixture.h"
#include "game/battle/GunController.h"
#include "game/battle/MatchEventsLog.h"
#include "game/battle/MatchEventsLogNetwork.h"

using namespace game;
using namespace onlinematch;
using platform::rooms::Targets;

namespace {

using GunData = weapons::GunDataController::GunData;

GunData Gun(const std::string& id, float damage, std::vector<int> upgrades = {0, 0, 0, 0}, int breakthroughs = 0) {
    GunData g;
    g.ID = id;
    g.FireRate.Final = 60;
    g.Damage.Final = damage;
    g.Accuracy.Final = 70;
    g.Critical.Final = 20;
    g.OtherParameters = std::make_shared<std::vector<float>>();
    g.UpgradedTimes = weapons::NewUpgradeCounts(std::move(upgrades));
    g.BreakthroughTimes = breakthroughs;
    return g;
}

int KillLines(Player& p) {
    auto use = p.Use();
    MatchEventsLog* feed = MatchEventsLog::Instance();
    int n = 0;
    if (feed)
        for (const std::string& line : feed->Lines())
            if (line.find("killed") != std::string::npos) ++n;
    return n;
}

void SendKillLine(Player& sender, const std::string& killer, const std::string& victim) {
    auto use = sender.Use();
    MatchEventsLog::Instance()->GetComponent<platform::rooms::NetworkView>()->Rpc(
        "AddEvent", Targets::Others, int(MatchEventsLog::EventType::KilledEnemy), std::vector<std::string>{killer, victim});
}

TEST_F(OnlineMatch, AThirdClientNamingItselfTheKillerKillsNobodyAndWritesNoFeedLine) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    Player& c = Join("Cy");
    StartAll();
    if (HasFatalFailure()) return;
    Step(5);
    const float health = FighterOf(a, a)->data->CurrentHealth;

    // Cy runs the killer it names, but never hit Anna or Bo.
    CallAs(c, a, "Dead", Targets::Others, std::string("id-Cy"));
    CallAs(c, b, "Dead", Targets::Others, std::string("id-Cy"));
    SendKillLine(c, "id-Cy", "id-Anna");
    SendKillLine(c, "id-Cy", "id-Bo");
    StepSeconds(2);  // past the wait for a late hit
    for (Player* p : {&a, &b}) {
        for (Player* owner : {&a, &b}) {
            CharacterControllerInMatch* f = FighterOf(*p, *owner);
            EXPECT_FALSE(f->IsDead()) << owner->name << " on " << p->name;
            EXPECT_FLOAT_EQ(f->data->CurrentHealth, health) << owner->name << " on " << p->name;
            EXPECT_EQ(Deaths(f), 0) << owner->name << " on " << p->name;
        }
        EXPECT_EQ(Kills(FighterOf(*p, c)), 0) << p->name;
        EXPECT_EQ(KillLines(*p), 0) << p->name;
    }
    EXPECT_TRUE(a.W().GetLog().HasPart("nor a killer that hit it here; refused"));
    EXPECT_TRUE(b.W().GetLog().HasPart("id-Cy has not hit id-Bo here; refused"));

    // Once Cy's shot has hit Bo on every screen, its word for that kill counts, and a kill line
    // that arrived a moment before the hit lands when the hit does.
    SendKillLine(c, "id-Cy", "id-Bo");
    Step(3);
    for (Player* p : {&a, &b, &c}) {  // every client applies the same hit, as a replayed shot does
        auto use = p->Use();
        FighterOf(*p, b)->GetHit(1, "id-Cy", false);
    }
    CallAs(c, b, "Dead", Targets::Others, std::string("id-Cy"));
    StepSeconds(1.5f);
    for (Player* p : {&a, &b}) {
        EXPECT_TRUE(FighterOf(*p, b)->IsDead()) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, b)), 1) << p->name;
        EXPECT_EQ(KillLines(*p), 1) << p->name;
        EXPECT_FALSE(FighterOf(*p, a)->IsDead()) << p->name;
    }
}

TEST_F(OnlineMatch, CountsFromAPeerMoveByOneAtATime) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    Step(5);
    // Anna's own client, through its own fighter's view, straight to the others.
    CallAs(a, a, "SendChangeKillCount", Targets::Others, INT_MAX);
    CallAs(a, a, "SendChangeDeadCount", Targets::Others, INT_MAX);
    CallAs(a, a, "SendChangeKillCount", Targets::Others, 5);
    CallAs(a, a, "SendChangeDeadCount", Targets::Others, -1);
    Step(3);
    EXPECT_EQ(Kills(FighterOf(b, a)), 0);
    EXPECT_EQ(Deaths(FighterOf(b, a)), 0);
    EXPECT_TRUE(b.W().GetLog().HasPart("\"SendChangeKillCount\" 2147483647 from actor"));

    CallAs(a, a, "SendChangeKillCount", Targets::Others, 1);
    CallAs(a, a, "SendChangeKillCount", Targets::Others, 2);
    Step(3);
    EXPECT_EQ(Kills(FighterOf(b, a)), 2);

    // Nor does a full record carry a jump past what the copy holds.
    {
        CharacterControllerInMatch* anna = FighterOf(a, a);
        CharacterControllerInMatch::FullData full{*anna->data, anna->status, anna->action};
        full.Data.Stats = std::make_shared<StatsDataController::StatsInMatch>();
        full.Data.Stats->Kills = INT_MAX;
        full.Data.Stats->Dead = 1;
        CallAs(a, a, "ChangeFullData", Targets::Others, EncodePayload(full));
    }
    Step(3);
    EXPECT_EQ(Kills(FighterOf(b, a)), 2);
    EXPECT_EQ(Deaths(FighterOf(b, a)), 1);
}

// The first record a late joiner gets tells it the counts so far: a hostile owner that holds
// impossible counts in its own memory does not make the newcomer show them.
TEST_F(OnlineMatch, ALateJoinerTakesNoImpossibleCountsFromAFirstRecord) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    {
        auto use = a.Use();
        FighterOf(a, a)->data->Stats->Kills = INT_MAX;
        FighterOf(a, a)->data->Stats->Dead = -3;
    }
    {
        auto use = b.Use();
        FighterOf(b, b)->ChangeKillCount(1);
        FighterOf(b, b)->ChangeDeadCount(1);
    }
    Step(5);
    Player& c = Join("Cy");
    {
        auto use = c.Use();
        PlayingProperties(c);
        PhotonNetworkManager::Instance()->JoinRoom(roomName, [this, &c] { EnterMap(c); });
    }
    AwaitFighters(3);
    if (HasFatalFailure()) return;
    Step(10);
    EXPECT_EQ(Kills(FighterOf(c, a)), 0);
    EXPECT_EQ(Deaths(FighterOf(c, a)), 0);
    EXPECT_TRUE(c.W().GetLog().HasPart("first full record's count 2147483647 from actor"));
    EXPECT_TRUE(c.W().GetLog().HasPart("first full record's count -3 from actor"));
    // An honest owner's counts so far still reach the newcomer.
    EXPECT_EQ(Kills(FighterOf(c, b)), 1);
    EXPECT_EQ(Deaths(FighterOf(c, b)), 1);
}

TEST_F(OnlineMatch, AWeaponMountNamesACatalogueWeaponAndHitsWithTheCataloguesDamage) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    {
        auto use = a.Use();
        FighterOf(a, a)->RPC_SetWeapon(int(GameContrants::WeaponTypes::Gun), EncodePayload(Gun("Gun_01", 30)));
    }
    Step(5);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_TRUE(copy->weapon.Gun);
    const size_t fighters = Fighters(b).size();

    // Templates that are no weapon: a bot, a fighter, the match's own objects.
    for (const char* notAWeapon : {"CharacterAIInMatchOnline", "CharacterInMatchOnline", "Gun_99"}) {
        CallAs(a, a, "RPC_SetWeapon", Targets::Others, int(GameContrants::WeaponTypes::Gun),
               EncodePayload(Gun(notAWeapon, 30)));
        Step(5);
        EXPECT_EQ(Fighters(b).size(), fighters) << notAWeapon;
        ASSERT_TRUE(copy->weapon.Gun) << notAWeapon;
        EXPECT_EQ(copy->weapon.Gun->gunID, "Gun_01") << notAWeapon;
        EXPECT_EQ(copy->weaponRoot.Gun->GetTransform().ChildCount(), 1) << notAWeapon;
        EXPECT_TRUE(b.W().GetLog().HasPart(std::string("<") + notAWeapon + "> from actor")) << notAWeapon;
    }

    // The damage is the catalogue's for the gun and its level, whatever the record says
    // (Gun_02: 36, 3 % a damage upgrade, 4 % a breakthrough, 30 of each at most).
    struct Case {
        float sent;
        std::vector<int> upgrades;
        int breakthroughs;
        float expected;
    };
    for (const Case& k : {Case{1e30f, {0, 0, 0, 0}, 0, 36}, Case{36, {5, 0, 0, 0}, 0, 41.4f},
                          Case{-5, {1000, 0, 0, 0}, 1000, 36 + 32.4f + 43.2f}, Case{36, {-7, 0, 0, 0}, -3, 36},
                          Case{1e30f, {}, 0, 36}}) {
        CallAs(a, a, "RPC_SetWeapon", Targets::Others, int(GameContrants::WeaponTypes::Gun),
               EncodePayload(Gun("Gun_02", k.sent, k.upgrades, k.breakthroughs)));
        Step(5);
        ASSERT_TRUE(copy->weapon.Gun) << k.sent;
        EXPECT_EQ(copy->weapon.Gun->gunID, "Gun_02");
        EXPECT_FLOAT_EQ(copy->weapon.Gun->gunData.Damage.Final, k.expected) << k.sent;
    }
}

}  // namespace
