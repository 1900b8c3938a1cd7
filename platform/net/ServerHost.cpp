/*
 * Builds the whole server in one call and takes it down in reverse. Start opens the backend, puts
 * HTTP in front of it, then starts the rooms over UDP on the port HTTP obtained. The rooms ask the
 * backend who a connecting client is, so the backend has to exist first.
 */
#include "platform/net/ServerHost.h"

#include <algorithm>
#include <filesystem>

#include "platform/backend/BackendPaths.h"
#include "platform/net/BackendHttpServer.h"
#include "platform/net/RoomsUdpServer.h"
#include "platform/store/StoreReceiptVerifier.h"

namespace platform::net {

using namespace backend;

// Each step returns its error at once. From the creation of `host` on, an early return destroys
// it, and the destructor's Stop closes whatever had started; members not yet set are null and are
// skipped.
Result<std::unique_ptr<ServerHost>> ServerHost::Start(ServerHostSettings s) {
    if (s.dataDir.empty()) return MakeError(ErrorCode::NotConfigured, "no data folder");
    std::error_code ec;
    std::filesystem::create_directories(s.dataDir, ec);
    if (ec) return MakeError(ErrorCode::DatabaseError, "cannot make the data folder " + s.dataDir + ": " + ec.message());
    if (!s.contentDir.empty() && !std::filesystem::is_directory(std::filesystem::path(s.contentDir) / "titledata", ec))
        return MakeError(ErrorCode::NotConfigured, "the content folder " + s.contentDir + " has no titledata folder");
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<ServerHost> host(new ServerHost());
    host->settings = s;
    BackendSettings bs;
    bs.databasePath = (std::filesystem::path(s.dataDir) / kDatabaseFileName).string();
    bs.contentDir = s.contentDir;
    bs.sessionIdleTimeoutSeconds = s.sessionIdleTimeoutSeconds;
    if (s.log) bs.log = [log = s.log](const std::string& line) { log("backend: " + line); };
    bs.sessionMaxAgeSeconds = s.sessionMaxAgeSeconds;
    bs.storeSessions = true;
    if (!s.receiptKey.empty()) bs.receiptVerifier = std::make_shared<store::StoreReceiptVerifier>(s.receiptKey);
    auto opened = BackendService::Open(bs);
    if (!opened) return opened.Err();
    host->backend = opened.Value();
    for (const auto& w : host->backend->StartupWarnings())
        if (s.log) s.log("backend: " + w);
    HttpServerSettings hs;
    hs.host = s.host;
    hs.port = s.port;
    hs.certFile = s.certFile;
    hs.keyFile = s.keyFile;
    hs.maxRequestsPerSecond = s.maxRequestsPerSecond;
    hs.maxRequestsPerAddressPerSecond = s.maxRequestsPerAddressPerSecond;
    hs.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    hs.log = s.log;
    auto http = BackendHttpServer::Start(host->backend, hs);
    if (!http) return http.Err();
    host->http = std::move(http.Value());

    // The rooms on the same port number, over UDP; a connection's identity is the backend
    // account of the session it names.
    rooms::ServiceSettings roomsSettings;
    roomsSettings.maxMessagesPerSecond = s.maxRoomMessagesPerSecond;
    host->rooms = std::make_shared<rooms::RoomsService>(roomsSettings);
    RoomsServerSettings rs;
    rs.host = s.host;
    // Asks the running HTTP server instead of using s.port: with port 0 the system picks the
    // number, and the rooms must share it.
    rs.port = host->http->Port();
    rs.maxFramesPerSecond = s.maxRoomFramesPerSecond;
    rs.peerTimeoutMs = s.roomsPeerTimeoutMs;
    rs.log = s.log;
    // A weak pointer, so the rooms' callback does not keep the backend, and with it the database,
    // open after Stop. Once the backend is gone the identity is an empty string.
    std::weak_ptr<BackendService> weak = host->backend;
    rs.identityOf = [weak](const std::string& sessionKey, const std::string& challenge,
                           const std::string& proof) -> std::string {
        auto b = weak.lock();
        return b ? b->RoomsIdentity(sessionKey, challenge, proof) : std::string();
    };
    // Raised to at least 1 before the cast, since a negative limit would become an enormous
    // size_t.
    rs.maxPeers = size_t(std::max(1, s.maxRoomsConnections));
    rs.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    rs.helloTimeoutMs = s.roomsHelloTimeoutMs;
    auto udp = RoomsUdpServer::Start(host->rooms, rs);
    if (!udp) return udp.Err();
    host->roomsServer = std::move(udp.Value());
    return host;
}

ServerHost::~ServerHost() { Stop(); }

int ServerHost::Port() const { return http ? http->Port() : -1; }

// Ends the users before what they use: the rooms first, then HTTP, then the backend. Each pointer
// is reset, so a second call, such as the destructor's, finds nothing to do.
void ServerHost::Stop() {
    if (roomsServer) roomsServer->Stop();  // the rooms' clients are told first
    roomsServer.reset();
    rooms.reset();
    if (http) http->Stop();
    http.reset();
    backend.reset();  // the last holder closes the database
}

}  // namespace platform::net
