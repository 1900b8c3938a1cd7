/*
 * Runs several simulated players in one process against a shared room service and checks how rooms
 * are created, listed, joined and left. One player usually hosts a room, another starts a quick
 * match, and the test steps every world until the scene or roster shows the result. Static calls
 * and Instance() act on the player whose Use() guard is alive, so such calls sit in short scopes.
 * When no listed room fits or the service is down, the search ends in an offline room with bots.
 */
#include "RoomsGameFixture.h"
#include "game/foundation/Master.h"

using namespace game;
using namespace roomsgame;

namespace {

// Matches on the RoomName property and returns null when no entry has it. The pointer leads into
// the client's own list, so read it before further steps can refresh that list.
const platform::rooms::RoomInfo* Listed(Player& p, const std::string& number) {
    for (auto& r : p.Client().RoomList())
        if (r.properties.Text("RoomName") == number) return &r;
    return nullptr;
}

}  // namespace

TEST_F(RoomsGame, CreatedPublicRoomIsJoinedByAnotherPlayersQuickMatch) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    CreateThroughForm(a, "");
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    EXPECT_TRUE(a.Client().IsMasterClient());
    EXPECT_TRUE(a.Match().useAI);  // a public room: its creator drives the bots
    EXPECT_FALSE(a.Match().isCreateAIFromStartMatch);
    std::string number = a.Rooms().roomProperties.RoomName;
    EXPECT_EQ(a.Client().CurrentRoom()->name, number);
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna"}));

    {
        auto use = b.Use();
        DialogController::Show("GoToBattleDialog");
    }
    // Gives the dialog time to fill its rows, since the checks below read the choice it stores in
    // the match controller.
    Step(15);
    // The dialog's first rows, the Random entries, are the choice.
    EXPECT_EQ(b.Match().currentMapID, "Random");
    EXPECT_EQ(b.Match().currentGameMode, MatchController::GameMode::Random);
    ASSERT_TRUE(b.Press("GoToBattleDialog/Main/QuickMatchButton"));
    EXPECT_EQ(b.Dialogs(), (std::vector<std::string>{"LoadingAlertDialog"}));
    EXPECT_EQ(b.Read("LoadingAlertDialog/Main/Text"), "Finding Match...");
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City"; }));

    EXPECT_EQ(b.Client().CurrentRoom()->name, number);
    EXPECT_FALSE(b.Client().OfflineMode());
    EXPECT_EQ(b.Match().currentMapID, "Map_City");
    // Random is only a search wish. After the join it must be replaced by the mode of the room
    // found, or the two clients would play by different rules.
    EXPECT_NE(b.Match().currentGameMode, MatchController::GameMode::Random);
    EXPECT_EQ(b.Match().currentGameMode, a.Match().currentGameMode);
    EXPECT_FALSE(b.Match().useAI);  // not the master
    // The two flags vary independently: the creator of a public room has true and false, a joiner
    // false and true, the creator of a private room false twice, and an offline player true twice.
    EXPECT_TRUE(b.Match().isCreateAIFromStartMatch);
    EXPECT_EQ(b.W().StaticsOf<Master>().currentGameMode, Master::GameMode::Classic);
    // Bo reaches the map before Anna's client has necessarily heard of him, so her roster is
    // awaited rather than read at once.
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 2; }));
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna", "Bo"}));
    EXPECT_EQ(b.Roster(), (std::vector<std::string>{"Bo"}));
    EXPECT_EQ(b.Client().LocalPlayer()->properties.Text("PlayerID"), "id-Bo");
    EXPECT_EQ(b.Client().LocalPlayer()->properties.Text("Status"), "Playing");
    // Bo was not connected when he pressed the button, so both messages are expected on the way to
    // a successful join.
    EXPECT_TRUE(b.TW().Log().Has("Photon: Connecting to server...null"));
    EXPECT_TRUE(b.TW().Log().Has("doJoinRoom when Photon not connected!"));
}

// A private room never shows its password: the lobby lists only that it has one.
TEST_F(RoomsGame, CreatedPrivateRoomHasNoBotsAndKeepsItsPasswordOutOfTheLobby) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    CreateThroughForm(a, "secret");
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    EXPECT_FALSE(a.Match().useAI);
    EXPECT_FALSE(a.Match().isCreateAIFromStartMatch);
    EXPECT_EQ(a.Rooms().roomProperties.Password, "secret");
    {
        auto use = b.Use();
        PhotonNetworkManager::Instance()->Connect();
    }
    // Being in the lobby does not yet mean that the list has arrived, so both conditions are
    // awaited.
    ASSERT_TRUE(RunUntil([&] { return b.Client().InLobby() && !b.Client().RoomList().empty(); }));
    const auto* listed = Listed(b, a.Rooms().roomProperties.RoomName);
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->hasPassword);
    EXPECT_FALSE(listed->properties.Has("Password"));
    EXPECT_EQ(listed->properties.Text("Status"), "Playing");
    EXPECT_EQ(listed->properties.Text("MaxPlayers"), "10");
    // This property is text kept beside the room, not a live head count: it reads 0 although Anna
    // is already inside.
    EXPECT_EQ(listed->properties.Text("CurrentPlayers"), "0");
    EXPECT_FALSE(a.Client().CurrentRoom()->properties.Has("Password"));
}

// Nothing fits, or there is no service at all: the quick match plays offline against bots, in a
// local room full from the start; silently when nothing fits, saying so when there is no server.
TEST_F(RoomsGame, QuickMatchWithNoFittingRoomPlaysOfflineAgainstBots) {
    // Round 0 offers no room at all, round 1 only rooms that do not fit, and round 2 switches the
    // service off.
    for (int situation = 0; situation < 3; ++situation) {
        SCOPED_TRACE(situation);
        // The players of the previous round go first, because their clients were using the service
        // that the next line replaces.
        players.clear();
        service = MakeService();
        Player& host = Add("Host");
        Player& b = Add("Bo");
        if (situation == 1) {
            // Only a private room and a full one.
            CreateThroughForm(host, "pw");
            ASSERT_TRUE(RunUntil([&] { return host.Scene() == "Map_City"; }));
            // The reference to Bo is used again after this call, so Add must leave existing
            // players where they are in memory.
            Player& c = Add("Cy");
            auto use = c.Use();
            // The equal fours make the room count as full, 4 of 4, although Cy is the only client
            // in it.
            RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", 4, 4, true);
            ASSERT_TRUE(RunUntil([&] { return c.Client().InRoom(); }));
        }
        if (situation == 2) service->SetAvailable(false);
        {
            auto use = b.Use();
            MatchMatchingManager::Instance()->QuickMatch(true, false);
        }
        // Latched on every pass, because the alert may be gone by the time the map has loaded and
        // the wait ends.
        bool told = false;
        ASSERT_TRUE(RunUntil([&] {
            auto* loading = b.TW()->FindIncludingInactive("LoadingAlertDialog");
            told = told || (loading && loading->ActiveInHierarchy() &&
                            b.Read("LoadingAlertDialog/Main/Text") == "No connection to the server: playing offline against bots");
            return b.Scene() == "Map_City";
        }));
        EXPECT_EQ(told, situation == 2);
        EXPECT_EQ(b.TW().Log().HasPart("playing offline"), situation == 2);
        EXPECT_TRUE(b.Client().OfflineMode());
        EXPECT_TRUE(b.Client().IsMasterClient());
        EXPECT_TRUE(b.Match().useAI);
        EXPECT_TRUE(b.Match().isCreateAIFromStartMatch);
        EXPECT_NE(b.Match().currentMapID, "Random");
        EXPECT_NE(b.Match().currentGameMode, MatchController::GameMode::Random);
        const auto& props = b.Client().CurrentRoom()->properties;
        // The properties claim 10 of 10 while the roster holds Bo alone.
        EXPECT_EQ(props.Text("CurrentPlayers"), "10");
        EXPECT_EQ(props.Text("MaxPlayers"), "10");
        EXPECT_EQ(b.Roster(), (std::vector<std::string>{"Bo"}));
        EXPECT_EQ(b.TW().Log().Has("Failed to connect to Photon: ServiceUnavailable"), situation == 2);
        // No connect-fail alert offering a fresh login over the offline match.
        EXPECT_EQ(b.TW()->FindIncludingInactive("ConfirmAlertDialog"), nullptr);
        // A later disconnection makes no second room.
        {
            auto use = b.Use();
            b.Client().Disconnect();
        }
        Step(5);
        EXPECT_FALSE(b.Client().InRoom());
        EXPECT_EQ(b.Scene(), "Map_City");
    }
}

TEST_F(RoomsGame, CancelOnTheWaitStopsTheQuickMatch) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    CreateThroughForm(a, "");
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    {
        auto use = b.Use();
        MatchMatchingManager::Instance()->QuickMatch(true, false);
    }
    // Long enough for the waiting dialog to be up, short enough that the search has not yet ended;
    // otherwise there would be no Cancel button to press.
    Step(12);
    ASSERT_TRUE(b.Press("LoadingAlertDialog/Main/CancelButton"));
    // Anna's room would fit, so a search that outlived the cancel gets time to join it. Without
    // this wait the checks below would pass too early.
    StepSeconds(6);
    EXPECT_EQ(b.Scene(), "Empty");
    EXPECT_FALSE(b.Client().InRoom());
    EXPECT_FALSE(b.Client().IsConnected());
    EXPECT_EQ(a.Roster(), (std::vector<std::string>{"Anna"}));
    auto use = b.Use();
    EXPECT_FALSE(MatchMatchingManager::Instance()->IsQuickMatching());
}

// The master leaves while another player's quick match waits: the room lives on with a new
// master, the leaver's record goes, and the newcomer does not drive the bots.
TEST_F(RoomsGame, MasterLeavingDuringTheWaitHandsTheRoomOn) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    Player& c = Add("Cy");
    CreateThroughForm(a, "");
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    std::string number = a.Rooms().roomProperties.RoomName;
    {
        auto use = c.Use();
        MatchMatchingManager::JoinMatch(number, "");
    }
    // Cy must be inside before Anna leaves: Bo is still searching then, which leaves Cy as the
    // only one who can become master.
    ASSERT_TRUE(RunUntil([&] { return c.Scene() == "Map_City" && a.Roster().size() == 2; }));
    // Sets by hand the Random choice that the dialog makes in the first test.
    b.Match().currentMapID = "Random";
    b.Match().currentGameMode = MatchController::GameMode::Random;
    {
        auto use = b.Use();
        MatchMatchingManager::Instance()->QuickMatch(true, false);
    }
    Step(5);
    {
        auto use = a.Use();
        RoomManager::Instance()->LeaveRoom();
    }
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City"; }));
    EXPECT_EQ(b.Client().CurrentRoom()->name, number);
    EXPECT_TRUE(c.Client().IsMasterClient());
    EXPECT_FALSE(b.Match().useAI);
    // A size of two could also be Anna and Cy, so the names are compared as well.
    ASSERT_TRUE(RunUntil([&] { return c.Roster().size() == 2; }));
    EXPECT_EQ(c.Roster(), (std::vector<std::string>{"Cy", "Bo"}));
    EXPECT_FALSE(a.Client().InRoom());
    EXPECT_TRUE(a.Roster().empty());
}

// Rooms of a finished match, or that name a map or mode this client does not offer, are passed
// over by the scan.
TEST_F(RoomsGame, QuickMatchPassesOverFinishedAndForeignRooms) {
    Player& host = Add("Host");
    Player& b = Add("Bo");
    std::vector<std::unique_ptr<Player>> hosts;
    // Creates an ordinary room, then overwrites single properties through the client, bypassing
    // RoomManager. A failed ASSERT_TRUE leaves only this lambda, which must return void for that
    // macro.
    auto makeRoom = [&](Player& p, std::vector<std::pair<std::string, std::string>> changes) {
        auto use = p.Use();
        RoomManager::Instance()->CreateRoom("Map_City", MatchController::GameMode::FreeKilling, "", -1, 0, true);
        ASSERT_TRUE(RunUntil([&] { return p.Client().InRoom(); }));
        platform::rooms::Properties props;
        for (auto& [k, v] : changes) props.Set(k, v);
        p.Client().SetRoomProperties(props);
    };
    // Each room gets one changed property, so every reason for passing a room over is tried
    // separately, down to a player count that is not a number.
    makeRoom(host, {{"Status", "Over"}});
    makeRoom(Add("H2"), {{"Status", "MatchOver"}});
    makeRoom(Add("H3"), {{"MapID", "../../etc/passwd"}});
    makeRoom(Add("H4"), {{"GameMode", "Zombies"}});
    makeRoom(Add("H5"), {{"CurrentPlayers", "many"}});
    // Lets the changed properties reach the service before Bo starts to search.
    Step(10);
    {
        auto use = b.Use();
        MatchMatchingManager::Instance()->QuickMatch(true, false);
    }
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City"; }));
    // Joining any of the five rooms would have left Bo online, so offline mode shows that all were
    // passed over.
    EXPECT_TRUE(b.Client().OfflineMode());
}
