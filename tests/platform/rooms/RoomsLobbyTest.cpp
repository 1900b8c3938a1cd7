// Connection, lobby, rooms, capacity, passwords, master client and properties.
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// Three properties are set but two are named for the lobby. "Secret" is left out on purpose, so
// tests can check that members see it and the lobby does not.
RoomOptions GameRoom(uint8_t maxPlayers, const std::string& password = "") {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.password = password;
    o.customProperties.Set("RoomName", "1234");
    o.customProperties.Set("MapID", "Map_City");
    o.customProperties.Set("Secret", "not listed");
    o.lobbyProperties = {"RoomName", "MapID"};
    return o;
}

TEST_F(RoomsTest, AnswersArriveOnTheWorldQueueNeverInsideTheCall) {
    AddClients(1);
    ASSERT_TRUE(C(0).Connect("1"));
    // No frame has run since Connect, so the client is still connecting and no event has been
    // raised. One step later it is connected.
    EXPECT_EQ(C(0).State(), ClientState::Connecting);
    EXPECT_FALSE(C(0).IsConnected());
    EXPECT_TRUE(E(0).lines.empty());
    Step();
    EXPECT_TRUE(C(0).IsConnected());
    ASSERT_TRUE(RunUntil([&] { return C(0).InLobby(); }));
    EXPECT_EQ(E(0).lines, (std::vector<std::string>{"ConnectedToMaster", "JoinedLobby", "RoomListUpdate"}));
    EXPECT_FALSE(C(0).UserId().empty());
    EXPECT_FALSE(C(0).Connect("1")) << "a second connect while connected is refused";
}

TEST_F(RoomsTest, CreateListAndJoinAcrossTwoWorlds) {
    AddClients(2);
    ConnectToLobby(0);
    ConnectToLobby(1);
    Create(0, "1234", GameRoom(4));
    EXPECT_TRUE(C(0).IsMasterClient());
    // Actor numbers start at 1 with the creator, while client indexes start at 0.
    EXPECT_EQ(C(0).LocalActorNumber(), 1);
    EXPECT_TRUE(E(0).Has("JoinedRoom"));

    // The lobby of the other world lists the room with only its lobby-listed properties.
    ASSERT_TRUE(RunUntil([&] { return C(1).RoomList().size() == 1; }));
    // A reference into the client's list. It is read in full before Join steps the worlds, since a
    // list update in those frames could replace the entry.
    const RoomInfo& info = C(1).RoomList().front();
    EXPECT_EQ(info.name, "1234");
    EXPECT_EQ(info.properties.ToString(), "{RoomName=1234, MapID=Map_City}");
    EXPECT_EQ(info.playerCount, 1);
    EXPECT_EQ(info.maxPlayers, 4);
    EXPECT_FALSE(info.hasPassword);

    Join(1, "1234");
    EXPECT_EQ(C(1).LocalActorNumber(), 2);
    EXPECT_FALSE(C(1).IsMasterClient());
    EXPECT_EQ(C(1).CurrentRoom()->properties.Text("Secret"), "not listed") << "members see every property";
    // The joiner is in the room before the creator has necessarily heard of it, so the test waits
    // for the event before counting the other players.
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("PlayerEntered 2"); }));
    EXPECT_EQ(C(0).OtherPlayers().size(), 1u);
    EXPECT_EQ(C(0).OtherPlayers()[0]->actorNumber, 2);
    EXPECT_EQ(C(1).CurrentRoom()->ToString(),
              "Room: '1234' visible 2/4 players, master 1, customProps: {RoomName=1234, MapID=Map_City, Secret=not listed}");
}

TEST_F(RoomsTest, PasswordIsCheckedByTheServiceAndNeverListed) {
    AddClients(3);
    for (size_t i = 0; i < 3; ++i) ConnectToLobby(i);
    Create(0, "1234", GameRoom(2, "s3cret"));
    ASSERT_TRUE(RunUntil([&] { return C(2).RoomList().size() == 1; }));
    const RoomInfo& info = C(2).RoomList().front();
    EXPECT_TRUE(info.hasPassword);
    EXPECT_EQ(info.ToString().find("s3cret"), std::string::npos);

    // The cases run in order and build on each other: the third one fills the two places, and
    // without it the fourth would not find the room full.
    struct Case {
        size_t client;
        std::string room, password, expected;
    };
    const Case cases[] = {
        {1, "1234", "wrong", "JoinFailed WrongPassword"},
        {1, " 1234", "s3cret", "JoinFailed RoomNotFound"},  // names are exact
        {1, "1234", "s3cret", "JoinedRoom"},                // the room is now full (2 of 2)
        {2, "1234", "s3cret", "JoinFailed RoomFull"},
        {2, "1234", "", "JoinFailed WrongPassword"},        // a wrong password, full or not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + " for " + c.room + "/" + c.password);
        // Clearing first makes sure that the line found below belongs to this case and not to an
        // earlier one of the same client.
        E(c.client).lines.clear();
        engine::World::Scope scope(W(c.client));
        ASSERT_TRUE(C(c.client).JoinRoom(c.room, c.password));
        // Room list updates can arrive while the answer is under way, so the wait ends only once
        // the latest line is something else. The answer itself is then looked up with Has, because
        // other lines may stand around it.
        ASSERT_TRUE(RunUntil([&] { return !E(c.client).lines.empty() && E(c.client).lines.back() != "RoomListUpdate"; }));
        EXPECT_TRUE(E(c.client).Has(c.expected));
    }
    EXPECT_TRUE(C(1).InRoom());
    EXPECT_TRUE(C(2).InLobby()) << "a refused join goes back to the lobby";
    EXPECT_EQ(C(1).CurrentRoom()->ToString().find("s3cret"), std::string::npos);
    // The password is not hidden among the properties of the room either, where a member could
    // read it.
    EXPECT_FALSE(C(1).CurrentRoom()->properties.Has("Password"));
}

TEST_F(RoomsTest, CreateFailsForATakenOrEmptyName) {
    AddClients(2);
    ConnectToLobby(0);
    ConnectToLobby(1);
    Create(0, "1234");
    engine::World::Scope scope(W(1));
    // The call returns true because the request could be sent; that the name is taken is known to
    // the service and comes back as an event.
    ASSERT_TRUE(C(1).CreateRoom("1234", {}));
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("CreateFailed RoomAlreadyExists"); }));
    // The refusal above leaves the client in the lobby, so it can ask again straight away. An
    // empty name is also sent and refused by an event, not by the return value.
    ASSERT_TRUE(C(1).CreateRoom("", {}));
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("CreateFailed InvalidName"); }));
    EXPECT_TRUE(C(1).InLobby());
}

TEST_F(RoomsTest, MasterLeavesAndTheNextPlayerBecomesMaster) {
    AddClients(3);
    AllInRoom();
    ASSERT_TRUE(C(0).IsMasterClient());
    {
        engine::World::Scope scope(W(0));
        ASSERT_TRUE(C(0).LeaveRoom(false));
    }
    // Waits for both remaining clients, which have to agree on the same new master, actor 2.
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("MasterSwitched 2") && E(2).Has("MasterSwitched 2"); }));
    EXPECT_TRUE(E(1).Has("PlayerLeft 1"));
    EXPECT_TRUE(E(2).Has("PlayerLeft 1"));
    EXPECT_TRUE(C(1).IsMasterClient());
    EXPECT_FALSE(C(2).IsMasterClient());
    EXPECT_TRUE(E(0).Has("LeftRoom"));
    ASSERT_TRUE(RunUntil([&] { return C(0).InLobby(); })) << "back in the lobby after leaving";

    // Only the master hands its role on, and only to an active player.
    {
        engine::World::Scope scope(W(2));
        // Client 2 is actor 3 and names itself. It is not the master, so the call is refused at
        // once by its return value, with no event to wait for.
        EXPECT_FALSE(C(2).SetMasterClient(3));
    }
    {
        engine::World::Scope scope(W(1));
        ASSERT_TRUE(C(1).SetMasterClient(3));
    }
    ASSERT_TRUE(RunUntil([&] { return C(2).IsMasterClient() && E(1).Has("MasterSwitched 3"); }));
    EXPECT_FALSE(C(1).IsMasterClient());

    // The room goes with its last player.
    for (size_t i : {1u, 2u}) {
        // A room is kept as long as someone is in it, so both remaining clients have to leave
        // before its name can disappear from the service and from the lobby list.
        engine::World::Scope scope(W(i));
        ASSERT_TRUE(C(i).LeaveRoom(false));
    }
    ASSERT_TRUE(RunUntil([&] { return service->RoomNames("1").empty(); }));
    ASSERT_TRUE(RunUntil([&] { return C(0).RoomList().empty(); }));
}

TEST_F(RoomsTest, RoomAndPlayerPropertiesReachTheOthersAndTheLobby) {
    AddClients(3);
    for (size_t i = 0; i < 3; ++i) ConnectToLobby(i);
    Create(0, "1234", GameRoom(4));
    Join(1, "1234");
    {
        engine::World::Scope scope(W(0));
        Properties changes;
        changes.Set("MapID", "Map_Desert");
        changes.Set("Secret", "changed");
        ASSERT_TRUE(C(0).SetRoomProperties(changes));
        // No step has run yet: the change is applied to the setter's own copy first and travels to
        // the others afterwards.
        EXPECT_EQ(C(0).CurrentRoom()->properties.Text("MapID"), "Map_Desert") << "the setter sees it at once";
    }
    {
        engine::World::Scope scope(W(1));
        ASSERT_TRUE(C(1).SetLocalPlayerProperties({{"PlayerID", Value(std::string("P-2"))}, {"Status", Value(std::string("Playing"))}}));
    }
    // Waits for both directions at once, the room change reaching client 1 and the player change
    // reaching client 0. The pointer is tested before use because FindPlayer can return null.
    ASSERT_TRUE(RunUntil([&] {
        const Player* p = C(0).FindPlayer(2);
        return C(1).CurrentRoom()->properties.Text("Secret") == "changed" && p && p->properties.Text("Status") == "Playing";
    }));
    EXPECT_EQ(C(1).CurrentRoom()->properties.Text("MapID"), "Map_Desert");
    ASSERT_TRUE(RunUntil([&] { return !C(2).RoomList().empty() && C(2).RoomList()[0].properties.Text("MapID") == "Map_Desert"; }));
    EXPECT_EQ(C(2).RoomList()[0].playerCount, 2);
    // Changing a property that is not listed does not make it listed.
    EXPECT_FALSE(C(2).RoomList()[0].properties.Has("Secret"));

    // A player's properties go with it into the next room.
    {
        engine::World::Scope scope(W(2));
        // Set in the lobby, before there is a room to carry it. The properties have to be kept by
        // the client and handed over on joining for client 0 to see them.
        ASSERT_TRUE(C(2).SetLocalPlayerProperties({{"PlayerID", Value(std::string("P-3"))}}));
    }
    Join(2, "1234");
    ASSERT_TRUE(RunUntil([&] { return C(0).FindPlayer(3) != nullptr; }));
    EXPECT_EQ(C(0).FindPlayer(3)->properties.Text("PlayerID"), "P-3");
}

TEST_F(RoomsTest, InactiveMemberKeepsItsPlaceForItsTimeThenGoes) {
    AddClients(2);
    RoomOptions options = GameRoom(2);
    // Lets a member that left as inactive keep its place for 2 seconds of service time. The room
    // has two places, so the kept one matters for who can get in.
    options.playerTtl = 2;
    AllInRoom("1234", options);
    {
        engine::World::Scope scope(W(1));
        ASSERT_NE(C(1).Instantiate("Pawn", {1, 0, 0}, engine::math::Identity()), nullptr);
        Step(3);
        // The argument true asks to leave as inactive; the other tests pass false to leave for
        // good.
        ASSERT_TRUE(C(1).LeaveRoom(true));
    }
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("PlayerLeft 2 inactive"); }));
    EXPECT_TRUE(C(0).FindPlayer(2)->isInactive);
    EXPECT_NE(PawnOf(0, 2), nullptr) << "the objects of an inactive member stay";

    // It takes its place back: same actor number, its objects are its own again.
    Join(1, "1234");
    EXPECT_EQ(C(1).LocalActorNumber(), 2);
    ASSERT_TRUE(RunUntil([&] { return PawnOf(1, 2) != nullptr; }));
    EXPECT_TRUE(PawnOf(1, 2)->GetComponent<NetworkView>()->IsMine());
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("PlayerEntered 2"); }));

    // Leaving inactive again and staying away: after the time to live the place and objects go.
    {
        engine::World::Scope scope(W(1));
        ASSERT_TRUE(C(1).LeaveRoom(true));
    }
    ASSERT_TRUE(RunUntil([&] { return E(0).Count("PlayerLeft 2 inactive") == 2; }));
    // The division turns 2.5 seconds into a number of frames, enough to pass the 2 seconds the
    // place is kept for.
    Step(int(2.5f / vtest::kFrame));
    {
        // The service notices expiry at its next request.
        engine::World::Scope scope(W(0));
        C(0).SetLocalPlayerProperties({{"Status", Value(std::string("Playing"))}});
    }
    ASSERT_TRUE(RunUntil([&] { return C(0).FindPlayer(2) == nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return PawnOf(0, 2) == nullptr; }));
    // The two inactive departures are different lines and do not count here. Expiry removes the
    // player and its pawn without another event of this kind.
    EXPECT_EQ(E(0).Count("PlayerLeft 2"), 0) << "no second report of the same departure";
    engine::World::Scope scope(W(1));
    E(1).lines.clear();
    ASSERT_TRUE(C(1).JoinRoom("1234"));
    ASSERT_TRUE(RunUntil([&] { return C(1).InRoom(); }));
    // With room for two, this join succeeds only because the expired place was released. Numbers
    // are not reused, so the newcomer gets 3 and not 2.
    EXPECT_EQ(C(1).LocalActorNumber(), 3) << "the old place is gone: a new actor number";
}

TEST_F(RoomsTest, ConnectionFailuresAndDisconnectsCarryTheirCause) {
    AddClients(2);
    // No service at all.
    RoomsClient::Of(W(1)).UseService(nullptr);
    {
        engine::World::Scope scope(W(1));
        // Connect accepts the request even with no service set; the failure comes later as an
        // event, so callers handle it in the same place as a refusal by the service.
        ASSERT_TRUE(C(1).Connect("1"));
        EXPECT_TRUE(E(1).lines.empty());
    }
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("ConnectFailed ServiceUnavailable"); }));
    EXPECT_EQ(C(1).State(), ClientState::Disconnected);

    // A service that refuses connections, then drops the connected ones.
    RoomsClient::Of(W(1)).UseService(service);
    ConnectToLobby(0);
    Create(0, "1234");
    service->SetAvailable(false);
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("Disconnected DisconnectByServer"); }));
    EXPECT_TRUE(E(0).Has("LeftRoom"));
    EXPECT_FALSE(C(0).IsConnected());
    EXPECT_FALSE(C(0).InRoom());
    {
        engine::World::Scope scope(W(1));
        ASSERT_TRUE(C(1).Connect("1"));
    }
    // The count has to reach 2 because the attempt without a service has already left one such
    // line.
    ASSERT_TRUE(RunUntil([&] { return E(1).Count("ConnectFailed ServiceUnavailable") == 2; }));

    // Back up: reconnect with the last version, then a disconnect asked by the client.
    service->SetAvailable(true);
    {
        engine::World::Scope scope(W(0));
        // No version is passed: the client remembers the "1" of its first connect, as the check of
        // GameVersion shows.
        ASSERT_TRUE(C(0).Reconnect());
    }
    ASSERT_TRUE(RunUntil([&] { return C(0).InLobby(); }));
    EXPECT_EQ(C(0).GameVersion(), "1");
    Create(0, "5678");
    E(0).lines.clear();
    {
        engine::World::Scope scope(W(0));
        C(0).Disconnect();
        // The state changes within the call, but the events wait for a later frame, as they do for
        // answers from the service.
        EXPECT_EQ(C(0).State(), ClientState::Disconnected);
        EXPECT_TRUE(E(0).lines.empty());
    }
    ASSERT_TRUE(RunUntil([&] { return E(0).Has("Disconnected DisconnectByClient"); }));
    // The client is told that it left the room before it is told that it is disconnected, so room
    // cleanup can come first.
    EXPECT_EQ(E(0).lines, (std::vector<std::string>{"LeftRoom", "Disconnected DisconnectByClient"}));
    EXPECT_TRUE(service->RoomNames("1").empty());
    // Client 1 has failed each time it tried to connect, so client 0 was the last one the service
    // had.
    EXPECT_EQ(service->ClientCount(), 0);
}

TEST_F(RoomsTest, GameVersionsHaveSeparateLobbies) {
    AddClients(2);
    ConnectToLobby(0);
    Create(0, "1234");
    {
        engine::World::Scope scope(W(1));
        // Connects directly because ConnectToLobby passes version "1". With "2" the client gets a
        // lobby of its own, where even the exact name of the room leads to RoomNotFound.
        ASSERT_TRUE(C(1).Connect("2"));
    }
    ASSERT_TRUE(RunUntil([&] { return C(1).InLobby(); }));
    EXPECT_TRUE(C(1).RoomList().empty());
    engine::World::Scope scope(W(1));
    ASSERT_TRUE(C(1).JoinRoom("1234"));
    ASSERT_TRUE(RunUntil([&] { return E(1).Has("JoinFailed RoomNotFound"); }));
}

TEST_F(RoomsTest, RoomOperationsOutsideTheirStateAreRefusedWithAReason) {
    AddClients(1);
    engine::World::Scope scope(W(0));
    // Nothing has connected yet, so each call is refused on the spot through its return value:
    // false, or null for Instantiate. The log entry gives the state that caused the refusal.
    EXPECT_FALSE(C(0).JoinRoom("1234"));
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Error, "Rooms: JoinRoom refused: the client is Disconnected"));
    EXPECT_FALSE(C(0).LeaveRoom());
    EXPECT_FALSE(C(0).SetRoomProperties({{"Status", Value(std::string("Over"))}}));
    EXPECT_EQ(C(0).Instantiate("Pawn", {}, engine::math::Identity()), nullptr);
    // There is no earlier connection whose version could be used again.
    EXPECT_FALSE(C(0).Reconnect());
    EXPECT_EQ(C(0).RoundTripTime(), 0);
}

}  // namespace
}  // namespace roomstest
