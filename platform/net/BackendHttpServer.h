#pragma once
// The game-backend service behind HTTP: every session call of BackendService as a POST of JSON
// (see BackendWire.h), TLS when a certificate and key are given. The service's own rules hold
// unchanged: the server only decodes, checks the form and the rate, and passes the caller's
// session ticket on. Operator operations are not offered over the network.
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/BackendService.h"

namespace platform::net {

struct HttpServerSettings {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port (read it with Port())
    std::string certFile;  // both set: HTTPS
    std::string keyFile;
    size_t maxBodyBytes = 2 * 1024 * 1024;  // a larger request body is refused (413), whatever its framing
    int maxRequestsPerSecond = 200;         // per player; past it 429 and the connection is closed
    int maxRequestsPerAddressPerSecond = 1000;  // per client address, signed in or not
    int maxConnectionsPerAddress = 8;       // more from one address are closed at once
    int threads = 64;                       // connections served at once
    int listenBacklog = 1024;
    // A connection waits this long for its next request; a request (headers and body) must
    // arrive whole within requestTimeoutMs, with no gap longer than readTimeoutMs.
    int idleTimeoutMs = 5000;
    int readTimeoutMs = 5000;
    int requestTimeoutMs = 10000;
    int writeTimeoutMs = 10000;
    std::function<void(const std::string&)> log;  // one line per refused request or connection
};

class BackendHttpServer {
public:
    // Binds and starts serving on its own threads; an error when the address cannot be bound or
    // the certificate not read.
    static backend::Result<std::unique_ptr<BackendHttpServer>> Start(std::shared_ptr<backend::BackendService> service,
                                                                      HttpServerSettings settings);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    int Port() const;
    bool Tls() const;
    // Stops accepting, cuts the connections that wait or send slowly, and waits for the requests
    // the service is answering. Safe to call twice.
    void Stop();

    struct Impl;

private:
    explicit BackendHttpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace platform::net
