#pragma once
// A rooms client's connection to the rooms service on a server, over UDP (ENet): requests go out
// reliable and ordered on one channel, stream updates unreliable and sequenced on another. It
// takes the calls RoomsClient makes of the embedded RoomsService, and hands each delivery from
// the server to `deliver` on its own thread. The connection carries the world's backend session,
// from which the server finds the player's identity; what the client claims is not sent.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rooms/Protocol.h"
#include "platform/rooms/Types.h"

namespace engine {
class World;
}
namespace platform::rooms {
class RoomsClient;
}

namespace platform::net {

struct RoomsLinkSettings {
    std::string host = "127.0.0.1";
    int port = 0;
    // The backend session of the world, read at each connection.
    std::function<std::string()> sessionTicket;
    // No word from the server for this long ends the connection (the disconnection path).
    int timeoutMs = 5000;
};

class RoomsLink {
public:
    using Deliver = std::function<void(std::shared_ptr<rooms::detail::Delivery>)>;
    RoomsLink(RoomsLinkSettings settings, Deliver deliver);
    ~RoomsLink();
    RoomsLink(const RoomsLink&) = delete;
    RoomsLink& operator=(const RoomsLink&) = delete;

    // The calls of RoomsService, by the same names.
    int Connect(rooms::RoomsClient* client, engine::World* world, uint64_t epoch, const std::string& gameVersion,
                const std::string& userId, const rooms::NetworkConditions& conditions);
    void Disconnect(int peer);
    void SetConditions(int, const rooms::NetworkConditions&) {}  // the network is real here
    void JoinLobby(int peer);
    void CreateRoom(int peer, const std::string& name, const rooms::RoomOptions& options,
                    const rooms::Properties& playerProps);
    void JoinRoom(int peer, const std::string& name, const std::string& password,
                  const rooms::Properties& playerProps);
    void LeaveRoom(int peer, bool becomeInactive);
    void SetRoomProperties(int peer, const rooms::Properties& changes);
    void SetPlayerProperties(int peer, const rooms::Properties& changes);
    void SetMasterClient(int peer, int actor);
    void Send(int peer, std::vector<std::shared_ptr<rooms::detail::Message>>& messages);

    // Drops the connection without a word to the server, as a crashed game would (tests).
    void Sever();
    // Round trip to the server in milliseconds, as ENet measures it.
    int RoundTripMs() const { return rtt; }

    struct Session;

private:
    void Queue(std::vector<uint8_t> frame, bool reliable);
    void Stop();

    RoomsLinkSettings settings;
    Deliver deliver;
    std::unique_ptr<Session> session;  // the connection of the current epoch
    std::atomic<int> rtt{0};
};

}  // namespace platform::net
