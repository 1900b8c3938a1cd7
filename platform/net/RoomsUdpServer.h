#pragma once
// The rooms service behind UDP (ENet). Each connection is one rooms client: the server sends it
// a random challenge, its first frame names its game version and backend session and answers
// the challenge with the session's ticket, and the server binds the connection to the identity
// that session belongs to. Everything the service enforces (stamped senders, room
// passwords, view ownership, message size and rate) holds as in-process. A malformed frame is
// answered with a notice and a log line; too many of them, oversized frames or a flood past the
// frame rate drop that connection. A connection silent past the timeout leaves its room.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/BackendTypes.h"
#include "platform/rooms/RoomsService.h"

namespace platform::net {

struct RoomsServerSettings {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    size_t maxPeers = 1000;             // connections in all; past it a game is told the server is full
    int maxConnectionsPerAddress = 8;   // past it a game is told so and dropped
    int helloTimeoutMs = 3000;          // a connection that has not signed in by then is dropped
    int maxFramesPerSecond = 1000;  // per connection; past it the connection is dropped
    int maxMalformedFrames = 100;   // per connection; past it the connection is dropped
    int peerTimeoutMs = 5000;       // a silent connection is dropped after this
    // The backend identity of the session a hello names, when its proof answers the
    // connection's challenge; empty: refused.
    std::function<std::string(const std::string& sessionKey, const std::string& challenge, const std::string& proof)>
        identityOf;
    std::function<void(const std::string&)> log;
};

class RoomsUdpServer {
public:
    static backend::Result<std::unique_ptr<RoomsUdpServer>> Start(std::shared_ptr<rooms::RoomsService> service,
                                                                   RoomsServerSettings settings);
    ~RoomsUdpServer();
    RoomsUdpServer(const RoomsUdpServer&) = delete;
    RoomsUdpServer& operator=(const RoomsUdpServer&) = delete;

    int Port() const;
    // Tells every client the server is going, then stops. Safe to call twice.
    void Stop();
    uint64_t DroppedConnections() const;
    uint64_t MalformedFrames() const;

    struct Impl;

private:
    explicit RoomsUdpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace platform::net
