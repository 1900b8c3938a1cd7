#pragma once
// The rooms' traffic as binary frames over UDP: a client's requests to the server and the
// server's deliveries to it. Every read is bounds-checked; a frame that does not decode whole
// throws FrameError, and the server drops the connection that sent it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/rooms/Protocol.h"
#include "platform/rooms/Types.h"

namespace platform::net {

struct FrameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a frame may hold at most: longer texts, lists or frames are refused as malformed.
inline constexpr size_t kMaxFrameBytes = 256 * 1024;
inline constexpr uint32_t kRoomsProtocolVersion = 2;

// The server's first frame on a connection: random bytes the client's hello must answer.
std::vector<uint8_t> EncodeChallenge(const std::string& challenge);
// True (and the challenge) when a frame from the server is its challenge.
bool DecodeChallenge(const uint8_t* data, size_t size, std::string& challenge);

// Requests, client to server. The first of a connection must be a Hello, answering the
// challenge; the session ticket itself never travels.
struct RqHello {
    uint32_t protocol = kRoomsProtocolVersion;
    uint64_t epoch = 0;
    std::string gameVersion;
    std::string sessionKey;  // backend::RoomsSessionKey of the ticket: names the session
    std::string proof;       // backend::RoomsProof of the ticket and the challenge
};
struct RqJoinLobby {};
struct RqCreateRoom {
    std::string name;
    rooms::RoomOptions options;
    rooms::Properties playerProperties;
};
struct RqJoinRoom {
    std::string name;
    std::string password;
    rooms::Properties playerProperties;
};
struct RqLeaveRoom {
    bool becomeInactive = true;
};
struct RqSetRoomProperties {
    rooms::Properties changes;
};
struct RqSetPlayerProperties {
    rooms::Properties changes;
};
struct RqSetMasterClient {
    int actor = 0;
};
struct RqSend {
    std::vector<std::shared_ptr<rooms::detail::Message>> messages;
};
using Request = std::variant<RqHello, RqJoinLobby, RqCreateRoom, RqJoinRoom, RqLeaveRoom, RqSetRoomProperties,
                             RqSetPlayerProperties, RqSetMasterClient, RqSend>;

std::vector<uint8_t> EncodeRequest(const Request& r);
Request DecodeRequest(const uint8_t* data, size_t size);

// Deliveries, server to client: the events of one delivery, in order.
std::vector<uint8_t> EncodeEvents(const std::vector<rooms::detail::Event>& events);
std::vector<rooms::detail::Event> DecodeEvents(const uint8_t* data, size_t size);

}  // namespace platform::net
