#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests that need a real socket. It lives at most
// `lifetimeSeconds` and stops by itself; the destructor stops it at once.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Harness.h"

namespace vtest {

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names lower case
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    bool hang = false;  // keep the connection open and never answer
};

class LoopbackServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    explicit LoopbackServer(Handler handler, double lifetimeSeconds = 20);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    int RequestCount() const { return requests.load(); }
    void Stop();

private:
    void Run(double lifetimeSeconds);
    Handler handler;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::thread thread;
};

// Steps the world until `done` holds, giving worker threads real time between frames; false
// after `wallSeconds`. For answers that come over a real socket.
bool StepUntilAnswered(TestWorld& tw, const std::function<bool()>& done, double wallSeconds = 10);

}  // namespace vtest
