/*
 * Puts a RoomsService behind one ENet host. The server thread in Run works the host and the
 * connection table: it greets each accepted peer with a challenge, decodes frames and passes
 * requests to the service. A hello goes to the checker thread for its identity, and the answer
 * comes back to the server thread, which joins the connection to the service and runs the frames
 * held meanwhile. Deliveries may come from any thread; Enqueue encodes them into an outbox that
 * Flush sends. Start sets everything up before the threads run, and Stop joins the server thread
 * before the host is destroyed.
 */
#include "platform/net/RoomsUdpServer.h"

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/backend/BackendService.h"
#include "platform/net/EnetWake.h"
#include "platform/net/RoomsWire.h"

namespace platform::net {

using namespace rooms;
using namespace rooms::detail;
using backend::ErrorCode;
using backend::MakeError;
using backend::Result;

// checkMutex guards checks, checked and checkerStopping, and outMutex guards outbox. While the
// server runs, the rest of the changing state belongs to the server thread, apart from the atomics
// that the public calls use.
struct RoomsUdpServer::Impl {
    std::shared_ptr<RoomsService> service;
    RoomsServerSettings settings;
    ENetHost* host = nullptr;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> dropped{0};
    std::atomic<uint64_t> malformed{0};

    struct Conn {
        int id = 0;
        ENetPeer* peer = nullptr;
        // 0 until the service has taken the connection; Dispatch ignores requests while it is 0.
        int servicePeer = 0;
        bool hello = false;
        std::string from;
        std::string ip;
        std::string challenge;
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point windowStart;
        int windowFrames = 0;
        int badFrames = 0;
        // Signed in by its hello, waiting for the backend's answer; what it sends meanwhile waits.
        bool checking = false;
        uint64_t epoch = 0;
        std::string gameVersion;
        std::vector<Request> held;
    };
    // Hellos are checked against the backend on a thread of their own, so a slow store never
    // holds up the rooms of everyone else.
    struct Check {
        int conn;
        std::string sessionKey, challenge, proof;
    };
    struct Checked {
        int conn;
        std::string identity;
    };
    static constexpr size_t kMaxHeldFrames = 256;
    std::thread checker;
    std::mutex checkMutex;
    std::condition_variable checkWake;
    std::deque<Check> checks;
    std::deque<Checked> checked;
    bool checkerStopping = false;

    void RunChecker() {
        for (;;) {
            Check c;
            {
                std::unique_lock lock(checkMutex);
                checkWake.wait(lock, [&] { return checkerStopping || !checks.empty(); });
                // Stopping comes before any work left in the queue, so pending checks are
                // abandoned at shutdown.
                if (checkerStopping) return;
                c = std::move(checks.front());
                checks.pop_front();
            }
            // Called without the lock, so the server thread can queue and collect checks while
            // this one waits on a slow answer. With no identityOf set, each identity comes out
            // empty.
            std::string identity =
                settings.identityOf ? settings.identityOf(c.sessionKey, c.challenge, c.proof) : std::string();
            {
                std::lock_guard lock(checkMutex);
                checked.push_back({c.conn, std::move(identity)});
            }
            wake.Poke();
        }
    }
    void StopChecker() {
        {
            std::lock_guard lock(checkMutex);
            // Set under the lock, so the checker cannot miss it between testing its condition and
            // going to sleep. The join below waits for a check already running.
            checkerStopping = true;
        }
        checkWake.notify_all();
        if (checker.joinable()) checker.join();
    }
    // The answers of the checker: each connection still there joins the service, then its held frames run.
    void TakeChecked() {
        std::deque<Checked> done;
        {
            std::lock_guard lock(checkMutex);
            done.swap(checked);
        }
        for (auto& d : done) {
            auto it = conns.find(d.conn);
            // The connection may have gone during the check. Ids count up and are not reused, so a
            // late answer cannot land on a newer connection.
            if (it == conns.end()) continue;
            Conn& c = it->second;
            c.checking = false;
            if (d.identity.empty()) Log("rooms server: " + c.from + " has no signed-in session; refused");
            int id = c.id;
            // The callback keeps the id, not the Conn, because a delivery can be made after the
            // connection is gone; Flush looks the id up and discards what has no owner. A return
            // of 0 means the service did not take the connection.
            c.servicePeer = service->ConnectRemote([this, id](std::shared_ptr<Delivery> dl) { Enqueue(id, *dl); },
                                                   c.epoch, c.gameVersion, d.identity);
            if (!c.servicePeer) {
                c.held.clear();
                // Sends whatever the service queued during the call, so it goes out ahead of the
                // close. The entry stays in conns until ENet reports the disconnect, and requests
                // that arrive before then are ignored by Dispatch.
                Flush();
                enet_peer_disconnect_later(c.peer, 0);
                continue;
            }
            auto held = std::move(c.held);
            for (auto& rq : held) {
                auto again = conns.find(id);
                if (again == conns.end()) break;
                Dispatch(again->second, rq);
            }
        }
    }
    std::map<int, Conn> conns;  // the server thread's own
    std::map<std::string, int> perAddress;
    // Starts at 1 because a peer with null data reads back as id 0, which must match no
    // connection.
    int nextConn = 1;
    bool full = false;  // logged once each time the cap is reached

    // Deliveries the service made, waiting for the server thread to send them.
    struct Out {
        int conn;
        std::vector<uint8_t> bytes;
        bool reliable;
    };
    std::mutex outMutex;
    std::deque<Out> outbox;
    EnetWake wake;  // a delivery made off the server thread goes out at once

    void Log(const std::string& line) {
        if (settings.log) settings.log(line);
    }

    // Runs on whichever thread makes the delivery, so it touches no ENet peer and leaves the
    // sending to Flush. One event that is not a stream message makes the whole delivery reliable.
    void Enqueue(int conn, const Delivery& d) {
        bool onlyStreams = true;
        for (auto& e : d.events) {
            auto* m = std::get_if<EvMessage>(&e);
            onlyStreams = onlyStreams && m && m->message->kind == MessageKind::Stream;
        }
        auto bytes = EncodeEvents(d.events);
        bool first;
        {
            std::lock_guard lock(outMutex);
            first = outbox.empty();
            outbox.push_back({conn, std::move(bytes), !onlyStreams});
        }
        if (first) wake.Poke();
    }

    // For the server thread alone. It skips the outbox, so a notice can overtake deliveries still
    // waiting there.
    void SendNow(Conn& c, const std::vector<uint8_t>& bytes, bool reliable) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        enet_peer_send(c.peer, reliable ? 0 : 1, p);
    }

    void Notice(Conn& c, const std::string& text) { SendNow(c, EncodeEvents({EvNotice{text}}), true); }

    // After this the Conn no longer exists, so callers must return without touching it.
    // enet_peer_disconnect_now raises no event on this side, which is why the service and the
    // table are told here.
    void Drop(Conn& c, const std::string& why) {
        Log("rooms server: dropped " + c.from + ": " + why);
        ++dropped;
        if (c.servicePeer) service->Disconnect(c.servicePeer);
        c.servicePeer = 0;
        enet_peer_disconnect_now(c.peer, 0);
        c.peer->data = nullptr;
        Forget(c.id);
    }

    void Forget(int id) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        auto a = perAddress.find(it->second.ip);
        if (a != perAddress.end() && --a->second <= 0) perAddress.erase(a);
        conns.erase(it);
    }

    // A connection refused before it signs in hears why, then is let go.
    void Refuse(ENetPeer* peer, const std::string& why) {
        auto bytes = EncodeEvents({EvNotice{why}});
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        // Lets the notice go out before closing. With its data null, the peer's later events match
        // no connection.
        enet_peer_disconnect_later(peer, 0);
        peer->data = nullptr;
    }

    void OnConnect(ENetPeer* peer) {
        char ipText[64] = "?";
        enet_address_get_host_ip(&peer->address, ipText, sizeof ipText);
        std::string ip = ipText;
        std::string from = ip + ":" + std::to_string(peer->address.port);
        enet_peer_timeout(peer, 0, uint32_t(settings.peerTimeoutMs), uint32_t(settings.peerTimeoutMs));
        // Refused peers do not enter conns: with a cap of 1000 and 1000 connected, the next is
        // told and let go. It uses one of the spare peer slots that Start sets aside.
        if (conns.size() >= settings.maxPeers) {
            if (!full) Log("rooms server: the cap of " + std::to_string(settings.maxPeers) +
                           " connections is reached; new games are told the server is full");
            full = true;
            return Refuse(peer, "the server is full; try again later");
        }
        full = false;
        if (perAddress[ip] >= settings.maxConnectionsPerAddress) {
            Log("rooms server: refused " + from + ": " + std::to_string(settings.maxConnectionsPerAddress) +
                " connections from that address already");
            return Refuse(peer, "too many connections from your address");
        }
        ++perAddress[ip];
        Conn c;
        c.id = nextConn++;
        c.peer = peer;
        c.ip = ip;
        c.from = from;
        c.since = std::chrono::steady_clock::now();
        c.challenge = backend::RandomHex(64);
        // The id travels in the pointer itself, so an event for a removed connection fails the
        // lookup instead of reaching freed memory.
        peer->data = reinterpret_cast<void*>(intptr_t(c.id));
        conns[c.id] = c;
        auto bytes = EncodeChallenge(c.challenge);
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    // Connections that never sign in give their place up.
    void DropSilentHellos() {
        auto now = std::chrono::steady_clock::now();
        // Collected first, because Drop erases from conns and would break the loop over it. A
        // connection whose hello is still being checked does not count as silent.
        std::vector<int> late;
        for (auto& [id, c] : conns)
            if (!c.hello && now - c.since > std::chrono::milliseconds(settings.helloTimeoutMs)) late.push_back(id);
        for (int id : late) Drop(conns.at(id), "no hello in time");
    }

    void Flush() {
        std::deque<Out> out;
        {
            std::lock_guard lock(outMutex);
            out.swap(outbox);
        }
        for (auto& o : out) {
            auto it = conns.find(o.conn);
            if (it != conns.end()) SendNow(it->second, o.bytes, o.reliable);
        }
    }

    void OnFrame(Conn& c, const uint8_t* data, size_t size) {
        auto now = std::chrono::steady_clock::now();
        // A window opens with the first frame that comes a second or more after the last one
        // opened. At a limit of 1000, the 1001st frame inside it drops the connection, well formed
        // or not.
        if (now - c.windowStart >= std::chrono::seconds(1)) {
            c.windowStart = now;
            c.windowFrames = 0;
        }
        if (++c.windowFrames > settings.maxFramesPerSecond) return Drop(c, "over the frame rate limit");
        if (size > kMaxFrameBytes) return Drop(c, "oversized frame (" + std::to_string(size) + " bytes)");
        Request rq;
        try {
            rq = DecodeRequest(data, size);
        } catch (const FrameError& e) {
            ++malformed;
            // At a limit of 100 the 101st bad frame drops the connection. Those before it get a
            // notice, but the log line is written only when the count is 1.
            if (++c.badFrames > settings.maxMalformedFrames) return Drop(c, "too many malformed frames");
            if (c.badFrames == 1) Log("rooms server: malformed frame from " + c.from + ": " + e.what());
            Notice(c, std::string("malformed frame: ") + e.what());
            return;
        }
        if (!c.hello) {
            auto* hello = std::get_if<RqHello>(&rq);
            if (!hello) {
                ++malformed;
                if (++c.badFrames > settings.maxMalformedFrames) return Drop(c, "too many malformed frames");
                Notice(c, "malformed frame: the connection has not said hello");
                return;
            }
            if (hello->protocol != kRoomsProtocolVersion) return Drop(c, "unknown protocol version");
            // Setting both flags here ends the hello timeout and makes later requests wait in held
            // until TakeChecked clears checking.
            c.hello = true;
            c.checking = true;
            c.epoch = hello->epoch;
            c.gameVersion = hello->gameVersion;
            // The identity is the backend's answer for the session, never a name the client gives.
            {
                std::lock_guard lock(checkMutex);
                // The challenge is the one this server sent, not one taken from the frame, so the
                // proof has to answer this connection.
                checks.push_back({c.id, hello->sessionKey, c.challenge, hello->proof});
            }
            checkWake.notify_one();
            return;
        }
        if (std::holds_alternative<RqHello>(rq)) {
            Notice(c, "malformed frame: hello said twice");
            return;
        }
        if (c.checking) {
            // With 256 requests held, the next one drops the connection, which bounds what a
            // client can pile up during a slow check.
            if (c.held.size() >= kMaxHeldFrames) return Drop(c, "too many frames before its sign-in was checked");
            c.held.push_back(std::move(rq));
            return;
        }
        Dispatch(c, rq);
    }

    void Dispatch(Conn& c, Request& rq) {
        int p = c.servicePeer;
        if (!p) return;
        std::visit(
            [&](auto& q) {
                using T = std::decay_t<decltype(q)>;
                // Picked at compile time by request type. A type with no branch, such as RqHello,
                // compiles and does nothing, so a new request needs its own line here.
                if constexpr (std::is_same_v<T, RqJoinLobby>) service->JoinLobby(p);
                else if constexpr (std::is_same_v<T, RqCreateRoom>) service->CreateRoom(p, q.name, q.options, q.playerProperties);
                else if constexpr (std::is_same_v<T, RqJoinRoom>) service->JoinRoom(p, q.name, q.password, q.playerProperties);
                else if constexpr (std::is_same_v<T, RqLeaveRoom>) service->LeaveRoom(p, q.becomeInactive);
                else if constexpr (std::is_same_v<T, RqSetRoomProperties>) service->SetRoomProperties(p, q.changes);
                else if constexpr (std::is_same_v<T, RqSetPlayerProperties>) service->SetPlayerProperties(p, q.changes);
                else if constexpr (std::is_same_v<T, RqSetMasterClient>) service->SetMasterClient(p, q.actor);
                else if constexpr (std::is_same_v<T, RqSend>) {
                    // The sender is stamped by the service, whatever the frame said.
                    for (auto& m : q.messages) m->sender = 0;
                    service->Send(p, q.messages);
                }
            },
            rq);
    }

    void Run() {
        auto lastSweep = std::chrono::steady_clock::now();
        while (!stopping) {
            // Comes before Flush, so what the service queues while a connection joins goes out in
            // the same pass.
            TakeChecked();
            Flush();
            if (std::chrono::steady_clock::now() - lastSweep > std::chrono::milliseconds(100)) {
                lastSweep = std::chrono::steady_clock::now();
                DropSilentHellos();
            }
            ENetEvent ev;
            int got = wake.Service(host, &ev, 5);
            while (got > 0) {
                if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                    OnConnect(ev.peer);
                } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                    auto it = conns.find(int(reinterpret_cast<intptr_t>(ev.peer->data)));
                    if (it != conns.end()) OnFrame(it->second, ev.packet->data, ev.packet->dataLength);
                    // A received packet is the receiver's to free, and that happens here even if
                    // OnFrame dropped the connection.
                    enet_packet_destroy(ev.packet);
                } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                    auto it = conns.find(int(reinterpret_cast<intptr_t>(ev.peer->data)));
                    if (it != conns.end()) {
                        // A client that went away (or stopped answering) leaves its room.
                        if (it->second.servicePeer) service->Disconnect(it->second.servicePeer);
                        Forget(it->first);
                    }
                    ev.peer->data = nullptr;
                }
                got = enet_host_check_events(host, &ev);
            }
        }
        StopChecker();
        // Going: every client hears it from the service, then the connections close.
        service->SetAvailable(false);
        Flush();
        for (auto& [id, c] : conns) enet_peer_disconnect_later(c.peer, 0);
        enet_host_flush(host);
        // Gives clients up to 200 ms to confirm the close. The loop ends sooner once conns is
        // empty, and a client that does not answer cannot hold it longer.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        ENetEvent ev;
        while (!conns.empty() && std::chrono::steady_clock::now() < until) {
            if (enet_host_service(host, &ev, 5) <= 0) continue;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) conns.erase(int(reinterpret_cast<intptr_t>(ev.peer->data)));
            else if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        }
    }
};

Result<std::unique_ptr<RoomsUdpServer>> RoomsUdpServer::Start(std::shared_ptr<RoomsService> service,
                                                               RoomsServerSettings settings) {
    if (!service) return MakeError(ErrorCode::ServiceUnavailable, "no rooms service");
    enet_initialize();
    auto impl = std::make_unique<Impl>();
    impl->service = std::move(service);
    impl->settings = std::move(settings);
    ENetAddress address{};
    if (enet_address_set_host(&address, impl->settings.host.c_str()) != 0)
        return MakeError(ErrorCode::NotConfigured, "unknown host " + impl->settings.host);
    address.port = uint16_t(impl->settings.port);
    // ENet numbers a host's peers in 12 bits; the 32 above the cap are for refusals.
    if (impl->settings.maxPeers + 32 > ENET_PROTOCOL_MAXIMUM_PEER_ID)
        return MakeError(ErrorCode::NotConfigured, "at most " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID - 32) +
                                                       " rooms connections in one server");
    // Room above the caps, so a game past them can still be told why it is refused.
    impl->host = enet_host_create(&address, impl->settings.maxPeers + 32, 2, 0, 0);
    if (!impl->host)
        return MakeError(ErrorCode::ServiceUnavailable,
                         "cannot listen on UDP " + impl->settings.host + ":" + std::to_string(impl->settings.port));
    // Frames past the limit are refused by ENet itself before they are put together.
    impl->host->maximumPacketSize = kMaxFrameBytes;
    // Half-open connections from one address are capped by ENet itself, before any frame.
    impl->host->duplicatePeers = size_t(impl->settings.maxConnectionsPerAddress) + 2;
    // With port 0 the system picks one, so the real number is read from the socket for Port().
    if (impl->settings.port == 0) {
        ENetAddress bound{};
        enet_socket_get_address(impl->host->socket, &bound);
        impl->port = bound.port;
    } else {
        impl->port = impl->settings.port;
    }
    // The Impl stays at the same address when its unique_ptr moves into the server, so the threads
    // may keep this pointer.
    auto* raw = impl.get();
    impl->checker = std::thread([raw] { raw->RunChecker(); });
    impl->thread = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<RoomsUdpServer>(new RoomsUdpServer(std::move(impl)));
}

RoomsUdpServer::RoomsUdpServer(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

RoomsUdpServer::~RoomsUdpServer() { Stop(); }

int RoomsUdpServer::Port() const { return impl->port; }
uint64_t RoomsUdpServer::DroppedConnections() const { return impl->dropped; }
// Counts frames that fail to decode and requests sent before the hello; a second hello is not
// included.
uint64_t RoomsUdpServer::MalformedFrames() const { return impl->malformed; }

void RoomsUdpServer::Stop() {
    if (!impl->thread.joinable()) return;
    impl->stopping = true;
    impl->wake.Poke();
    // The host is destroyed after this join, since the server thread uses it until Run returns.
    impl->thread.join();
    enet_host_destroy(impl->host);
    impl->host = nullptr;
}

}  // namespace platform::net
