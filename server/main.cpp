// vexmora-server: the game-backend and rooms services for games on other machines.
#include <openssl/sha.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Resources.h"
#include "platform/net/ServerHost.h"
#include "platform/store/StoreSandbox.h"

namespace {

// Turns the command line and one environment variable into a ServerHostSettings, starts the
// ServerHost with it, then sleeps until a stop signal comes. Defaults are filled in first and
// flags overwrite them, so the receipt key can be judged only after the loop, once it is known
// whether --test-server was given. The process ends with 2 for a refused command line or key, 1
// when the host does not start, and 0 after a stop or --help.
const char* kUsage =
    "usage: vexmora-server [--listen ADDR:PORT] [--data-dir DIR] [--content DIR] [--cert FILE --key FILE] ...\n"
    "  --listen ADDR:PORT  where to serve, TCP (backend) and UDP (rooms) alike; default 127.0.0.1:7750,\n"
    "                      port 0 picks a free one (printed at start)\n"
    "  --data-dir DIR      where backend.sqlite lives; default the user's data folder + /server\n"
    "  --content DIR       the content folder whose title data and catalogues are published\n"
    "                      (it must hold titledata/; an empty DIR publishes nothing)\n"
    "  --cert FILE --key FILE  serve the backend's calls over HTTPS\n"
    "  --max-requests N    backend requests a player may make per second (default 200)\n"
    "  --max-requests-per-address N  backend requests per second from one address (default 1000)\n"
    "  --max-connections-per-address N  connections one address may hold, backend and rooms each (default 8)\n"
    "  --max-rooms-connections N  rooms connections in all (default 1000)\n"
    "  --session-idle-timeout S  a session unused this many seconds ends (default 21600)\n"
    "  --session-max-age S  a session ends this many seconds after its sign-in (default 86400)\n"
    "  --test-server       allow the store sandbox's public receipt key (never on a real server)\n"
    "The setting VEXMORA_STORE_RECEIPT_KEY (environment) is the store's receipt-signing key.\n";

// A number flag's value: a whole number of at least `least`.
bool Number(const char* text, int least, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters ("10x" stops at the x) and values outside
    // least to 1000000000. strtol answers an overflowing number with the nearest long limit, which
    // the same range check catches, and the cap keeps the cast to int lossless.
    if (end == text || *end || v < least || v > 1000000000L) return false;
    out = int(v);
    return true;
}

// The first bytes of the key's SHA-256: tells keys apart in a log without showing one.
std::string Fingerprint(const std::string& key) {
    unsigned char h[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), h);
    // Eight bytes make 16 hex digits, plus the terminator. Each snprintf writes two digits and a
    // terminator that the next round overwrites.
    char out[17];
    for (int i = 0; i < 8; ++i) std::snprintf(out + 2 * i, 3, "%02x", h[i]);
    return out;
}

bool SplitListen(const std::string& text, std::string& host, int& port) {
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    char* end = nullptr;
    long p = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (end == text.c_str() + colon + 1 || *end || p < 0 || p > 65535) return false;
    port = int(p);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::net::ServerHostSettings s;
    s.dataDir = engine::DefaultDataDir() + "/server";
    s.contentDir = engine::DefaultContentDir();
    // The key lives in a setting; the default is the store sandbox's own, which anyone can
    // sign receipts with, so only a test server may use it.
    const char* key = std::getenv("VEXMORA_STORE_RECEIPT_KEY");
    // A variable that is set but empty counts as not set.
    bool ownKey = key && *key;
    s.receiptKey = ownKey ? key : platform::store::StoreSandbox::kDefaultReceiptKey;
    bool testServer = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the flag's value and steps i past it. At the end of the
        // line it gives null and leaves i alone, so the branch fails and the flag falls through to
        // the "unknown or incomplete" message.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--listen" && (v = next())) {
            if (!SplitListen(v, s.host, s.port)) {
                std::fprintf(stderr, "vexmora-server: --listen wants ADDR:PORT, not '%s'\n", v);
                return 2;
            }
        } else if (a == "--data-dir" && (v = next())) {
            s.dataDir = v;
        } else if (a == "--content" && (v = next())) {
            s.contentDir = v;
        } else if (a == "--cert" && (v = next())) {
            s.certFile = v;
        } else if (a == "--key" && (v = next())) {
            s.keyFile = v;
        } else if (a == "--test-server") {
            testServer = true;
        } else if (int* flag = a == "--max-requests"                  ? &s.maxRequestsPerSecond
                               : a == "--max-requests-per-address"    ? &s.maxRequestsPerAddressPerSecond
                               : a == "--max-connections-per-address" ? &s.maxConnectionsPerAddress
                               : a == "--max-rooms-connections"       ? &s.maxRoomsConnections
                               : a == "--session-idle-timeout"        ? &s.sessionIdleTimeoutSeconds
                               : a == "--session-max-age"             ? &s.sessionMaxAgeSeconds
                                                                      : nullptr;
                   flag && (v = next())) {
            // flag points straight at the int in s that the matching name chose, so a new number
            // flag needs just another row in the chain above.
            if (!Number(v, 1, *flag)) {
                std::fprintf(stderr, "vexmora-server: %s wants a whole number of at least 1, not '%s'\n", a.c_str(), v);
                return 2;
            }
        } else {
            std::fprintf(stderr, "vexmora-server: unknown or incomplete argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Log lines go to stderr, which leaves stdout to the usage text and the listening line.
    s.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    // Compares the key itself, not ownKey, so putting the public key into the environment variable
    // is refused too.
    if (s.receiptKey == platform::store::StoreSandbox::kDefaultReceiptKey && !testServer) {
        std::fprintf(stderr,
                     "vexmora-server: the receipt key is the store sandbox's public one, with which anyone can sign a "
                     "purchase; set VEXMORA_STORE_RECEIPT_KEY, or pass --test-server on a test server\n");
        return 2;
    }

    // The stop signals wait here instead of interrupting the serving threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before Start: new threads inherit the mask of the thread that creates them,
    // and sigwait needs its signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the other end has closed then returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    auto host = platform::net::ServerHost::Start(s);
    if (!host) {
        std::fprintf(stderr, "vexmora-server: %s\n", host.Err().Report().c_str());
        return 1;
    }
    // Which key, never the key itself.
    std::fprintf(stderr, "vexmora-server: receipt key: %s (fingerprint %s)\n",
                 s.receiptKey == platform::store::StoreSandbox::kDefaultReceiptKey
                     ? "the store sandbox's public test key"
                     : "VEXMORA_STORE_RECEIPT_KEY",
                 Fingerprint(s.receiptKey).c_str());
    // The port comes from the running host, since s.port may be 0 where the real one was picked at
    // start.
    std::printf("vexmora-server: listening on %s:%d, data in %s\n", s.host.c_str(), host.Value()->Port(),
                s.dataDir.c_str());
    // Stdout is buffered in full when it is a pipe or file, so without the flush a program waiting
    // for this line would not see it while the server runs.
    std::fflush(stdout);
    int sig = 0;
    // Blocks the main thread until SIGINT or SIGTERM is pending, so the shutdown below runs as
    // ordinary code and not inside a signal handler.
    sigwait(&stopSignals, &sig);
    std::fprintf(stderr, "vexmora-server: stopping (signal %d)\n", sig);
    host.Value()->Stop();
    std::fprintf(stderr, "vexmora-server: stopped\n");
    return 0;
}
