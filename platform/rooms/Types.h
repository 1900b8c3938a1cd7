#pragma once
// What the rooms client and service talk about: connection states, causes and codes, rooms,
// players, the lobby's room list and the sender information of a message.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rooms/Value.h"

namespace platform::rooms {

enum class ClientState {
    Disconnected,
    Connecting,
    ConnectedToMaster,  // connected, not in a room (offline mode stays here until it makes a room)
    JoinedLobby,
    Joining,            // a join or a creation is under way
    Joined,             // in a room
    Leaving,
};
std::string_view ToString(ClientState s);

// Why a connection failed or ended.
enum class DisconnectCause {
    None,
    ServiceUnavailable,   // no service, or the service refuses connections
    DisconnectByClient,   // this client asked for it
    DisconnectByServer,   // the service dropped the connection
};
std::string_view ToString(DisconnectCause c);

// Why a join or a creation failed.
enum class ErrorCode {
    Ok = 0,
    NotReady = 1,           // not connected to the service, or busy with another room operation
    RoomNotFound = 2,
    WrongPassword = 3,
    RoomFull = 4,
    RoomAlreadyExists = 5,
    AlreadyJoined = 6,      // this user is already an active member of that room
    InvalidName = 7,
};
std::string_view ToString(ErrorCode c);

// Who a remote call runs on. All runs on the sender at once, then on the others.
enum class Targets { All, Others };

// Simulated network between one client and the service (for tests).
struct NetworkConditions {
    double latency = 0;  // one-way seconds
    double jitter = 0;   // extra one-way seconds, drawn evenly from [0, jitter] per message
    double loss = 0;     // chance that a packet is lost: stream updates are dropped, everything
                         // else is sent again after a round trip
};

struct RoomOptions {
    uint8_t maxPlayers = 0;  // 0: no limit
    bool isVisible = true;   // listed in the lobby
    Properties customProperties;
    std::vector<std::string> lobbyProperties;  // names of the custom properties the lobby lists
    std::string password;                      // empty: a public room; never listed, never sent
    double playerTtl = 30;                     // seconds an inactive member keeps its place
};

// One room of the lobby's list.
struct RoomInfo {
    std::string name;
    Properties properties;  // the lobby-listed custom properties only
    int playerCount = 0;    // places taken, inactive members included
    int maxPlayers = 0;     // 0: no limit
    bool hasPassword = false;
    std::string ToString() const;
};

struct Player {
    int actorNumber = 0;
    std::string userId;
    Properties properties;
    bool isInactive = false;
    bool isLocal = false;
    std::string ToString() const;
};

// The current room as this client knows it.
struct Room {
    std::string name;
    Properties properties;
    int maxPlayers = 0;
    bool isVisible = true;
    bool hasPassword = false;
    double playerTtl = 0;
    int masterActor = 0;
    std::vector<Player> players;  // by actor number, inactive members included

    const Player* Find(int actorNumber) const;
    Player* Find(int actorNumber);
    int ActiveCount() const;
    // The room's full text form, for logs.
    std::string ToString() const;
};

// Sender information of the message being delivered.
struct MessageInfo {
    int senderActor = 0;       // stamped by the service, not by the sender
    int viewId = 0;
    bool senderOwnsView = false;  // the sender is the view's owner (the master for scene views)
    bool local = false;           // ran at once on the sending client (a call to All)
};

}  // namespace platform::rooms
