// Offline mode: the same calls, a local room, no service.
#include "RoomsFixture.h"

namespace roomstest {
namespace {

// State such as IsConnected and InRoom changes inside the call, while the listener's lines arrive
// only on a later Step. The checks therefore read state first, then step and compare the lines.
TEST_F(RoomsTest, OfflineModeRunsALocalRoom) {
    AddClients(1);
    engine::World::Scope scope(W(0));
    RoomsClient& c = C(0);
    // This object is built by hand before offline mode starts, with a fixed view id and no
    // Instantiate. Its view is therefore nobody's spawn, and its Pawn must outlive both Destroy
    // and Disconnect below.
    engine::GameObject* sceneObject = W(0).CreateObject("RoomManager");
    NetworkView* sceneView = sceneObject->AddComponent<NetworkView>();
    sceneView->SetViewId(46);
    Pawn* sceneReceiver = sceneObject->AddComponent<Pawn>();

    ASSERT_TRUE(c.SetOfflineMode(true));
    EXPECT_TRUE(c.IsConnected());
    EXPECT_TRUE(c.IsMasterClient());
    EXPECT_TRUE(sceneView->IsMine()) << "a scene view belongs to the master";
    EXPECT_TRUE(E(0).lines.empty()) << "the event still comes through the queue";
    Step();
    EXPECT_EQ(E(0).lines, (std::vector<std::string>{"ConnectedToMaster"}));
    // Connect is refused while offline mode holds the client, and accepted again at the end once
    // Disconnect has ended that mode.
    EXPECT_FALSE(c.Connect("1"));

    RoomOptions options;
    options.maxPlayers = 10;
    options.customProperties.Set("RoomName", "2345");
    ASSERT_TRUE(c.CreateRoom("2345", options));
    EXPECT_TRUE(c.InRoom());
    EXPECT_EQ(c.CurrentRoom()->properties.Text("RoomName"), "2345");
    Step();
    EXPECT_EQ(E(0).lines.back(), "JoinedRoom");

    engine::GameObject* go = c.Instantiate("Pawn", {1, 2, 3}, engine::math::Identity(), 0, {Value(Bytes{7})});
    ASSERT_NE(go, nullptr);
    NetworkView* view = go->GetComponent<NetworkView>();
    EXPECT_TRUE(view->IsMine());
    EXPECT_EQ(view->OwnerActor(), 1);
    EXPECT_EQ(go->GetTransform().Position(), engine::Vec3(1, 2, 3));
    Pawn* pawn = go->GetComponent<Pawn>();
    view->Rpc("SetLabel", Targets::All, "now");
    // No Step comes before this check, so a call to All must run inside Rpc itself. The 1 is the
    // sender's actor number, the same as OwnerActor above.
    EXPECT_EQ(pawn->calls, (std::vector<std::string>{"SetLabel now from 1"}));
    view->Rpc("Ping", Targets::Others);
    sceneView->Rpc("Guarded", Targets::All);
    EXPECT_EQ(sceneReceiver->calls, (std::vector<std::string>{"Guarded from 1 owner local"}));
    Step(30);
    EXPECT_EQ(pawn->calls.size(), 1u) << "calls to Others are dropped";
    EXPECT_EQ(service->ClientCount(), 0) << "nothing reached the service";
    EXPECT_TRUE(c.SetRoomProperties({{"Status", Value(std::string("Over"))}}));
    EXPECT_EQ(c.CurrentRoom()->properties.Text("Status"), "Over");

    EXPECT_TRUE(c.Destroy(go));
    Step();
    // Two Pawns existed, the instantiated one and the scene one. Destroy removes the first, so one
    // is left.
    EXPECT_EQ(W(0).FindObjectsOfType<Pawn>().size(), 1u);

    // Disconnecting ends offline mode and its room.
    c.Instantiate("Pawn", {}, engine::math::Identity());
    E(0).lines.clear();
    c.Disconnect();
    EXPECT_FALSE(c.OfflineMode());
    EXPECT_FALSE(c.IsConnected());
    EXPECT_FALSE(c.InRoom());
    Step();
    EXPECT_EQ(E(0).lines, (std::vector<std::string>{"LeftRoom", "Disconnected DisconnectByClient"}));
    // Disconnect removes what Instantiate made in the local room, and the scene Pawn stays.
    EXPECT_EQ(W(0).FindObjectsOfType<Pawn>().size(), 1u) << "the local room's objects went with it";
    EXPECT_TRUE(c.Connect("1")) << "online again";
    ASSERT_TRUE(RunUntil([&] { return c.InLobby(); }));
}

TEST_F(RoomsTest, OfflineModeCannotStartWhileConnected) {
    AddClients(1);
    ConnectToLobby(0);
    engine::World::Scope scope(W(0));
    EXPECT_FALSE(C(0).SetOfflineMode(true));
    EXPECT_TRUE(W(0).GetLog().Has(engine::LogLevel::Error, "Rooms: offline mode can not start while the client is JoinedLobby"));
    // After a disconnect (which takes effect at once) it may.
    C(0).Disconnect();
    EXPECT_TRUE(C(0).SetOfflineMode(true));
    EXPECT_TRUE(C(0).JoinRoom("local"));
    EXPECT_TRUE(C(0).InRoom());
    EXPECT_TRUE(C(0).LeaveRoom());
    EXPECT_FALSE(C(0).InRoom());
    // Leaving the local room does not end offline mode, so the client still counts as connected
    // until SetOfflineMode(false).
    EXPECT_TRUE(C(0).IsConnected());
    EXPECT_TRUE(C(0).SetOfflineMode(false));
    EXPECT_FALSE(C(0).IsConnected());
}

}  // namespace
}  // namespace roomstest
