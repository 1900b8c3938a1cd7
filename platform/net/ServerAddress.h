#pragma once
// Where a game finds its server: "HOST[:PORT]", or "https://HOST[:PORT]" for the backend's calls
// over TLS. The rooms use the same host and port number over UDP.
#include <string>

namespace platform::net {

inline constexpr int kDefaultServerPort = 7750;
// The certificate authority a game trusts for an HTTPS server (an environment variable); unset:
// the system's.
inline constexpr const char* kServerCaSetting = "VEXMORA_SERVER_CA";

struct ServerAddress {
    std::string host;
    int port = kDefaultServerPort;
    bool tls = false;
};

// False, with `error` saying why, for an empty host or a port that is not 1..65535.
bool ParseServerAddress(const std::string& text, ServerAddress& out, std::string& error);

}  // namespace platform::net
