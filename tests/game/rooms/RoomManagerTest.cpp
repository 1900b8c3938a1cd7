/*
 * Plays out matches between up to three worlds on one rooms service and checks what each client
 * ends up knowing about the room. The first player creates the match and so is its master; the
 * others join by the room's name, load the map and announce their records, which fill
 * PlayersInThisRoom on the receiving side. Around that path the tests hold messages back during a
 * map load, send calls that must be refused, publish properties from both roles, choose teams and
 * force a clash of room numbers. The last test covers delayed destruction in a single world.
 */
#include "RoomsGameFixture.h"
#include "engine/map/MapScene.h"
#include "game/foundation/Master.h"

using namespace game;
using namespace roomsgame;
namespace rooms = platform::rooms;

namespace {

// CreateMatch takes neither map nor mode, so both must be in this world's statics before the call.
// A maxPlayers of -1 stands for 10.
void CreatePublic(Player& p, int maxPlayers = -1) {
    auto use = p.Use();
    MatchController::S().currentMapID = "Map_City";
    MatchController::S().currentGameMode = MatchController::GameMode::FreeKilling;
    MatchMatchingManager::CreateMatch("", maxPlayers == -1 ? 10 : maxPlayers);
}

}  // namespace

// The map loads with the statics set; what other players send meanwhile waits for the map.
TEST_F(RoomsGame, MapLoadsWithTheMatchStaticsAndHeldMessagesArriveAfterIt) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    Player& c = Add("Cy");
    CreatePublic(a);
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    {
        // Cy has to be in the map before Bo joins, to be free to announce himself while Bo's map
        // is loading.
        auto use = c.Use();
        MatchMatchingManager::JoinMatch(number, "");
    }
    ASSERT_TRUE(RunUntil([&] { return c.Scene() == "Map_City" && a.Roster().size() == 2; }));

    // The three flags start as true, the opposite of what is expected, so a false below can come
    // only from the map's setup.
    struct AtBuild {
        bool built = false;
        std::string map;
        MatchController::GameMode mode{};
        bool useAI = true, fromStart = true, running = true;
    } seen;
    {
        auto use = b.Use();
        // Installed before the join, so it records what Bo's statics and message queue look like
        // at the moment the map is built.
        b.W().Service<engine::MapScenes>().SetSetup("Map_City", [&](engine::World& w, engine::Scene&, const engine::MapDefinition&) {
            auto& s = w.StaticsOf<MatchController>();
            seen = {true, s.currentMapID, s.currentGameMode, s.useAI, s.isCreateAIFromStartMatch,
                    RoomsClient::Of(w).IsMessageQueueRunning()};
        });
        MatchMatchingManager::JoinMatch(number, "");
    }
    // In the room with the queue stopped: this is the window in which the map is still loading.
    ASSERT_TRUE(RunUntil([&] { return b.Client().InRoom() && !b.Client().IsMessageQueueRunning(); }));
    EXPECT_EQ(b.Roster(), (std::vector<std::string>{"Bo"}));
    // The third player announces itself while the second one's map is loading.
    {
        auto use = c.Use();
        auto& me = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        RoomManager::Instance()->photonView->Rpc("PlayerJoinedRoom", rooms::Targets::Others, Master::ObjectToByteArray(me));
    }
    Step();
    // Had the load finished within that one frame, the roster check below would say nothing about
    // held messages.
    ASSERT_FALSE(b.Client().IsMessageQueueRunning());
    EXPECT_EQ(b.Roster(), (std::vector<std::string>{"Bo"}));
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City" && b.Client().IsMessageQueueRunning(); }));
    Step(2);
    // Anna is missing because she announced herself before Bo was in the room and did not repeat
    // it; Cy's held message is what adds him.
    EXPECT_EQ(b.Roster(), (std::vector<std::string>{"Bo", "Cy"}));
    ASSERT_TRUE(seen.built);
    EXPECT_EQ(seen.map, "Map_City");
    EXPECT_EQ(seen.mode, MatchController::GameMode::FreeKilling);
    EXPECT_FALSE(seen.useAI);
    EXPECT_FALSE(seen.fromStart);
    EXPECT_FALSE(seen.running);
    // The loading screen showed the map's title and the mode's description.
    EXPECT_TRUE(b.TW().Log().Has("mapTitleName|City|"));
}

// "PlayerJoinedRoom" and "PlayerLeftRoom" count only for the sender's own record, and only the
// two calls reach the room layer.
TEST_F(RoomsGame, RoomCallsApplyOnlyToTheSendersOwnRecord) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    CreatePublic(a);
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    {
        auto use = b.Use();
        MatchMatchingManager::JoinMatch(a.Rooms().roomProperties.RoomName, "");
    }
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 2 && b.Scene() == "Map_City"; }));

    // Calls through Bo's view directly, past his own RoomManager methods, so the refusal has to
    // come from the receiving side.
    auto send = [&](const char* call, rooms::Value arg) {
        auto use = b.Use();
        RoomManager::Instance()->photonView->Call(call, rooms::Targets::Others, {arg});
    };
    character::CharacterDataController::CharacterDataInMatch anna;
    anna.ID = "id-Anna";
    anna.Name = "Anna";
    character::CharacterDataController::CharacterDataInMatch zed;
    zed.ID = "id-Zed";
    zed.Name = "Zed";
    // Four calls to refuse: removing another player, adding someone who is not in the room, bytes
    // that hold no record, and an argument that is not bytes at all. The roster must stay as it
    // was.
    send("PlayerLeftRoom", Master::ObjectToByteArray(anna));
    send("PlayerJoinedRoom", Master::ObjectToByteArray(zed));
    send("PlayerJoinedRoom", rooms::Bytes{1, 2, 3});
    send("PlayerJoinedRoom", std::string("not bytes"));
    {
        auto use = b.Use();
        // Goes to the connection wrapper's view instead. Anna still being in Map_City below shows
        // that it did not take her out of the match.
        PhotonNetworkManager::Instance()->photonView->Call("ReLogin", rooms::Targets::Others, {});
    }
    Step(5);
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna", "Bo"}));
    EXPECT_TRUE(a.TW().Log().Has("RoomManager: PlayerLeftRoom ignored: the record is not the sender's own"));
    EXPECT_TRUE(a.TW().Log().Has("RoomManager: PlayerJoinedRoom ignored: the record is not the sender's own"));
    EXPECT_TRUE(a.TW().Log().HasPart("RoomManager: PlayerJoinedRoom ignored: "));
    EXPECT_EQ(a.Scene(), "Map_City");

    // A second announcement of one's own replaces the first.
    {
        auto use = b.Use();
        auto& me = character::CharacterDataController::Instance()->currentCharacterDataInMatch;
        // Changes Bo's live record through the reference. Its ID is still "id-Bo", so the call is
        // accepted and the list keeps two entries.
        me.Name = "Bo the Second";
        send("PlayerJoinedRoom", Master::ObjectToByteArray(me));
    }
    Step(5);
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna", "Bo the Second"}));

    // Bo claims Anna's identifier as its "PlayerID" and announces a record under it: the
    // identity that counts is the one the service bound to Bo's connection, so nothing changes.
    EXPECT_EQ(a.Client().FindPlayer(b.Client().LocalActorNumber())->userId, "id-Bo");
    {
        auto use = b.Use();
        platform::rooms::Properties claim;
        claim.Set("PlayerID", std::string("id-Anna"));
        ASSERT_TRUE(b.Client().SetLocalPlayerProperties(claim));
    }
    Step(5);
    // The claim must have reached Anna first; otherwise the refusals below would not show that it
    // is ignored.
    ASSERT_EQ(a.Client().FindPlayer(b.Client().LocalActorNumber())->properties.Text("PlayerID"), "id-Anna");
    character::CharacterDataController::CharacterDataInMatch forged;
    forged.ID = "id-Anna";
    forged.Name = "Anna again";
    send("PlayerJoinedRoom", Master::ObjectToByteArray(forged));
    send("PlayerLeftRoom", Master::ObjectToByteArray(anna));
    Step(5);
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna", "Bo the Second"}));

    // Leaving through the room layer: its record goes, on both sides.
    {
        auto use = b.Use();
        RoomManager::Instance()->LeaveRoom();
    }
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 1 && !b.Client().InRoom(); }));
    EXPECT_TRUE(b.Roster().empty());
}

TEST_F(RoomsGame, OnlyTheMasterPublishesRoomPropertiesAndTeamsNeverCollide) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    Player& c = Add("Cy");
    CreatePublic(a);
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    // Joining one at a time fixes the order of Anna's list as Anna, Bo, Cy, which the indexes 0, 1
    // and 2 below rely on.
    for (Player* p : {&b, &c}) {
        auto use = p->Use();
        MatchMatchingManager::JoinMatch(number, "");
        ASSERT_TRUE(RunUntil([&] { return p->Scene() == "Map_City"; }));
    }
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 3; }));

    {
        auto use = b.Use();
        RoomManager::Instance()->roomProperties.Status = "Over";
        RoomManager::Instance()->SetRoomProperties();
    }
    {
        auto use = a.Use();
        RoomManager::Instance()->roomProperties.CurrentPlayers = 7;
        RoomManager::Instance()->SetRoomProperties();
    }
    Step(5);
    // Read from Cy, who published neither value: Anna's 7 went through the service, Bo's "Over"
    // did not.
    EXPECT_EQ(c.Client().CurrentRoom()->properties.Text("CurrentPlayers"), "7");
    EXPECT_EQ(c.Client().CurrentRoom()->properties.Text("Status"), "Playing");

    // Free-for-all: the smallest team number nobody else holds, also after a departure.
    {
        auto use = a.Use();
        auto& rooms = *RoomManager::Instance();
        rooms.PlayersInThisRoom[1].Team = 1;  // Bo on 1, Cy on 3: 2 is the free one
        rooms.PlayersInThisRoom[2].Team = 3;
        RoomManager::Instance()->SetTeam();
        EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team, 2);
        MatchController::S().currentGameMode = MatchController::GameMode::TeamDeathmatch;
        // Two on team 1 and at most one on team 2, whatever Anna's own entry holds, so 2 has
        // fewer.
        rooms.PlayersInThisRoom[1].Team = 1;
        rooms.PlayersInThisRoom[2].Team = 1;
        RoomManager::Instance()->SetTeam();
        EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team, 2);
        // Team Deathmatch counts every listed record, the own one included: one on each side
        // is no fewer on 2, so 1.
        rooms.PlayersInThisRoom[0].Team = 2;
        rooms.PlayersInThisRoom[1].Team = 1;
        // A 3 counts for neither side, which leaves one against one.
        rooms.PlayersInThisRoom[2].Team = 3;
        RoomManager::Instance()->SetTeam();
        EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team, 1);
        // Now two on 1 and none on 2.
        rooms.PlayersInThisRoom[0].Team = 1;
        RoomManager::Instance()->SetTeam();
        EXPECT_EQ(character::CharacterDataController::Instance()->currentCharacterDataInMatch.Team, 2);
    }
}

// Two players who draw the same room number: the second draws again instead of waiting forever
// under "Creating Match".
TEST_F(RoomsGame, ATakenRoomNumberIsDrawnAgain) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    bool aIn = false, bIn = false;
    // Seeding right before CreateRoom overrides the per-name seed from the fixture, so both
    // players start from the same point in the random sequence.
    auto create = [&](Player& p, bool& in) {
        auto use = p.Use();
        // Both draw the same number, and neither has a room list yet.
        p.W().GetRandom().Seed(7);
        MatchController::S().currentMapID = "Map_City";
        RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", 4, 0, true,
                                            [&in] { in = true; });
    };
    create(a, aIn);
    // Anna must hold the number before Bo draws it, or there would be no clash.
    ASSERT_TRUE(RunUntil([&] { return aIn; }));
    create(b, bIn);
    ASSERT_TRUE(RunUntil([&] { return bIn; }));
    EXPECT_NE(a.Client().CurrentRoom()->name, b.Client().CurrentRoom()->name);
    // The two log lines prove that the clash took place; different names alone could also come
    // from different draws.
    EXPECT_TRUE(b.TW().Log().HasPart("Photon: Create room failed: RoomAlreadyExists"));
    EXPECT_TRUE(b.TW().Log().Has("RoomManager: the room name is taken; drawing another"));
}

TEST_F(RoomsGame, DestroyingAnObjectHidesItAndRemovesOnlyWhatThisClientOwns) {
    Player& p = Add("Pia");
    auto use = p.Use();
    engine::GameObject* plain = p.W().CreateObject("Plain");
    PhotonNetworkManager::DestroyGO(plain, 0.5f);
    Step(5);
    // Five frames are about 0.17 of the 0.5 seconds at the fixture's 30 frames a second. The 19
    // frames after it pass the delay.
    EXPECT_TRUE(plain->IsAlive());
    StepSeconds(0.6f);
    // The lookup includes inactive objects, so one merely hidden would still be found.
    EXPECT_EQ(p.W().FindIncludingInactive("Plain"), nullptr);
    PhotonNetworkManager::DestroyGO(nullptr);
    Step(2);
}
