/*
 * Serves canned HTTP replies from a background thread, so that client code can be tested over a
 * real socket. The constructor opens the listening socket and starts Run, which takes one
 * connection at a time through ReadRequest, the handler and the reply. The handler runs on that
 * thread, so state it shares with the test body needs its own synchronisation. StepUntilAnswered
 * is the test's side: it steps the world while the answer is on its way.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace vtest {

LoopbackServer::LoopbackServer(Handler h, double lifetimeSeconds) : handler(std::move(h)) {
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd, 16) != 0) {
        ::close(listenFd);
        // After a failure here no thread starts and the port stays 0; -1 tells Stop that there is
        // nothing to close.
        listenFd = -1;
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread = std::thread([this, lifetimeSeconds] { Run(lifetimeSeconds); });
}

LoopbackServer::~LoopbackServer() { Stop(); }

void LoopbackServer::Stop() {
    stop = true;
    // Join before closing, because Run still polls and accepts on this descriptor. A second call
    // finds no thread to join and -1, and does nothing.
    if (thread.joinable()) thread.join();
    if (listenFd >= 0) ::close(listenFd);
    listenFd = -1;
}

static bool ReadRequest(int fd, HttpRequest& req) {
    std::string data;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    size_t need = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, size_t(n));
        if (headerEnd == std::string::npos) {
            // Searches all the data so far, since the blank line may arrive split over two reads.
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd == std::string::npos) continue;
            size_t lineEnd = data.find("\r\n");
            std::string line = data.substr(0, lineEnd);
            // The path lies between the first and last space: "GET /a?b=1 HTTP/1.1" has them at 3
            // and 10, so six characters from 4 give "/a?b=1", query included.
            size_t s1 = line.find(' '), s2 = line.rfind(' ');
            req.method = line.substr(0, s1);
            req.path = line.substr(s1 + 1, s2 - s1 - 1);
            size_t pos = lineEnd + 2;
            while (pos < headerEnd) {
                size_t e = data.find("\r\n", pos);
                std::string h = data.substr(pos, e - pos);
                size_t c = h.find(':');
                if (c != std::string::npos) {
                    std::string k = h.substr(0, c);
                    for (auto& ch : k) ch = char(std::tolower(static_cast<unsigned char>(ch)));
                    size_t v = h.find_first_not_of(' ', c + 1);
                    // A repeated header keeps its last value.
                    req.headers[k] = v == std::string::npos ? "" : h.substr(v);
                }
                pos = e + 2;
            }
            if (auto it = req.headers.find("content-length"); it != req.headers.end()) need = std::stoul(it->second);
        }
        // With the headers ending at 60 and a content length of 5, the request is complete at 69
        // bytes. Without that header, need stays 0 and the body is empty.
        if (data.size() >= headerEnd + 4 + need) {
            req.body = data.substr(headerEnd + 4, need);
            return true;
        }
    }
    return false;
}

void LoopbackServer::Run(double lifetimeSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(lifetimeSeconds);
    std::vector<int> hanging;
    while (!stop && std::chrono::steady_clock::now() < end) {
        pollfd p{listenFd, POLLIN, 0};
        // The short timeout brings the loop back to check the stop flag and the lifetime even when
        // nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        HttpRequest req;
        if (!ReadRequest(fd, req)) {
            ::close(fd);
            continue;
        }
        ++requests;
        HttpReply reply = handler(req);
        if (reply.hang) {
            // The descriptor stays open so that the client keeps waiting; it is closed when Run
            // ends.
            hanging.push_back(fd);
            continue;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nContent-Type: " +
                          reply.contentType + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body;
        size_t sent = 0;
        while (sent < out.size()) {
            // MSG_NOSIGNAL turns a client that has gone into an error return; otherwise SIGPIPE
            // could end the test process. A send may take just part of the data, hence the loop.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        ::close(fd);
    }
    for (int fd : hanging) ::close(fd);
}

bool StepUntilAnswered(TestWorld& tw, const std::function<bool()>& done, double wallSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Frames of zero length: the world's clock (and so its timeouts) stands still.
        tw.Step(1, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vtest
