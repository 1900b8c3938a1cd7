/*
 * Serves BackendService as POST /v1/<operation> with a JSON body, over plain HTTP or TLS. Start
 * binds a GuardedServer and runs its accept loop on one thread; pool threads each serve one
 * connection at a time. The Gate admits a connection, a GuardedStream puts deadlines on its reads
 * and writes, and each matched request reaches Impl::Handle, which reads the body, counts the
 * rate, looks the operation up in the Handlers table and writes the answer. Settings and Gate live
 * in Impl and are held by reference elsewhere, so Impl must outlive the serving threads. Stop
 * raises the Gate's flag first, so waiting connections give up before the accept thread is joined.
 */
#include "platform/net/BackendHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/net/BackendWire.h"

namespace platform::net {

using namespace backend;

namespace {

using Handler = std::function<Json(BackendService&, const std::string& ticket, const Json& body)>;

template <class T>
Json Answer(const Result<T>& r) {
    return ReplyJson(r);
}

std::vector<std::string> Texts(const Json& j, const char* name) {
    return Field<std::vector<std::string>>(j, name);
}

// Every operation a signed-in game may call, by the name BackendClient gives it.
const std::map<std::string, Handler>& Handlers() {
    // Built on the first call, under the language's guard for local statics, and const afterwards,
    // so the pool threads search it without a lock. The entries capture nothing; all they need
    // comes in as arguments.
    static const std::map<std::string, Handler> table = {
        {"LoginWithCustomID", [](BackendService& s, const std::string&, const Json& b) {
             // The ticket is ignored in the sign-in entries: the caller has none yet, and the
             // SignInResult sent back carries the new one.
             return Answer(s.LoginWithCustomID(Field<std::string>(b, "titleId"), Field<std::string>(b, "customId"),
                                               Field<bool>(b, "createAccount")));
         }},
        {"LoginWithFacebook", [](BackendService& s, const std::string&, const Json& b) {
             return Answer(s.LoginWithFacebook(Field<std::string>(b, "titleId"), Field<std::string>(b, "accessToken"),
                                               Field<bool>(b, "createAccount")));
         }},
        {"LoginWithGoogle", [](BackendService& s, const std::string&, const Json& b) {
             return Answer(s.LoginWithGoogle(Field<std::string>(b, "titleId"), Field<std::string>(b, "serverAuthCode"),
                                             Field<bool>(b, "createAccount")));
         }},
        {"LinkFacebookAccount", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkFacebookAccount(t, Field<std::string>(b, "accessToken"), Field<bool>(b, "forceLink")));
         }},
        {"LinkGoogleAccount", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkGoogleAccount(t, Field<std::string>(b, "serverAuthCode"), Field<bool>(b, "forceLink")));
         }},
        {"LinkCustomID", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.LinkCustomID(t, Field<std::string>(b, "customId"), Field<bool>(b, "forceLink")));
         }},
        {"GetPlayerProfile", [](BackendService& s, const std::string& t, const Json& b) {
             // The ticket says who asks and playFabId whose profile is wanted. The two are not
             // compared here; what a caller may see is the service's decision.
             return Answer(s.GetPlayerProfile(t, Field<std::string>(b, "playFabId")));
         }},
        {"GetUserAccountInfo",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetUserAccountInfo(t)); }},
        {"UpdateUserTitleDisplayName", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserTitleDisplayName(t, Field<std::string>(b, "displayName")));
         }},
        {"GetPlayersInSegment", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetPlayersInSegment(t, Field<std::string>(b, "segmentId")));
         }},
        {"GetTitleData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetTitleData(t, Texts(b, "keys")));
         }},
        {"SetTitleData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.SetTitleData(t, Field<std::string>(b, "key"), Field<std::string>(b, "value")));
         }},
        {"GetUserData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetUserData(t, Field<std::string>(b, "playFabId"), Texts(b, "keys")));
         }},
        {"UpdateUserData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserData(t, Field<TextMap>(b, "data"), Texts(b, "keysToRemove")));
         }},
        {"AddUserVirtualCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.AddUserVirtualCurrency(t, Field<std::string>(b, "code"), Field<int>(b, "amount")));
         }},
        {"SubtractUserVirtualCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.SubtractUserVirtualCurrency(t, Field<std::string>(b, "code"), Field<int>(b, "amount")));
         }},
        {"UpdateUserDataAndCurrency", [](BackendService& s, const std::string& t, const Json& b) {
             // The request id is optional: an older client sends none.
             const std::string id = b.contains("requestId") ? Field<std::string>(b, "requestId") : std::string();
             // Data and currency changes go to the service in one call, with an empty id when the
             // client sent none. Splitting this into two calls would let one half succeed without
             // the other.
             return Answer(s.UpdateUserDataAndCurrency(t, Field<TextMap>(b, "data"),
                                                       Field<std::vector<CurrencyChange>>(b, "changes"), id));
         }},
        {"GetUserInventory",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetUserInventory(t)); }},
        {"GetCatalogItems", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetCatalogItems(t, Field<std::string>(b, "catalogVersion")));
         }},
        {"PurchaseItem", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.PurchaseItem(t, Field<std::string>(b, "catalogVersion"), Field<std::string>(b, "itemId"),
                                          Field<int>(b, "price"), Field<std::string>(b, "currency")));
         }},
        {"RedeemStoreReceipt", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(
                 s.RedeemStoreReceipt(t, Field<std::string>(b, "catalogVersion"), Field<std::string>(b, "receipt")));
         }},
        {"UpdatePlayerStatistics", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdatePlayerStatistics(t, Field<std::vector<StatisticUpdate>>(b, "updates")));
         }},
        {"GetPlayerStatistics",
         [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetPlayerStatistics(t)); }},
        {"GetLeaderboard", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetLeaderboard(t, Field<std::string>(b, "statisticName"), Field<int>(b, "startPosition"),
                                            Field<int>(b, "maxResults")));
         }},
        {"GetLeaderboardAroundPlayer", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetLeaderboardAroundPlayer(t, Field<std::string>(b, "statisticName"),
                                                        Field<int>(b, "maxResults")));
         }},
        {"UpdateUserPublisherData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.UpdateUserPublisherData(t, Field<TextMap>(b, "data")));
         }},
        {"GetUserPublisherData", [](BackendService& s, const std::string& t, const Json& b) {
             return Answer(s.GetUserPublisherData(t, Field<std::string>(b, "playFabId")));
         }},
        {"GetTime", [](BackendService& s, const std::string& t, const Json&) { return Answer(s.GetTime(t)); }},
    };
    return table;
}

// Gives refusals made by the HTTP layer the form {"error": {"code": ..., "message": ...}}, so a
// client can decode them with ErrorFromJson.
std::string ErrorBody(ErrorCode code, const std::string& message) {
    return Json{{"error", ErrorJson(MakeError(code, message))}}.dump();
}

using Clock = std::chrono::steady_clock;

// The numeric address of the peer, used as the key for connection counts. When it cannot be read
// the result is "?", so such connections share one count.
std::string PeerIp(int sock) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    char ip[INET6_ADDRSTRLEN] = "?";
    if (getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        if (a.ss_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&a)->sin_addr, ip, sizeof ip);
        else if (a.ss_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr, ip, sizeof ip);
    }
    return ip;
}

// What the connections share: how many each address holds, and whether the server stops.
class Gate {
public:
    // Keeps a reference, not a copy: Impl constructs its Gate before Start fills in the settings,
    // and the Gate must see the later values.
    Gate(const HttpServerSettings& s) : settings(s) {}
    // Takes a place for one connection. A true result must be paired with exactly one Leave, a
    // false one with none. With a limit of 8, the eighth connection finds 7 and raises it to 8;
    // the ninth finds 8 and is refused.
    bool Enter(const std::string& ip) {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        int& n = perAddress[ip];
        if (n >= settings.maxConnectionsPerAddress) {
            if (n == settings.maxConnectionsPerAddress) Note(ip);
            return false;
        }
        ++n;
        return true;
    }
    void Leave(const std::string& ip) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(ip);
        // An entry goes away with its last connection, so the map holds connected addresses and
        // does not grow with every address ever seen.
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }
    // Waiting connections notice within a fraction of a second; answers being written get a
    // second more.
    void Stop() {
        std::lock_guard lock(mutex);
        // The time is stored before the flag is raised, so a thread that sees stopping set also
        // gets a valid StoppedAt.
        stoppedAt = Clock::now();
        stopping = true;
    }
    // Reads the atomic without the mutex, because every waiting connection asks this several times
    // a second.
    bool Stopping() const { return stopping; }
    Clock::time_point StoppedAt() const {
        std::lock_guard lock(mutex);
        return stoppedAt;
    }

private:
    // One line per address and ten seconds, however many connections it tries.
    void Note(const std::string& ip) {
        // Runs inside Enter with the mutex held, so the log callback must be quick and must not
        // come back into this Gate, for example by stopping the server.
        auto now = Clock::now();
        // A bound on memory. Forgetting the times only means that an address may be logged again
        // before its ten seconds are over.
        if (lastNoted.size() > 10000) lastNoted.clear();
        auto& last = lastNoted[ip];
        // A default time point marks an address not noted before. Refusals at 0, 3 and 9 seconds
        // give one line; one at 11 seconds gives the next.
        if (last != Clock::time_point() && now - last < std::chrono::seconds(10)) return;
        last = now;
        if (settings.log)
            settings.log("backend server: " + ip + " holds " + std::to_string(settings.maxConnectionsPerAddress) +
                         " connections; more are closed");
    }
    const HttpServerSettings& settings;
    mutable std::mutex mutex;
    std::map<std::string, int> perAddress;
    std::map<std::string, Clock::time_point> lastNoted;
    Clock::time_point stoppedAt;
    std::atomic<bool> stopping{false};
};

// A connection's socket (plain or TLS) that never blocks past its deadlines: a client that
// sends or reads slowly is cut instead of holding a serving thread.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(int sock, SSL* ssl, const HttpServerSettings& s, const Gate& gate)
        : sock(sock), ssl(ssl), settings(s), gate(gate) {}
    // Sets the absolute limit for the waits that follow. The connection loop moves it for each
    // phase: handshake, idle wait, request.
    void Deadline(int ms) { deadline = Clock::now() + std::chrono::milliseconds(ms); }

    // Waits for `events` up to `ms` and the deadline; false on a timeout, a stop or an error.
    bool Wait(short events, int ms) const {
        // The nearer limit wins. With 2000 ms left of the request and a read timeout of 5000 ms,
        // the wait ends after 2000 ms, so a client sending a byte now and then cannot stretch a
        // request.
        auto until = std::min(deadline, Clock::now() + std::chrono::milliseconds(ms));
        for (;;) {
            if (gate.Stopping()) {
                // After a stop nothing more is read, but an answer being written may go on until
                // one second after the stop, or until its own earlier limit.
                if (events & POLLIN) return false;
                until = std::min(until, gate.StoppedAt() + std::chrono::seconds(1));
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{sock, events, 0};
            // Sleeps in slices of at most 200 ms, since nothing wakes poll when the server stops.
            // An idle wait of 5000 ms therefore notices a stop after about 200 ms at the latest.
            int r = ::poll(&p, 1, int(std::min<long long>(left, 200)));
            // A hang-up or socket error also counts as ready here; the read or write that follows
            // then reports it.
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }
    // OpenSSL may already hold decrypted bytes of the next request. Poll cannot see those, and
    // without the SSL_pending test the connection would sit idle with a request waiting.
    bool WaitReadable(int ms) const { return (ssl && SSL_pending(ssl) > 0) || Wait(POLLIN, ms); }

    // The TLS handshake, within the request deadline.
    bool Handshake() {
        for (;;) {
            int r = SSL_accept(ssl);
            if (r == 1) return true;
            int e = SSL_get_error(ssl, r);
            // On a non-blocking socket the handshake stops whenever it needs the network. It is
            // repeated after the socket is ready in the direction asked for; a timeout or any
            // other error ends it.
            if (e == SSL_ERROR_WANT_READ ? !Wait(POLLIN, settings.readTimeoutMs)
                : e == SSL_ERROR_WANT_WRITE ? !Wait(POLLOUT, settings.writeTimeoutMs)
                                            : true)
                return false;
        }
    }

    bool is_readable() const override { return WaitReadable(settings.readTimeoutMs); }
    bool is_writable() const override { return Wait(POLLOUT, settings.writeTimeoutMs); }
    // Returns the bytes received, which may be fewer than asked for, and -1 on an error or
    // timeout. A plain connection closed by the peer gives 0, while a TLS close gives -1.
    ssize_t read(char* ptr, size_t size) override {
        for (;;) {
            short want = POLLIN;
            if (ssl) {
                // SSL_get_error also looks at this thread's error queue. An entry left by another
                // connection served on the same pool thread would make a mere "try again" look
                // fatal.
                ERR_clear_error();
                // SSL_read takes an int length, so the size is capped at 1 MiB before the cast.
                int r = SSL_read(ssl, ptr, int(std::min<size_t>(size, 1 << 20)));
                if (r > 0) return r;
                int e = SSL_get_error(ssl, r);
                // TLS may have to send protocol data before it can read on; waiting for input then
                // could stall both sides.
                if (e == SSL_ERROR_WANT_WRITE) want = POLLOUT;
                else if (e != SSL_ERROR_WANT_READ) return -1;
            } else {
                ssize_t r = ::recv(sock, ptr, size, MSG_DONTWAIT);
                if (r >= 0) return r;
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
            }
            // An interrupted call comes here too and is simply tried again once the socket is
            // ready.
            if (!Wait(want, settings.readTimeoutMs)) return -1;
        }
    }
    // Sends everything or fails: the result is the full size or -1, never a part.
    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        auto until = Clock::now() + std::chrono::milliseconds(settings.writeTimeoutMs);
        // The service may have used up the request deadline before the answer is ready. If it
        // expired 2 seconds ago, the write still gets a full writeTimeoutMs from now; a later
        // deadline is kept.
        deadline = std::max(deadline, until);
        while (sent < size) {
            short want = POLLOUT;
            if (ssl) {
                ERR_clear_error();
                // After a "want" result, sent is unchanged, so the retry passes the same pointer
                // and length, as OpenSSL requires for an unfinished write.
                int r = SSL_write(ssl, ptr + sent, int(std::min<size_t>(size - sent, 1 << 20)));
                if (r > 0) {
                    sent += size_t(r);
                    continue;
                }
                int e = SSL_get_error(ssl, r);
                if (e == SSL_ERROR_WANT_READ) want = POLLIN;
                else if (e != SSL_ERROR_WANT_WRITE) return -1;
            } else {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return;
                // otherwise SIGPIPE could end the whole process.
                ssize_t r = ::send(sock, ptr + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (r >= 0) {
                    sent += size_t(r);
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
            }
            if (!Wait(want, settings.writeTimeoutMs)) return -1;
        }
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return sock; }

private:
    // Fills in the numeric address and the port in host byte order. If the call fails or the
    // family is neither IPv4 nor IPv6, the address is empty and the port 0.
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        int r = remote ? getpeername(sock, reinterpret_cast<sockaddr*>(&a), &len)
                       : getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len);
        char text[INET6_ADDRSTRLEN] = "";
        port = 0;
        if (r == 0 && a.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&a);
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (r == 0 && a.ss_family == AF_INET6) {
            auto* in = reinterpret_cast<sockaddr_in6*>(&a);
            inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
            port = ntohs(in->sin6_port);
        }
        ip = text;
    }
    int sock;
    SSL* ssl;
    const HttpServerSettings& settings;
    const Gate& gate;
    Clock::time_point deadline = Clock::now();
};

// Set by a handler that refuses with "Connection: close" (on the serving thread, inside the
// request): what is left on the connection is not read as the next request.
thread_local bool closeAfterAnswer = false;

// The HTTP server with its connections served by GuardedStream: caps per address, deadlines
// on every read and write, and a stop that cuts whatever waits.
template <class Base>
class GuardedServer : public Base {
public:
    // The settings and the gate are kept by reference and must outlive the server; the remaining
    // arguments go to the library's constructor.
    template <class... Args>
    GuardedServer(const HttpServerSettings& s, Gate& gate, Args&&... args)
        : Base(std::forward<Args>(args)...), settings(s), gate(gate) {
        // A connection keeps its pool thread until it closes, idle time included, so this number
        // caps the connections served at once. Further ones queue for a thread. Zero or less
        // becomes 1.
        int threads = std::max(1, s.threads);
        // The library calls this when it starts listening and takes ownership of the pool it
        // returns.
        this->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    }
    // The library listens with a tiny backlog; a burst of games connecting needs more.
    void Backlog(int n) { ::listen(this->svr_sock_, n); }

private:
    // Replaces the library's handling of an accepted socket, for plain and TLS servers alike, and
    // owns the socket from here on: each way out closes it. Runs on a pool thread for the whole
    // life of the connection.
    bool process_and_close_socket(socket_t sock) override {
        std::string ip = PeerIp(sock);
        if (!gate.Enter(ip)) {
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            // The place was not taken, so there is no Leave on this path.
            return true;
        }
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
        // Stays null for plain HTTP, which is how GuardedStream chooses between recv/send and the
        // OpenSSL calls.
        SSL* ssl = nullptr;
        bool ok = true;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) {
            ssl = SSL_new(this->ssl_context());
            ok = ssl && SSL_set_fd(ssl, sock) == 1;
        }
        GuardedStream io(sock, ssl, settings, gate);
        // A new stream's deadline is the moment of its creation, so without this the first wait of
        // the handshake would fail at once.
        io.Deadline(settings.requestTimeoutMs);
        if (ok && ssl) ok = io.Handshake();
        for (int n = 0; ok && n < 1000000 && !gate.Stopping(); ++n) {
            // The wait for the next request gets its own deadline, since the one of the previous
            // request may be nearly used up or already past.
            io.Deadline(settings.idleTimeoutMs);
            if (!io.WaitReadable(settings.idleTimeoutMs)) break;
            // The request clock starts when the first bytes are there, so idle time before them
            // costs the request nothing.
            io.Deadline(settings.requestTimeoutMs);
            bool closed = false;
            // The flag belongs to the pool thread, not the connection. Without the reset a refusal
            // on an earlier connection would close this one after its first answer.
            closeAfterAnswer = false;
            // The loop goes on only if the request was processed, the library did not ask to
            // close, and Handle did not refuse with a close.
            ok = this->process_request(io, false, closed, [](httplib::Request&) {}) && !closed && !closeAfterAnswer;
        }
        // SSL_free does not close a descriptor given by SSL_set_fd, so the socket is closed
        // separately below. The TLS closing message must go out while the socket is still open.
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        gate.Leave(ip);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return true;
    }
    const HttpServerSettings& settings;
    Gate& gate;
};

}  // namespace

// Lives on the heap behind a unique_ptr, so its address stays the same when the owner is moved;
// the request callbacks and the accept thread hold that address.
struct BackendHttpServer::Impl {
    std::shared_ptr<BackendService> service;
    // Must not change once the server runs: the serving threads read it without a lock.
    HttpServerSettings settings;
    Gate gate{settings};
    // Declared after the gate and the settings, so it is destroyed before them.
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    int port = 0;
    bool tls = false;
    // Set when the accept loop returns, so that Start does not wait forever for a loop that ended
    // at once.
    std::atomic<bool> finished{false};
    // Requests per connection in the current second.
    struct Window {
        // A window belongs to one key of the map, an address or a player, and starts with the
        // first request counted in it.
        std::chrono::steady_clock::time_point start;
        int count = 0;
    };
    std::mutex rateMutex;
    std::map<std::string, Window> windows;

    void Log(const std::string& line) const {
        if (settings.log) settings.log(line);
    }

    // Counted per address and per player, so new connections or new sign-ins gain nothing.
    bool Count(const std::string& key, int limit, Clock::time_point now) {
        // The caller must hold rateMutex. With a limit of 200, requests 1 to 200 of a window pass
        // and the 201st is refused but still counted; the first request a second or more after the
        // window's start begins again at 1.
        auto& w = windows[key];
        if (now - w.start >= std::chrono::seconds(1)) {
            w.start = now;
            w.count = 0;
        }
        return ++w.count <= limit;
    }
    bool Admit(const httplib::Request& req, const std::string& ticket) {
        // Asked before the lock is taken, so a slow session lookup does not hold up the counting
        // of other requests. If it gives no player, only the address is counted.
        std::string player = ticket.empty() ? std::string() : service->PlayerOfSession(ticket);
        auto now = Clock::now();
        std::lock_guard lock(rateMutex);
        // Windows a second old would start afresh at their next use, so dropping them loses no
        // count. Done only above 100000 entries, as it walks the whole map.
        if (windows.size() > 100000) {
            for (auto it = windows.begin(); it != windows.end();)
                it = now - it->second.start >= std::chrono::seconds(1) ? windows.erase(it) : std::next(it);
        }
        // The prefixes keep an address and a player with the same text in separate windows.
        bool ok = Count("a " + req.remote_addr, settings.maxRequestsPerAddressPerSecond, now);
        // Count stands before "&& ok" so that the player's window is charged even when the address
        // is already over its limit.
        if (!player.empty()) ok = Count("p " + player, settings.maxRequestsPerSecond, now) && ok;
        return ok;
    }

    // Answers one request. The checks run in a fixed order: body size, whole body, rate,
    // operation, JSON, then the service call; the first failure decides the status.
    void Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        auto from = req.remote_addr + ":" + std::to_string(req.remote_port);
        // The body is read first (so a keep-alive connection stays in step), never past the limit,
        // whether it comes with a length or chunked.
        std::string text;
        bool over = false;
        bool whole = reader([&](const char* data, size_t size) {
            // A body of exactly maxBodyBytes passes, one byte more does not. Returning false makes
            // the reader stop and report failure, so over has to be tested before whole.
            if (text.size() + size > settings.maxBodyBytes) {
                over = true;
                return false;
            }
            text.append(data, size);
            return true;
        });
        if (over) {
            Log("backend server: " + from + " sent an oversized request");
            res.status = 413;
            res.set_header("Connection", "close");
            // The rest of the body is still on the connection and would be taken for the next
            // request's headers.
            closeAfterAnswer = true;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "request body too large"), "application/json");
            return;
        }
        if (!whole) {
            Log("backend server: " + from + " sent a body that ended early");
            res.status = 400;
            res.set_header("Connection", "close");
            closeAfterAnswer = true;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "incomplete body"), "application/json");
            return;
        }
        // Empty when the header is missing, as in a first sign-in.
        std::string ticket = req.get_header_value(kSessionHeader);
        if (!Admit(req, ticket)) {
            Log("backend server: " + from + " over the rate limit; connection closed");
            res.status = 429;
            res.set_header("Connection", "close");
            closeAfterAnswer = true;
            res.set_content(ErrorBody(ErrorCode::ServiceUnavailable, "too many requests"), "application/json");
            return;
        }
        // The first capture of the route's pattern: for /v1/GetTime it is "GetTime".
        std::string op = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
        const auto& table = Handlers();
        auto it = table.find(op);
        if (it == table.end()) {
            Log("backend server: " + from + " asked for an unknown operation");
            res.status = 404;
            // The body has been read completely, so the connection can stay open here and in the
            // refusals below.
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "unknown operation"), "application/json");
            return;
        }
        // Parsing without exceptions gives a discarded value on bad input. An empty body is also
        // malformed, so even GetTime, which ignores its body, needs something like {}.
        Json body = Json::parse(text, nullptr, false);
        if (body.is_discarded()) {
            Log("backend server: " + from + " sent malformed JSON to " + op);
            res.status = 400;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, "malformed JSON"), "application/json");
            return;
        }
        try {
            // A handler decodes its arguments before it calls the service, so a badly formed field
            // throws before anything is changed. An error Result does not alter the HTTP status;
            // it travels in the JSON.
            res.set_content(it->second(*service, ticket, body).dump(), "application/json");
        } catch (const WireError& e) {
            Log("backend server: " + from + " sent a malformed " + op + ": " + e.what());
            res.status = 400;
            res.set_content(ErrorBody(ErrorCode::InvalidRequest, e.what()), "application/json");
        } catch (const std::exception& e) {
            Log("backend server: " + op + " failed: " + e.what());
            res.status = 500;
            // The exception's text goes to the log only; the client gets a general message.
            res.set_content(ErrorBody(ErrorCode::DatabaseError, "internal error"), "application/json");
        }
    }
};

Result<std::unique_ptr<BackendHttpServer>> BackendHttpServer::Start(std::shared_ptr<BackendService> service,
                                                                     HttpServerSettings settings) {
    if (!service) return MakeError(ErrorCode::ServiceUnavailable, "no backend service");
    auto impl = std::make_unique<Impl>();
    impl->service = std::move(service);
    impl->settings = std::move(settings);
    // Refers to the settings inside Impl, not to the parameter, which has been moved from. The
    // server keeps this reference.
    const auto& s = impl->settings;
    if (!s.certFile.empty() || !s.keyFile.empty()) {
        // With just one of the two files given, starting fails rather than falling back to plain
        // HTTP.
        if (s.certFile.empty() || s.keyFile.empty())
            return MakeError(ErrorCode::NotConfigured, "TLS needs both a certificate and a key");
        auto ssl = std::make_unique<GuardedServer<httplib::SSLServer>>(s, impl->gate, s.certFile.c_str(),
                                                                        s.keyFile.c_str());
        if (!ssl->is_valid())
            return MakeError(ErrorCode::NotConfigured, "cannot read the certificate " + s.certFile + " or key " + s.keyFile);
        impl->http = std::move(ssl);
        impl->tls = true;
    } else {
        impl->http = std::make_unique<GuardedServer<httplib::Server>>(s, impl->gate);
    }
    // The callbacks capture this plain pointer, because impl itself is moved into the returned
    // object at the end.
    auto* raw = impl.get();
    impl->http->set_payload_max_length(s.maxBodyBytes);
    // Small requests and answers: never wait for the next segment (Nagle's algorithm).
    impl->http->set_tcp_nodelay(true);
    impl->http->Post(R"(/v1/([A-Za-z]+))",
                     httplib::Server::HandlerWithContentReader(
                         [raw](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) { raw->Handle(req, res, reader); }));
    impl->http->set_error_handler([raw](const httplib::Request& req, httplib::Response& res) {
        // Handle's refusals already carry a body and are left alone. Refusals by the library
        // itself, such as a 404 for an unmatched path, get a JSON body here: "request refused
        // (404)".
        if (!res.body.empty()) return;
        if (res.status == 413) raw->Log("backend server: " + req.remote_addr + " sent an oversized request");
        res.set_content(ErrorBody(ErrorCode::InvalidRequest, "request refused (" + std::to_string(res.status) + ")"),
                        "application/json");
    });
    // With port 0 the system picks a free port and its number is returned; in both branches a
    // failed bind leaves -1.
    if (s.port == 0) impl->port = impl->http->bind_to_any_port(s.host);
    else impl->port = impl->http->bind_to_port(s.host, s.port) ? s.port : -1;
    if (impl->port <= 0)
        return MakeError(ErrorCode::ServiceUnavailable, "cannot listen on " + s.host + ":" + std::to_string(s.port));
    // The cast must name the class created above, which tls records. It comes after the bind,
    // because there is no listening socket before that.
    if (impl->tls) static_cast<GuardedServer<httplib::SSLServer>*>(impl->http.get())->Backlog(s.listenBacklog);
    else static_cast<GuardedServer<httplib::Server>*>(impl->http.get())->Backlog(s.listenBacklog);
    // Started last, once the routes and the socket are ready; listen_after_bind keeps this thread
    // until the server is stopped.
    impl->thread = std::thread([raw] {
        raw->http->listen_after_bind();
        raw->finished = true;
    });
    // A stop before the loop runs would be lost; wait for it.
    while (!raw->http->is_running() && !raw->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::unique_ptr<BackendHttpServer>(new BackendHttpServer(std::move(impl)));
}

BackendHttpServer::BackendHttpServer(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

// The accept thread must be joined before impl goes, since a joinable std::thread ends the program
// when destroyed.
BackendHttpServer::~BackendHttpServer() { Stop(); }

int BackendHttpServer::Port() const { return impl->port; }
bool BackendHttpServer::Tls() const { return impl->tls; }

void BackendHttpServer::Stop() {
    // After the first stop the thread is no longer joinable, so a second call, or the destructor
    // after an explicit Stop, does nothing.
    if (!impl->thread.joinable()) return;
    // The gate comes first so that idle connections let go of their pool threads. The join waits
    // for those threads, so Stop must not be called from a request handler: it would wait for
    // itself.
    impl->gate.Stop();
    impl->http->stop();
    impl->thread.join();
}

}  // namespace platform::net
