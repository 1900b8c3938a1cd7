// The networked fighter across clients: shots replayed with the shooter's rolls, one death per
// client however many announce it, full data for a late joiner, and calls forged by a client
// that does not run the fighter.
#include <set>

#include "OnlineMatchFixture.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/battle/GunController.h"
#include "game/battle/ListPlayerInGameMatchItem.h"
#include "game/battle/UIMatchController.h"
#include "game/foundation/MiniMap.h"
#include "game/battle/MatchEventsLog.h"
#include "game/weapons/GunDataController.h"
#include "game/weapons/SecondWeaponDataController.h"

using namespace game;
using namespace onlinematch;
using platform::rooms::Targets;

namespace {

using GunData = weapons::GunDataController::GunData;

// Gun_01 as a player holds it: the catalogue's damage at no upgrade is 30.
constexpr float kGun01Damage = 30;

GunData TestGun(float damage, std::string id = "Gun_01") {
    GunData g;
    g.ID = std::move(id);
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

void Place(Player& owner, CharacterControllerInMatch* f, engine::Vec3 at) {
    auto use = owner.Use();
    f->GetTransform().SetPosition(at);
    f->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    if (f->navMeshAgent) f->navMeshAgent->Warp(at);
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

TEST_F(OnlineMatch, AShotReplayedOnThePeerHitsWithTheSameRollsAndTheSameDamage) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    CharacterControllerInMatch* shooter = FighterOf(a, a);
    Arm(a, shooter, kGun01Damage);
    Place(a, shooter, {0, 0, -14});
    Place(b, FighterOf(b, b), {0.3f, 0, -11});
    StepSeconds(2);  // the copies have followed their owners' streams
    const float full = FighterOf(b, b)->data->MaxHealth;
    {
        auto use = a.Use();
        shooter->StartAttack();
        shooter->EndAttack();
    }
    StepSeconds(1);
    const float onOwner = FighterOf(b, b)->data->CurrentHealth;
    const float onShooter = FighterOf(a, b)->data->CurrentHealth;
    EXPECT_LT(onOwner, full) << "the replayed shot hit nothing";
    EXPECT_FLOAT_EQ(onShooter, onOwner);
}

TEST_F(OnlineMatch, ASlowingHitSlowsTheVictimOnceOnEveryClientForTheGunsTime) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    // The slowing gun keeps 40 % of the speed for 2 s, in every client's catalogue.
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        for (auto& row : weapons::GunDataController::Instance()->baseData.listGun)
            if (row.ID == "Gun_08") row.OtherParameters = std::make_shared<std::vector<float>>(std::vector<float>{40, 2});
    }
    StartAll();
    if (HasFatalFailure()) return;
    CharacterControllerInMatch* shooter = FighterOf(a, a);
    {
        auto use = a.Use();
        GunData slowing = TestGun(kGun01Damage, "Gun_08");
        slowing.OtherParameters = std::make_shared<std::vector<float>>(std::vector<float>{40, 2});
        shooter->RPC_SetWeapon(int(GameContrants::WeaponTypes::Gun), EncodePayload(slowing));
    }
    Place(a, shooter, {0, 0, -14});
    Place(b, FighterOf(b, b), {0.3f, 0, -11});
    StepSeconds(2);
    // A slow sent again by the victim's client would land a third of a second later and last longer.
    for (Player* p : {&a, &b}) p->Client().SetNetworkConditions({0.3, 0, 0});
    {
        auto use = a.Use();
        shooter->StartAttack();
        shooter->EndAttack();
    }
    int slowedFrames[2] = {0, 0};
    float kept[2] = {1, 1};
    for (int frame = 0; frame < 6 * 30; ++frame) {
        Step();
        CharacterControllerInMatch* seen[2] = {FighterOf(a, b), FighterOf(b, b)};
        for (int i = 0; i < 2; ++i)
            if (seen[i]->status.IsSlowingMovement) {
                ++slowedFrames[i];
                kept[i] = seen[i]->offerMoveSpeed;
            }
    }
    for (int i = 0; i < 2; ++i) {
        const char* who = i == 0 ? "Anna's copy" : "Bo's own fighter";
        EXPECT_FLOAT_EQ(kept[i], 0.4f) << who;
        // Two seconds from its own hit, whatever the other client did (the bullets of one burst
        // may land a few frames apart).
        EXPECT_GE(slowedFrames[i], 60) << who;
        EXPECT_LE(slowedFrames[i], 64) << who;
    }
    // A record that makes the slow stronger and endless is mounted with the catalogue's values.
    {
        auto use = a.Use();
        GunData forged = TestGun(kGun01Damage, "Gun_08");
        forged.OtherParameters = std::make_shared<std::vector<float>>(std::vector<float>{0, 3600});
        shooter->RPC_SetWeapon(int(GameContrants::WeaponTypes::Gun), EncodePayload(forged));
    }
    StepSeconds(1);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_TRUE(copy->weapon.Gun && copy->weapon.Gun->gunData.OtherParameters);
    EXPECT_EQ(*copy->weapon.Gun->gunData.OtherParameters, (std::vector<float>{40, 2}));
}

// The owner's full record reaches the peer's screen (row, tally, minimap), while the copy's
// effects stay those its replayed calls started: the owner's flags neither end nor start one.
TEST_F(OnlineMatch, TheOwnersRecordRefreshesThePeersScreenButNotTheCopysEffects) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    CharacterControllerInMatch* copy = FighterOf(b, a);
    {
        auto use = b.Use();
        copy->mapMarker->SetColor(GameContrants::Colors::Green);
    }
    {
        auto use = a.Use();
        CharacterControllerInMatch* anna = FighterOf(a, a);
        anna->data->Stats->Kills = 1;
        anna->status.UsingShield = true;  // no shield call went out: no timer would end it
        anna->status.UsingMagnet = true;
        anna->SendChangeFullData();
        anna->SendChangeStatus();
    }
    Step(5);
    EXPECT_EQ(Kills(copy), 1);
    {
        auto use = b.Use();
        std::string row;
        for (const auto& ref : UIMatchController::Instance()->listPlayerInGameMatchItems)
            if (ListPlayerInGameMatchItem* r = ref.Get(); r && r->playerID == "id-Anna") row = r->txtKilledCount->GetText();
        EXPECT_EQ(row, "1") << "the row shows the record's kills";
        const engine::Color red = GameContrants::Colors::Red;
        EXPECT_EQ(copy->mapMarker->GetColor().r, red.r);
        EXPECT_EQ(copy->mapMarker->GetColor().g, red.g);
    }
    EXPECT_FALSE(copy->status.UsingShield);
    EXPECT_FALSE(copy->status.UsingMagnet);

    // A shield that runs on the copy is not ended by a later record without it.
    {
        auto use = a.Use();
        CharacterControllerInMatch* anna = FighterOf(a, a);
        anna->status = {};
        anna->GetShield(2);
        anna->status.UsingShield = false;
        anna->SendChangeFullData();
    }
    Step(5);
    EXPECT_TRUE(copy->status.UsingShield);
    StepSeconds(2);
    EXPECT_FALSE(copy->status.UsingShield) << "its own timer ends it";
}

TEST_F(OnlineMatch, ADeathBothClientsSeeCountsOnceWithOneKillAndOneFeedLineEach) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    // Both clients apply the same killing hit in the same frame, so both announce the death.
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        FighterOf(*p, b)->GetHit(100000, "id-Anna", false);
    }
    StepSeconds(0.5f);
    for (Player* p : {&a, &b}) {
        EXPECT_TRUE(FighterOf(*p, b)->IsDead()) << p->name;
        EXPECT_EQ(Deaths(FighterOf(*p, b)), 1) << p->name;
        EXPECT_EQ(Kills(FighterOf(*p, a)), 1) << p->name;
        EXPECT_EQ(KillLines(*p), 1) << p->name;
    }
    // The owner brings it back, and its copy comes back with it.
    StepSeconds(4);
    EXPECT_FALSE(FighterOf(b, b)->IsDead());
    EXPECT_FALSE(FighterOf(a, b)->IsDead());
    EXPECT_EQ(Deaths(FighterOf(a, b)), 1);
}

TEST_F(OnlineMatch, ALateJoinerReceivesEveryFightersWeaponRecordAndCounts) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    StartAll();
    if (HasFatalFailure()) return;
    Arm(a, FighterOf(a, a), 55);
    {
        auto use = a.Use();
        FighterOf(a, a)->ChangeKillCount(1);
        FighterOf(a, a)->ChangeKillCount(2);
        FighterOf(a, a)->ChangeDeadCount(1);
    }
    Step(5);
    // As the join dialog does it: the map loads from the join's answer, so what the room holds
    // for a newcomer waits for the map.
    Player& c = Join("Cy");
    {
        auto use = c.Use();
        PlayingProperties(c);
        PhotonNetworkManager::Instance()->JoinRoom(roomName, [this, &c] { EnterMap(c); });
    }
    AwaitFighters(3);
    if (HasFatalFailure()) return;
    Step(10);
    CharacterControllerInMatch* anna = FighterOf(c, a);
    EXPECT_EQ(Kills(anna), 2);
    EXPECT_EQ(Deaths(anna), 1);
    ASSERT_TRUE(anna->weapon.Gun) << "the late joiner's copy has no weapon";
    // The record said 55; a copy hits with the catalogue's damage for the gun's level.
    EXPECT_EQ(anna->weapon.Gun->gunData.Damage.Final, kGun01Damage);
    EXPECT_EQ(FighterOf(b, a)->weapon.Gun->gunData.Damage.Final, kGun01Damage);
    EXPECT_EQ(FighterOf(c, b)->data->Name, "Bo");
    EXPECT_EQ(a.Client().CurrentRoom()->properties.Text("CurrentPlayers"), "3");
}

TEST_F(OnlineMatch, CallsForgedByAClientThatDoesNotRunTheFighterChangeNothing) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    Player& c = Join("Cy");
    StartAll();
    if (HasFatalFailure()) return;
    Arm(a, FighterOf(a, a), 40);
    Step(5);
    const float health = FighterOf(a, a)->data->CurrentHealth;
    const int clock = Match(a)->remainingTimeOfThisMatch;

    // Cy, through its copies of Anna's fighter and of the match controller:
    CallAs(c, a, "SendChangeKillCount", Targets::Others, 99);
    CallAs(c, a, "SendChangeDeadCount", Targets::Others, 7);
    CallAs(c, a, "Dead", Targets::Others, std::string("id-Bo"));  // another player's kill
    CallAs(c, a, "doShoot", Targets::Others, engine::Vec3(50, 0, 50), engine::Quat(1, 0, 0, 0),
           std::vector<engine::Vec3>{}, 0.0f, 100.0f);
    CallAs(c, a, "Respawn", Targets::Others, engine::Vec3(40, 0, 40));
    {
        CharacterControllerInMatch::FullData forged{*FighterOf(c, a)->data, {}, CharacterControllerInMatch::Actions::Idle};
        forged.Data.Name = "Forged";
        forged.Data.Team = FighterOf(c, c)->data->Team;
        CallAs(c, a, "ChangeFullData", Targets::Others, EncodePayload(forged));
    }
    {
        auto use = c.Use();
        auto* view = Match(c)->GetComponent<platform::rooms::NetworkView>();
        view->Rpc("GetRemainingTime", Targets::Others, 1);
        view->Rpc("MatchOver", Targets::Others);
        for (int i = 0; i < 5; ++i) view->Rpc("SetRemainingTime", Targets::Others);
        view->Rpc("PlayerJoinedMatch", Targets::Others, std::string("id-Anna"));
        MatchEventsLog::Instance()->GetComponent<platform::rooms::NetworkView>()->Rpc(
            "AddEvent", Targets::Others, int(MatchEventsLog::EventType::KilledEnemy),
            std::vector<std::string>{"id-Anna", "id-Bo"});
    }
    Step(5);
    for (Player* p : {&a, &b}) {
        CharacterControllerInMatch* anna = FighterOf(*p, a);
        ASSERT_NE(anna, nullptr) << p->name;
        EXPECT_EQ(Kills(anna), 0) << p->name;
        EXPECT_EQ(Deaths(anna), 0) << p->name;
        EXPECT_FALSE(anna->IsDead()) << p->name;
        EXPECT_EQ(anna->data->Name, "Anna") << p->name;
        EXPECT_NE(anna->data->Team, FighterOf(c, c)->data->Team) << p->name;
        EXPECT_GT(anna->GetTransform().Position().x, -30) << p->name;
        EXPECT_FALSE(Over(*p)) << p->name;
        EXPECT_GE(Match(*p)->remainingTimeOfThisMatch, clock - 1) << p->name;
        EXPECT_EQ(KillLines(*p), 0) << p->name;
        EXPECT_EQ(Kills(FighterOf(*p, b)), 0) << p->name;
    }
    EXPECT_FLOAT_EQ(FighterOf(b, a)->data->CurrentHealth, health);
    EXPECT_TRUE(a.W().GetLog().HasPart("who does not run id-Anna; refused"));
    EXPECT_TRUE(b.W().GetLog().HasPart("who is not the master; refused"));

    // The owner itself: a record under another identity, and payloads of the wrong record type.
    {
        auto use = a.Use();
        CharacterControllerInMatch* anna = FighterOf(a, a);
        CharacterControllerInMatch::FullData other{*anna->data, anna->status, anna->action};
        other.Data.ID = "id-Bo";
        anna->photonView->Rpc("ChangeFullData", Targets::Others, EncodePayload(other));
        anna->photonView->Rpc("ChangeStatus", Targets::Others, EncodePayload(other));
        anna->photonView->Rpc("RPC_SetWeapon", Targets::Others, int(GameContrants::WeaponTypes::Gun),
                              EncodePayload(weapons::SecondWeaponDataController::SecondWeaponData{}));
    }
    Step(5);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_NE(copy, nullptr) << "Bo's copy of Anna took another identity";
    ASSERT_TRUE(copy->weapon.Gun);
    EXPECT_EQ(copy->weapon.Gun->gunData.Damage.Final, kGun01Damage);
    EXPECT_EQ(FighterOf(b, b)->data->Name, "Bo");
}

}  // namespace

TEST_F(OnlineMatch, APeersCopyIsCreatedWhereTheOwnerStands) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    MakeRoom(a);
    if (HasFatalFailure()) return;
    JoinRoom(b);
    if (HasFatalFailure()) return;
    EnterMap(a);
    EnterMap(b);
    // The first frame Bo holds Anna's copy, it stands where Anna's own fighter stands.
    bool seen = false;
    engine::Vec3 first{}, owner{};
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!seen)
                if (CharacterControllerInMatch* copy = FighterOf(b, a)) {
                    seen = true;
                    first = copy->GetTransform().Position();
                    owner = FighterOf(a, a)->GetTransform().Position();
                }
            return seen;
        },
        900))
        << "Bo never saw Anna's fighter";
    EXPECT_NEAR(first.x, owner.x, 1e-3);
    EXPECT_NEAR(first.z, owner.z, 1e-3);
}

TEST_F(OnlineMatch, AKillOfAFighterGoneOnTheKillersClientStillReachesTheOthersFeed) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    Player& c = Join("Cy");
    StartAll();
    if (HasFatalFailure()) return;
    for (Player* p : {&a, &b, &c}) {  // Anna's shot hits Cy on every screen: the kill is hers to claim
        auto use = p->Use();
        FighterOf(*p, c)->GetHit(1, "id-Anna", false);
    }
    {
        // Anna's client has already lost Cy's copy when her fighter is credited with the kill.
        auto use = a.Use();
        CharacterControllerInMatch* gone = FighterOf(a, c);
        ASSERT_NE(gone, nullptr);
        a.W().DestroyImmediate(&gone->GetGameObject());
        Match(a)->GetListPlayer();
        FighterOf(a, a)->KilledEnemy("id-Cy");
    }
    StepSeconds(0.5f);
    EXPECT_EQ(Kills(FighterOf(a, a)), 1);
    EXPECT_EQ(KillLines(b), 1) << "Bo still knows Cy and shows the line";
    EXPECT_EQ(KillLines(c), 1);
}

TEST_F(OnlineMatch, FreeForAllPlayersNeverShareATeam) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    Player& c = Join("Cy");
    StartAll();
    if (HasFatalFailure()) return;
    std::set<int> teams;
    for (Player* owner : {&a, &b, &c}) {
        const int team = FighterOf(*owner, *owner)->data->Team;
        teams.insert(team);
        for (Player* viewer : {&a, &b, &c}) EXPECT_EQ(FighterOf(*viewer, *owner)->data->Team, team) << viewer->name;
    }
    EXPECT_EQ(teams.size(), 3u);
    // The clients draw apart, as devices do: the team rule does not rest on equal draws.
    std::set<int> draws;
    for (Player* p : {&a, &b, &c}) draws.insert(p->W().GetRandom().Range(0, 1 << 30));
    EXPECT_EQ(draws.size(), 3u);
}

TEST_F(OnlineMatch, AnEffectTimeFromAPeerIsCappedAtTheCataloguesTime) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    for (Player* p : {&a, &b}) {
        auto use = p->Use();
        auto* items = economy::ItemDataController::Instance();
        for (const char* id : {"Item_Shield", "Item_Magnet"}) {
            economy::ItemDataController::ItemBaseData row;
            row.ID = id;
            row.Parameters = std::make_shared<std::vector<float>>(std::vector<float>{2});
            items->baseData.listItem.push_back(row);
        }
        items->SetData();
    }
    StartAll();
    if (HasFatalFailure()) return;
    // Anna's client asks for an hour of shield and magnet, for her fighter and its copy at Bo's.
    CallAs(a, a, "GetShield", Targets::All, 3600.0f);
    CallAs(a, a, "UseMagnet", Targets::All, 3600.0f);
    StepSeconds(0.5f);
    CharacterControllerInMatch* copy = FighterOf(b, a);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->status.UsingShield);
    EXPECT_TRUE(copy->status.UsingMagnet);
    StepSeconds(2);
    EXPECT_FALSE(copy->status.UsingShield) << "no longer than the catalogue's 2 s";
    EXPECT_FALSE(copy->status.UsingMagnet);
}
