#pragma once
// What `vexmora-server` runs: the backend service on its SQLite file in the data folder behind
// HTTP, and the rooms service behind UDP, on one address and port number (TCP and UDP).
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/BackendService.h"
#include "platform/rooms/RoomsService.h"

namespace platform::net {

class BackendHttpServer;
class RoomsUdpServer;

struct ServerHostSettings {
    std::string host = "127.0.0.1";
    int port = 7750;  // 0: a free one (read it with Port())
    std::string dataDir;     // required: backend.sqlite lives here
    // Title data and catalogues published at start; empty: none. A folder without titledata/
    // is an error.
    std::string contentDir;
    std::string certFile;    // both set: the backend's calls over HTTPS
    std::string keyFile;
    int maxRequestsPerSecond = 200;             // per player
    int maxRequestsPerAddressPerSecond = 1000;  // per client address
    int maxConnectionsPerAddress = 8;           // backend connections, and rooms connections alike
    int sessionIdleTimeoutSeconds = 6 * 3600;
    int sessionMaxAgeSeconds = 24 * 3600;
    int maxRoomsConnections = 1000;  // in all; a game past it is told the server is full
    int roomsHelloTimeoutMs = 3000;  // a rooms connection that has not signed in by then is dropped
    int maxRoomFramesPerSecond = 1000;
    int maxRoomMessagesPerSecond = 500;  // per client, as the rooms service counts them
    int roomsPeerTimeoutMs = 5000;  // a rooms client silent this long leaves its room
    // The store's receipt-signing key, which credits real-money purchases.
    std::string receiptKey;
    std::function<void(const std::string&)> log;
};

class ServerHost {
public:
    static backend::Result<std::unique_ptr<ServerHost>> Start(ServerHostSettings settings);
    ~ServerHost();
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    int Port() const;
    const std::shared_ptr<backend::BackendService>& Backend() const { return backend; }
    const std::shared_ptr<rooms::RoomsService>& Rooms() const { return rooms; }
    RoomsUdpServer* RoomsServer() const { return roomsServer.get(); }
    // Stops serving, tells the rooms' clients, and closes the database. Safe to call twice.
    void Stop();

private:
    ServerHost() = default;
    ServerHostSettings settings;
    std::shared_ptr<backend::BackendService> backend;
    std::unique_ptr<BackendHttpServer> http;
    std::shared_ptr<rooms::RoomsService> rooms;
    std::unique_ptr<RoomsUdpServer> roomsServer;
};

}  // namespace platform::net
