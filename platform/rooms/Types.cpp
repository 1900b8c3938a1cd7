/*
 * Gives the log text of connection states, causes, codes, rooms and players, and finds or counts
 * the players of a room. The enum functions return views of string literals, so their results stay
 * valid for the whole run. The record forms end with their properties, written by
 * Properties::ToString.
 */
#include "platform/rooms/Types.h"

namespace platform::rooms {

std::string_view ToString(ClientState s) {
    switch (s) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::Connecting: return "Connecting";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::JoinedLobby: return "JoinedLobby";
    case ClientState::Joining: return "Joining";
    case ClientState::Joined: return "Joined";
    case ClientState::Leaving: return "Leaving";
    }
    // Reached only by a number cast to the enum that matches no case above. As there is no default
    // label, compilers that check switches can warn when a new enumerator is left out.
    return "Unknown";
}

std::string_view ToString(DisconnectCause c) {
    switch (c) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ServiceUnavailable: return "ServiceUnavailable";
    case DisconnectCause::DisconnectByClient: return "DisconnectByClient";
    case DisconnectCause::DisconnectByServer: return "DisconnectByServer";
    }
    return "Unknown";
}

std::string_view ToString(ErrorCode c) {
    switch (c) {
    case ErrorCode::Ok: return "Ok";
    case ErrorCode::NotReady: return "NotReady";
    case ErrorCode::RoomNotFound: return "RoomNotFound";
    case ErrorCode::WrongPassword: return "WrongPassword";
    case ErrorCode::RoomFull: return "RoomFull";
    case ErrorCode::RoomAlreadyExists: return "RoomAlreadyExists";
    case ErrorCode::AlreadyJoined: return "AlreadyJoined";
    case ErrorCode::InvalidName: return "InvalidName";
    }
    return "Unknown";
}

// Appended piece by piece: chained operator+ trips a false -Wrestrict in g++ 12 at -O3.
std::string RoomInfo::ToString() const {
    std::string s = "'";
    s += name;
    s += "' ";
    s += std::to_string(playerCount);
    s += '/';
    s += std::to_string(maxPlayers);
    // Both branches end in the one space before the properties: 'Den' 2/4 locked {} with a
    // password, 'Den' 2/4 {} without.
    s += hasPassword ? " locked " : " ";
    s += properties.ToString();
    return s;
}

std::string Player::ToString() const {
    std::string s = "#";
    s += std::to_string(actorNumber);
    s += " '";
    s += userId;
    s += '\'';
    if (isInactive) s += " (inactive)";
    if (isLocal) s += " (local)";
    s += ' ';
    s += properties.ToString();
    return s;
}

// Returns a pointer into players, which adding or removing members can leave dangling. Null when
// no member, active or inactive, has that number.
const Player* Room::Find(int actor) const {
    for (auto& p : players)
        if (p.actorNumber == actor) return &p;
    return nullptr;
}

Player* Room::Find(int actor) {
    for (auto& p : players)
        if (p.actorNumber == actor) return &p;
    return nullptr;
}

// Leaves inactive members out, unlike the count in ToString: of three players with one inactive,
// this gives 2 and the text shows 3.
int Room::ActiveCount() const {
    int n = 0;
    for (auto& p : players) n += p.isInactive ? 0 : 1;
    return n;
}

std::string Room::ToString() const {
    std::string s = "Room: '";
    s += name;
    s += "' ";
    s += isVisible ? "visible" : "hidden";
    // Gives "visible,locked 3/4 players" with a password and "visible 3/4 players" without.
    s += hasPassword ? ",locked " : " ";
    s += std::to_string(players.size());
    s += '/';
    s += std::to_string(maxPlayers);
    s += " players, master ";
    s += std::to_string(masterActor);
    s += ", customProps: ";
    s += properties.ToString();
    return s;
}

}  // namespace platform::rooms
