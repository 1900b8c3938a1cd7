#pragma once
// Takes the player from the battle dialog into a battle match: quick match (the first fitting
// public room, else an offline room of bots), create match (a new room, private with a
// password) and join match (a room by its number and password). Each ends in StartMatch, which
// sets the match statics and loads the map behind the loading screen.
#include <string>

#include "game/foundation/Singleton.h"

namespace game {

class MatchMatchingManager : public Singleton<MatchMatchingManager> {
    VEX_COMPONENT(MatchMatchingManager, Singleton<MatchMatchingManager>)

public:
    // Seconds a join by number waits for the lobby's room list after connecting.
    static constexpr float kRoomListTimeout = 10;

    static void RegisterOps(engine::OpRegistrar<MatchMatchingManager>&) {}

    void QuickMatch(bool isShowLoadingAlert, bool isOffline);
    static void CreateMatch(const std::string& password, int maxPlayers);
    static void JoinMatch(const std::string& matchID, const std::string& password);
    static void StartMatch(bool isPrivateMatch, bool isCreateAIFromStartMatch);

    // The join-fail alert for a code of RoomManager::JoinRoomWithRoomName.
    static void ShowJoinFailAlert(int code);
    // True while a quick match is under way (from the button to the map load, or to Cancel).
    bool IsQuickMatching() const { return quickMatching; }

private:
    void GoOffline(int attempt);
    void CancelQuickMatch();
    bool Current(int attempt) const { return quickMatching && attempt == quickMatchAttempt; }

    int quickMatchAttempt = 0;
    bool quickMatching = false;
    int joinAttempt = 0;
};

}  // namespace game
