// In a room every player is announced with the identity and name of its own signed-in account:
// the character's rebuild takes them from the backend profile into the match record.
#include <algorithm>

#include "RoomsGameFixture.h"
#include "game/backend/PlayFabManager.h"
#include "game/character/CharacterDataController.h"

using namespace game;
using namespace roomsgame;

namespace {

// The profile has to be set before SetData(true), which rebuilds the match record from it: the
// "id-a" that the fixture gave the record becomes "ACCT-ANNA", and the name "a" becomes "Anna".
void SignedInAs(Player& p, const std::string& account, const std::string& name) {
    auto use = p.Use();
    PlayFabManager::Instance()->playerProfile = PlayFabManager::PlayerProfileModel{account, name};
    character::CharacterDataController::Instance()->SetData(true);
}

}  // namespace

TEST_F(RoomsGame, TwoPlayersAnnounceTheirOwnAccountsAndNames) {
    Player& a = Add("a");
    Player& b = Add("b");
    SignedInAs(a, "ACCT-ANNA", "Anna");
    SignedInAs(b, "ACCT-BO", "Bo");
    {
        auto use = a.Use();
        MatchController::S().currentMapID = "Map_City";
        MatchController::S().currentGameMode = MatchController::GameMode::FreeKilling;
        MatchMatchingManager::CreateMatch("", 10);
    }
    ASSERT_TRUE(RunUntil([&] { return a.Scene() == "Map_City"; }));
    {
        auto use = b.Use();
        MatchMatchingManager::JoinMatch(a.Rooms().roomProperties.RoomName, "");
    }
    ASSERT_TRUE(RunUntil([&] { return a.Roster().size() == 2 && b.Scene() == "Map_City"; }));
    auto seenBy = [](Player& p) {
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& r : p.Rooms().PlayersInThisRoom) seen.emplace_back(r.ID, r.Name);
        // Sorted by ID, so the comparison does not depend on the order in which the records
        // arrived.
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    using Seen = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(seenBy(a), (Seen{{"ACCT-ANNA", "Anna"}, {"ACCT-BO", "Bo"}}));
    // A list grows by announcements. Anna's went out before Bo was in the room and is not repeated
    // for him, so Bo lists himself alone, while Anna received his.
    EXPECT_EQ(seenBy(b), (Seen{{"ACCT-BO", "Bo"}}));
}
