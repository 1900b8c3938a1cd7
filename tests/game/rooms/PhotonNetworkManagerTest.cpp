/*
 * Runs one or two players on a shared rooms service and checks which callback of a request runs,
 * when and how often. Requests are made inside a player's Use() scope, because Instance() gives
 * the manager of the world in use, and later answers are awaited by stepping frames. Callbacks
 * write into one ordered list, so comparing it whole shows a missing, repeated or misplaced
 * answer. The last tests cover view numbers across a scene load and the hooks by which the login
 * leaves a room.
 */
#include "engine/Engine.h"
#include "RoomsGameFixture.h"
#include "game/backend/UILoginController.h"

using namespace game;
using namespace roomsgame;
namespace rooms = platform::rooms;

namespace {

// The callbacks from Mark hold a pointer to this object, so it must stay in place and outlive any
// request that can still answer.
struct Calls {
    std::vector<std::string> lines;
    std::function<void()> Mark(const std::string& what) {
        return [this, what] { lines.push_back(what); };
    }
};

}  // namespace

TEST_F(RoomsGame, ConnectAnswersOnceAndAtOnceWhenAlreadyConnected) {
    Player& p = Add("Pia");
    auto use = p.Use();
    auto* net = PhotonNetworkManager::Instance();
    Calls c;
    net->Connect(c.Mark("first done"), c.Mark("first failed"));
    // A second request before the answer takes the slot; the first caller hears of it.
    net->Connect(c.Mark("second done"), c.Mark("second failed"));
    // No frame has run yet, so the displaced request failed inside the second Connect call.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"first failed"}));
    ASSERT_TRUE(RunUntil([&] { return p.Client().InLobby(); }));
    Step(3);
    // Both "connected" and "in the lobby" arrived; the request completes once.
    EXPECT_EQ(c.lines, (std::vector<std::string>{"first failed", "second done"}));
    EXPECT_TRUE(p.TW().Log().Has("Photon: Connected To Master Server"));
    EXPECT_TRUE(p.TW().Log().Has("Photon: Connected To Lobby"));
    EXPECT_EQ(p.Client().GameVersion(), "1");

    // Already in the lobby, so the answer comes inside the call. The empty failure slot below
    // shows that "never" was not kept for a later disconnect.
    net->Connect(c.Mark("while connected"), c.Mark("never"));
    EXPECT_EQ(c.lines.back(), "while connected");
    EXPECT_FALSE(net->onConnectToMasterFailed);

    // Offline mode counts as connected.
    p.Client().Disconnect();
    Step(2);
    p.Client().SetOfflineMode(true);
    net->Connect(c.Mark("offline"));
    EXPECT_EQ(c.lines.back(), "offline");
}

// A failed connection alerts with a fresh login as its only way on, unless the caller has its
// own way on.
TEST_F(RoomsGame, ConnectFailureRunsTheFailureOnceAndOffersAFreshLogin) {
    Player& p = Add("Pia");
    service->SetAvailable(false);
    auto use = p.Use();
    bool relogin = false;
    Master::S().setReconnectFlag = [&](bool on) { relogin = on; };
    auto* net = PhotonNetworkManager::Instance();
    Calls c;
    // With both trailing flags false the failure goes to the callback alone. The lookup below
    // includes inactive objects, so a hidden dialog would be found too.
    net->Connect(c.Mark("done"), c.Mark("failed"), false, false);
    Step(5);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"failed"}));
    EXPECT_EQ(p.TW()->FindIncludingInactive("ConfirmAlertDialog"), nullptr);

    // JoinRoom has to connect first. That connection fails, so the join's own failure callback
    // runs, and this time the alert appears.
    net->JoinRoom("1234", c.Mark("joined"), c.Mark("join failed"));
    Step(20);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"failed", "join failed"}));
    EXPECT_EQ(p.Dialogs(), (std::vector<std::string>{"ConfirmAlertDialog"}));
    EXPECT_EQ(p.Read("ConfirmAlertDialog/Main/Title"), "CONNECTION FAILED");
    EXPECT_EQ(p.Read("ConfirmAlertDialog/Main/Content"), "Could not reach the game server. Check your internet connection and try again.");
    EXPECT_FALSE(p.UI().Find("ConfirmAlertDialog/Main/NoButton")->ActiveSelf());
    EXPECT_TRUE(p.TW().Log().Has("Failed to connect to Photon: ServiceUnavailable"));
    // A later connection does not run the old join.
    service->SetAvailable(true);
    // Two lines in the list and no room entered show that the failed join was dropped, not kept
    // waiting for a connection.
    net->Connect();
    ASSERT_TRUE(RunUntil([&] { return p.Client().InLobby(); }));
    EXPECT_EQ(c.lines.size(), 2u);
    EXPECT_FALSE(p.Client().InRoom());
}

TEST_F(RoomsGame, DisconnectCallbackIsOneShotAndAnswersWhenAlreadyDisconnected) {
    Player& p = Add("Pia");
    auto use = p.Use();
    auto* net = PhotonNetworkManager::Instance();
    Calls c;
    net->Disconnect(c.Mark("not connected"));
    EXPECT_TRUE(c.lines.empty());  // never during the call
    Step(2);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"not connected"}));

    net->Connect();
    ASSERT_TRUE(RunUntil([&] { return p.Client().InLobby(); }));
    net->Disconnect(c.Mark("disconnected"));
    Step(2);
    net->Connect();
    ASSERT_TRUE(RunUntil([&] { return p.Client().InLobby(); }));
    // Goes straight to the client, past the wrapper. A callback still held from the earlier
    // Disconnect would add a second "disconnected" here.
    p.Client().Disconnect();
    Step(2);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"not connected", "disconnected"}));
}

// Joining or creating while disconnected connects first; the room's completion runs once.
TEST_F(RoomsGame, RoomRequestsConnectFirstAndLeaveAnswersEvenOutsideARoom) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    Calls c;
    {
        auto use = a.Use();
        rooms::RoomOptions o;
        o.maxPlayers = 4;
        PhotonNetworkManager::Instance()->CreateRoom("5555", o, c.Mark("a in"), c.Mark("a failed"));
    }
    ASSERT_TRUE(RunUntil([&] { return a.Client().InRoom(); }));
    {
        auto use = b.Use();
        PhotonNetworkManager::Instance()->JoinRoom("5555", c.Mark("b in"), c.Mark("b failed"));
    }
    ASSERT_TRUE(RunUntil([&] { return b.Client().InRoom(); }));
    EXPECT_EQ(c.lines, (std::vector<std::string>{"a in", "b in"}));
    EXPECT_TRUE(b.TW().Log().HasPart("Photon: Joined Room <Room: '5555'"));
    {
        auto use = b.Use();
        PhotonNetworkManager::Instance()->LeaveRoom(c.Mark("b left"));
    }
    ASSERT_TRUE(RunUntil([&] { return c.lines.size() == 3; }));
    EXPECT_TRUE(b.TW().Log().Has("OnLeftRoom:Action"));
    {
        auto use = b.Use();
        // Bo is in no room now, yet the caller still gets its answer within two frames.
        PhotonNetworkManager::Instance()->LeaveRoom(c.Mark("b left again"));
    }
    Step(2);
    EXPECT_EQ(c.lines.back(), "b left again");
    {
        auto use = b.Use();
        // Nobody created 7777, so the join fails. The callback carries no reason; lastRoomError
        // holds it.
        PhotonNetworkManager::Instance()->JoinRoom("7777", c.Mark("b in 7777"), c.Mark("b 7777 failed"));
    }
    ASSERT_TRUE(RunUntil([&] { return c.lines.back() == "b 7777 failed"; }));
    auto use = b.Use();
    EXPECT_EQ(PhotonNetworkManager::Instance()->lastRoomError, rooms::ErrorCode::RoomNotFound);
}

TEST_F(RoomsGame, TheWrapperAndTheRoomLayerCarryTheirViewNumbers) {
    Player& p = Add("Pia");
    auto use = p.Use();
    EXPECT_EQ(PhotonNetworkManager::Instance()->photonView->ViewId(), 47);
    EXPECT_EQ(RoomManager::Instance()->photonView->ViewId(), 46);
    // Comparing each looked-up view with the manager's own, after the load, also catches another
    // object having taken over the number.
    p.W().Scenes().Load("Map_City");
    Step(2);
    // Both survive scene loads.
    EXPECT_EQ(p.Client().FindView(47), PhotonNetworkManager::Instance()->photonView.Get());
    EXPECT_EQ(p.Client().FindView(46), RoomManager::Instance()->photonView.Get());
}

// A fresh login after a lost connection finds the room that connection left behind and leaves it.
TEST_F(RoomsGame, TheLoginLeavesARoomLeftOverFromALostConnection) {
    Player& p = Add("Pia");
    auto use = p.Use();
    auto& login = UILoginController::S();
    // Both hooks are set once the player is built. ASSERT stops the test here because they are
    // called below.
    ASSERT_TRUE(login.inRoom);
    ASSERT_TRUE(login.leaveRoom);
    EXPECT_FALSE(login.inRoom());
    MatchMatchingManager::Instance()->QuickMatch(false, true);
    ASSERT_TRUE(RunUntil([&] { return p.Client().InRoom(); }));
    EXPECT_TRUE(login.inRoom());
    login.leaveRoom();
    ASSERT_TRUE(RunUntil([&] { return !p.Client().InRoom(); }));
    EXPECT_TRUE(p.TW().Log().Has("LeaveRoom"));
}
