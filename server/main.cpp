// vexmora-server: the game-backend and rooms services for games on other machines.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Resources.h"
#include "platform/net/ServerHost.h"
#include "platform/store/StoreSandbox.h"

namespace {

const char* kUsage =
    "usage: vexmora-server [--listen ADDR:PORT] [--data-dir DIR] [--content DIR] [--cert FILE --key FILE]\n"
    "  --listen ADDR:PORT  where to serve, TCP (backend) and UDP (rooms) alike; default 127.0.0.1:7750,\n"
    "                      port 0 picks a free one (printed at start)\n"
    "  --data-dir DIR      where backend.sqlite lives; default the user's data folder + /server\n"
    "  --content DIR       the content folder whose title data and catalogues are published\n"
    "  --cert FILE --key FILE  serve the backend's calls over HTTPS\n"
    "  --max-requests N    backend requests a connection may make per second (default 200)\n"
    "The setting VEXMORA_STORE_RECEIPT_KEY (environment) is the store's receipt-signing key.\n";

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
    // The key lives in a setting; the default is the store sandbox's own.
    const char* key = std::getenv("VEXMORA_STORE_RECEIPT_KEY");
    s.receiptKey = key && *key ? key : platform::store::StoreSandbox::kDefaultReceiptKey;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--max-requests" && (v = next())) {
            s.maxRequestsPerSecond = std::atoi(v);
        } else {
            std::fprintf(stderr, "vexmora-server: unknown or incomplete argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    s.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

    // The stop signals wait here instead of interrupting the serving threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto host = platform::net::ServerHost::Start(s);
    if (!host) {
        std::fprintf(stderr, "vexmora-server: %s\n", host.Err().Report().c_str());
        return 1;
    }
    std::printf("vexmora-server: listening on %s:%d, data in %s\n", s.host.c_str(), host.Value()->Port(),
                s.dataDir.c_str());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::fprintf(stderr, "vexmora-server: stopping (signal %d)\n", sig);
    host.Value()->Stop();
    std::fprintf(stderr, "vexmora-server: stopped\n");
    return 0;
}
