/*
 * Splits a server address into host, port and TLS flag in one pass: first the scheme, then the
 * host with or without brackets, then the port. The parts gather in a local copy that reaches the
 * caller only when everything is valid.
 */
#include "platform/net/ServerAddress.h"

#include <cerrno>
#include <cstdlib>

namespace platform::net {

bool ParseServerAddress(const std::string& text, ServerAddress& out, std::string& error) {
    ServerAddress a;
    std::string rest = text;
    const std::string https = "https://";
    if (rest.rfind(https, 0) == 0) {
        a.tls = true;
        rest = rest.substr(https.size());
    } else if (rest.find("://") != std::string::npos) {
        error = "the server is HOST[:PORT] or https://HOST[:PORT], not \"" + text + "\"";
        return false;
    }
    // [::1]:7750 for an IPv6 address; a bare name or IPv4 address otherwise.
    std::string portText;
    if (!rest.empty() && rest[0] == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos) {
            error = "unclosed [ in \"" + text + "\"";
            return false;
        }
        // The brackets are dropped: "[::1]:7750" gives the host "::1" and the port text "7750".
        a.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') {
                error = "unexpected text after ] in \"" + text + "\"";
                return false;
            }
            portText = rest.substr(close + 2);
            // Empty port text means the default port, so a bare trailing colon is given text that
            // cannot parse and is reported.
            if (portText.empty()) portText = "-";
        }
    } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        // The last colon splits the text, which is why an IPv6 address needs brackets.
        a.host = rest.substr(0, colon);
        portText = rest.substr(colon + 1);
        if (portText.empty()) portText = "-";
    } else {
        a.host = rest;
    }
    if (a.host.empty()) {
        error = "the server address \"" + text + "\" has no host";
        return false;
    }
    if (!portText.empty()) {
        char* end = nullptr;
        errno = 0;
        long p = std::strtol(portText.c_str(), &end, 10);
        // A non-zero *end means text after the digits, as in "80x".
        if (!end || *end || p < 1 || p > 65535 || errno == ERANGE) {
            error = "the server port in \"" + text + "\" is not a number from 1 to 65535";
            return false;
        }
        a.port = int(p);
    }
    out = a;
    return true;
}

}  // namespace platform::net
