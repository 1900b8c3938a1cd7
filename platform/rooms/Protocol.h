#pragma once
// What the service and its clients exchange. Internal to platform/rooms.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"
#include "platform/rooms/Types.h"
#include "platform/rooms/Value.h"

namespace platform::rooms::detail {

enum class MessageKind : uint8_t { Call, Stream, Instantiate, Destroy };

// A message between the clients of one room; immutable once the service has stamped it, so
// every receiver shares one copy.
struct Message {
    MessageKind kind = MessageKind::Call;
    int sender = 0;  // actor number, stamped by the service
    int viewId = 0;  // the view called, streamed or destroyed; the root view of an instantiation
    std::string name;  // operation name, or the template path of an instantiation
    std::vector<Value> values;  // call arguments, stream contents or instantiation data
    // Instantiation only.
    engine::Vec3 position{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
    uint8_t group = 0;
    std::vector<int> viewIds;

    bool Reliable() const { return kind != MessageKind::Stream; }
    size_t EncodedSize() const;
};
using MessagePtr = std::shared_ptr<const Message>;

// Events from the service (or, offline, from the client itself) to a client.
struct EvConnected {
    std::string userId;
};
struct EvJoinedLobby {};
struct EvRoomList {
    std::shared_ptr<const std::vector<RoomInfo>> rooms;
};
struct EvConnectFailed {
    DisconnectCause cause;
};
struct EvDisconnected {
    DisconnectCause cause;
};
struct EvJoinedRoom {
    std::shared_ptr<const Room> room;
    int localActor = 0;
};
struct EvJoinFailed {
    ErrorCode code;
    std::string message;
};
struct EvCreateFailed {
    ErrorCode code;
    std::string message;
};
struct EvLeftRoom {};
struct EvPlayerEntered {
    Player player;
};
struct EvPlayerLeft {
    Player player;
};
struct EvMasterSwitched {
    int actor = 0;
};
struct EvRoomProperties {
    Properties changes;
};
struct EvPlayerProperties {
    int actor = 0;
    Properties changes;
};
struct EvMessage {
    MessagePtr message;
};
struct EvNotice {
    std::string text;
};

using Event = std::variant<EvMessage, EvConnected, EvJoinedLobby, EvRoomList, EvConnectFailed, EvDisconnected,
                           EvJoinedRoom, EvJoinFailed, EvCreateFailed, EvLeftRoom, EvPlayerEntered, EvPlayerLeft,
                           EvMasterSwitched, EvRoomProperties, EvPlayerProperties, EvNotice>;

// One posting from the service to a client: events in service order. Clients put deliveries
// back in sequence order before dispatching, so latency and jitter never reorder them.
struct Delivery {
    uint64_t epoch = 0;
    uint64_t sequence = 0;
    std::vector<Event> events;
};

// Scene views take numbers below this; a room member's instantiations take
// actor * kViewsPerActor + 1 .. actor * kViewsPerActor + kViewsPerActor - 1.
inline constexpr int kViewsPerActor = 1000;

}  // namespace platform::rooms::detail
