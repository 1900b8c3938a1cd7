#pragma once
// Events of the rooms client. Every event runs on the client world's main thread, from its queue.
#include "engine/Component.h"
#include "platform/rooms/Types.h"

namespace platform::rooms {

class RoomsListener {
public:
    virtual ~RoomsListener() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnJoinedLobby() {}
    virtual void OnConnectFailed(DisconnectCause) {}
    virtual void OnDisconnected(DisconnectCause) {}
    virtual void OnRoomListUpdate() {}
    // Also after creating a room.
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(ErrorCode, const std::string& /*message*/) {}
    virtual void OnCreateRoomFailed(ErrorCode, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEntered(const Player&) {}
    // The player's last properties; `isInactive` when it keeps its place for a while.
    virtual void OnPlayerLeft(const Player&) {}
    virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
};

// A behaviour that hears the events of its world's rooms client while it is enabled.
class RoomsCallbacks : public engine::Component, public RoomsListener {
    VEX_COMPONENT(RoomsCallbacks, engine::Component)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform::rooms
