#pragma once
// The room layer: what a room of the game is (its listed properties, the two player properties,
// the two calls that announce a player's match record), and the three ways into a room that
// matchmaking uses: the first fitting room of the lobby, a room by its number and password, and
// a new room.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "game/battle/MatchController.h"
#include "game/character/CharacterDataController.h"
#include "game/foundation/Record.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RemoteCall.h"
#include "platform/rooms/RoomsListener.h"

namespace game {

class RoomManager : public platform::rooms::RoomsCallbacks {
    VEX_COMPONENT(RoomManager, platform::rooms::RoomsCallbacks)

public:
    using Action = std::function<void()>;
    using CodeAction = std::function<void(int)>;

    static constexpr int kViewId = 46;
    // Join-by-number failure codes.
    static constexpr int kServiceRefused = 0;
    static constexpr int kNotFound = 1;
    static constexpr int kWrongPassword = 2;
    static constexpr int kFull = 3;
    // A taken room name is drawn again this many times before the creation fails.
    static constexpr int kCreateAttempts = 4;

    enum class RoomAttributes { RoomName = 0, Status = 1, MapID = 2, GameMode = 3, Password = 4, MaxPlayers = 5, CurrentPlayers = 6 };

    struct RoomProperties {
        std::string RoomName = "RoomName";
        std::string Status = "RoomName";
        // Known to this client only: the creator's own, or the one typed to join. The rooms
        // service keeps it and the lobby shows only whether a room has one.
        std::string Password = "RoomName";
        int CurrentPlayers = 0;
        int MaxPlayers = 0;
        std::string MapID = "RoomName";
        std::string GameMode = "RoomName";
        VEX_RECORD(RoomProperties, VEX_FIELD(RoomName), VEX_FIELD(Status), VEX_FIELD(Password),
                   VEX_FIELD(CurrentPlayers), VEX_FIELD(MaxPlayers), VEX_FIELD(MapID), VEX_FIELD(GameMode))
    };

    struct RoomStatus {
        static constexpr const char* Waiting = "Waiting";
        static constexpr const char* Playing = "Playing";
        static constexpr const char* MatchOver = "MatchOver";
        static constexpr const char* Over = "Over";  // the match's own status name at its end
    };

    struct Statics {
        engine::Ref<RoomManager> _instance;
    };
    static Statics& S();

    static void RegisterOps(engine::OpRegistrar<RoomManager>& ops);

    static RoomManager* Instance();

    RoomProperties roomProperties;
    std::vector<character::CharacterDataController::CharacterDataInMatch> PlayersInThisRoom;
    engine::Ref<platform::rooms::NetworkView> photonView;
    Action OnPlayerJoinedRoom;

    void Awake() override;

    void JoinRoom(const std::string& mapID, MatchController::GameMode gameMode, bool ignorePlayingRoom,
                  Action onComplete = nullptr, Action onFail = nullptr);
    void JoinRoomWithRoomName(const std::string& roomName, const std::string& password, Action onComplete = nullptr,
                              CodeAction onFail = nullptr);
    // `maxPlayers` -1: the configured maximum. `onFail` when the service refuses every name tried.
    void CreateRoom(const std::string& mapID, MatchController::GameMode gameMode, const std::string& password,
                    int maxPlayers, int currentPlayers, bool isVisible, Action onComplete = nullptr,
                    Action onFail = nullptr);
    void JoinOrCreateRoomCompleted(Action onComplete);
    void SetRoomProperties();
    void GetRoomProperties();
    void LeaveRoom(Action onComplete = nullptr);
    void RemovePlayer(const character::CharacterDataController::CharacterDataInMatch& characterData);
    void SetTeam();
    void StartMatch();
    void PlayerChangeInRoom() {}

    // Remote calls; each is applied only when the record it carries is the sender's own.
    void PlayerJoinedRoom(const platform::rooms::RemoteCall& call);
    void PlayerLeftRoom(const platform::rooms::RemoteCall& call);

    // The room's properties as the game reads them: none when a property is missing or does not
    // parse, or when the map or mode is not one this client offers.
    struct ListedRoom {
        std::string name;
        std::string status;
        std::string mapID;
        MatchController::GameMode gameMode = MatchController::GameMode::Random;
        int currentPlayers = 0;
        int maxPlayers = 0;
    };
    static std::optional<ListedRoom> ReadRoom(const platform::rooms::RoomInfo& room);

    // Rooms client events.
    void OnLeftRoom() override;
    void OnPlayerLeft(const platform::rooms::Player& player) override;

private:
    void Scan(std::string mapID, MatchController::GameMode gameMode, bool ignorePlayingRoom, Action onComplete,
              Action onFail);
    void TryCreate(const std::string& password, int maxPlayers, int currentPlayers, bool isVisible, Action onComplete,
                   Action onFail, int attemptsLeft);
    void SendOwnRecord(const char* call, platform::rooms::Targets targets);
    void PublishPlayerProperties();
    // The actor each record of PlayersInThisRoom came from, in the same order.
    std::vector<int> playerActors;
    std::string knownPassword;
};

}  // namespace game
