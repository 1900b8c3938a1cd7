// The match-over screen of an online room's master: it tells the room the match is over, with
// the mode by its name as every reader of the room parses it, then leaves and disconnects.
#include "../rooms/RoomsGameFixture.h"

#include "engine/ui/InputField.h"
#include "game/battle/MatchOverDialog.h"

using namespace game;
using namespace roomsgame;

namespace {

class MatchEndRoom : public RoomsGame {};

}  // namespace

TEST_F(MatchEndRoom, TheMasterWritesMatchOverWithTheModeByNameThenLeaves) {
    Player& a = Add("Anna");
    Player& b = Add("Bo");
    {
        // Each player has a game of its own, and Use makes one of them current. The scope ends
        // before the other player acts, so their singletons do not mix.
        auto use = a.Use();
        MatchController::S().currentMapID = "Map_City";
        MatchController::S().currentGameMode = MatchController::GameMode::TeamDeathmatch;
        MatchMatchingManager::CreateMatch("", 4);
    }
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    // Read once the master is on the map; this is the number the second player types in to join.
    const std::string number = a.Rooms().roomProperties.RoomName;
    {
        auto use = b.Use();
        DialogController::Show("JoinMatchDialog");
        Step(15);
        // Emptied first, so that the field holds the typed room number and nothing else.
        b.UI().Find("JoinMatchDialog/Main/MatchID")->GetComponent<engine::InputField>()->SetText("");
        ASSERT_TRUE(b.UI().TypeInto("JoinMatchDialog/Main/MatchID", number));
        ASSERT_TRUE(b.Press("JoinMatchDialog/Main/JoinButton"));
    }
    ASSERT_TRUE(RunUntil([&] { return b.Scene() == "Map_City"; }));
    {
        auto use = a.Use();
        // The room is written by its master, so this has to hold before the screen is set.
        ASSERT_TRUE(a.Client().IsMasterClient());
        ASSERT_NE(MatchOverDialog::Instance(), nullptr);
        MatchOverDialog::Instance()->Set();
    }
    // Read through the other player's client, which shows that the change went through the room.
    // The room is looked up on each call and may be null.
    auto status = [&] {
        const auto* room = b.Client().CurrentRoom();
        return room ? room->properties.Text("Status") : std::string();
    };
    ASSERT_TRUE(RunUntil([&] { return status() == "MatchOver"; }, 120)) << status();
    const auto* room = b.Client().CurrentRoom();
    EXPECT_EQ(room->properties.Text("GameMode"), "TeamDeathmatch");
    EXPECT_EQ(room->properties.Text("MapID"), "Map_City");
    ASSERT_TRUE(RunUntil([&] { return !a.Client().InRoom() && !a.Client().IsConnected(); }, 120))
        << "the master leaves, then disconnects";
    EXPECT_FALSE(a.Client().OfflineMode());
}
