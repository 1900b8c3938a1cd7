/*
 * Runs one client connection to the rooms server on a thread of its own. Connect starts a session
 * thread that opens an ENet host, waits for the server's challenge, answers with a hello, then
 * loops, sending what the game has queued and handing decoded events to `deliver`. The request
 * calls just encode a frame into the session's outbox and leave the sending to that thread;
 * without a session they do nothing. Stop and Sever set flags under the session's mutex, poke the
 * thread awake and join it before the session is freed.
 */
#include "platform/net/RoomsLink.h"

#include <enet/enet.h>

#include <condition_variable>
#include <deque>

#include "platform/backend/BackendService.h"
#include "platform/net/EnetWake.h"
#include "platform/net/RoomsWire.h"

namespace platform::net {

using namespace rooms;
using namespace rooms::detail;

// The mutex guards outbox, stopping and sever, which the game's side writes and the session thread
// reads. epoch is set before the thread starts and does not change after, so it is read without
// the lock.
struct RoomsLink::Session {
    uint64_t epoch = 0;
    std::thread thread;
    std::mutex mutex;
    struct Out {
        std::vector<uint8_t> bytes;
        bool reliable;
    };
    std::deque<Out> outbox;
    bool stopping = false;
    bool sever = false;
    EnetWake wake;  // what the game queues goes out at once
};

RoomsLink::RoomsLink(RoomsLinkSettings s, Deliver d) : settings(std::move(s)), deliver(std::move(d)) {}

RoomsLink::~RoomsLink() { Stop(); }

// Joins the session thread, so it must not be called from inside `deliver`, which runs on that
// thread. The flag is set before the poke, so the woken loop finds it; frames still in the outbox
// are not sent.
void RoomsLink::Stop() {
    if (!session) return;
    {
        std::lock_guard lock(session->mutex);
        session->stopping = true;
    }
    session->wake.Poke();
    session->thread.join();
    session.reset();
}

void RoomsLink::Sever() {
    if (!session) return;
    {
        std::lock_guard lock(session->mutex);
        // Both flags are set under one lock, so the thread cannot see stopping without sever and
        // send the goodbye.
        session->sever = true;
        session->stopping = true;
    }
    session->wake.Poke();
    session->thread.join();
    session.reset();
}

int RoomsLink::Connect(RoomsClient*, engine::World*, uint64_t epoch, const std::string& gameVersion,
                       const std::string&, const NetworkConditions&) {
    Stop();
    session = std::make_unique<Session>();
    session->epoch = epoch;
    // The hello answers the server's challenge with the ticket, which itself stays here.
    std::string ticket = settings.sessionTicket ? settings.sessionTicket() : std::string();
    Session* s = session.get();
    s->thread = std::thread([this, s, ticket, gameVersion] {
        auto helloFor = [&](const std::string& challenge) {
            RqHello hello;
            hello.epoch = s->epoch;
            hello.gameVersion = gameVersion;
            if (!ticket.empty()) {
                hello.sessionKey = backend::RoomsSessionKey(ticket);
                hello.proof = backend::RoomsProof(ticket, challenge);
            }
            return EncodeRequest(hello);
        };
        bool greeted = false;
        uint64_t sequence = 0;
        bool connected = false, welcomed = false;
        auto hand = [&](std::vector<Event> events) {
            auto d = std::make_shared<Delivery>();
            d->epoch = s->epoch;
            d->sequence = ++sequence;
            d->events = std::move(events);
            deliver(std::move(d));
        };
        // However it ends, the client hears it once: a failed connect, or a lost connection.
        auto ended = [&] {
            std::vector<Event> ev;
            // An end before EvConnected has been seen, by refusal, timeout or ENet failure, counts
            // as a failed connect; after it, as a lost connection.
            if (welcomed) ev.emplace_back(EvDisconnected{DisconnectCause::DisconnectByServer});
            else ev.emplace_back(EvConnectFailed{DisconnectCause::ServiceUnavailable});
            hand(std::move(ev));
        };
        // A client host: no bound address, one peer, two channels (0 reliable, 1 for streams) and
        // no bandwidth limits.
        ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        ENetPeer* server = nullptr;
        if (host && enet_address_set_host(&address, settings.host.c_str()) == 0) {
            address.port = uint16_t(settings.port);
            server = enet_host_connect(host, &address, 2, 0);
        }
        if (!server) {
            if (host) enet_host_destroy(host);
            ended();
            return;
        }
        // Minimum and maximum are the same, so the number of resends does not matter: at 5000, a
        // reliable packet left unacknowledged for five seconds ends the connection. ENet's own
        // pings keep this working on a quiet link.
        enet_peer_timeout(server, 0, uint32_t(settings.timeoutMs), uint32_t(settings.timeoutMs));
        for (;;) {
            std::deque<Session::Out> out;
            {
                std::lock_guard lock(s->mutex);
                if (s->stopping) {
                    // A closed game says goodbye; a severed one just stops answering.
                    if (!s->sever && connected) {
                        enet_peer_disconnect(server, 0);
                        enet_host_flush(host);
                    }
                    break;
                }
                // Frames queued before the hello stay in the outbox, since the server counts a
                // request sent ahead of it as malformed. The swap takes the whole queue, so the
                // lock is not held while sending.
                if (greeted) out.swap(s->outbox);
            }
            for (auto& o : out) {
                ENetPacket* packet =
                    enet_packet_create(o.bytes.data(), o.bytes.size(), o.reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
                enet_peer_send(server, o.reliable ? 0 : 1, packet);
            }
            ENetEvent ev;
            int got = s->wake.Service(host, &ev, 5);
            if (got < 0) {
                ended();
                break;
            }
            if (got == 0) continue;
            if (ev.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE && !greeted) {
                std::string challenge;
                bool ok = DecodeChallenge(ev.packet->data, ev.packet->dataLength, challenge);
                if (ok) {
                    auto hello = helloFor(challenge);
                    enet_peer_send(server, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
                    greeted = true;
                    enet_packet_destroy(ev.packet);
                    continue;
                }
                // A refusal before the challenge (the server is full): its events say why.
                std::vector<Event> events;
                try {
                    events = DecodeEvents(ev.packet->data, ev.packet->dataLength);
                } catch (const FrameError&) {
                    ok = false;
                }
                enet_packet_destroy(ev.packet);
                // The loop goes on after a refusal: the server's disconnect follows and brings the
                // failed connect through ended().
                if (ok) hand(std::move(events));
            } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                std::vector<Event> events;
                bool ok = true;
                try {
                    events = DecodeEvents(ev.packet->data, ev.packet->dataLength);
                } catch (const FrameError&) {
                    ok = false;
                }
                enet_packet_destroy(ev.packet);
                if (!ok) {
                    // A server that speaks nonsense is as good as gone.
                    enet_peer_disconnect_now(server, 0);
                    ended();
                    break;
                }
                for (auto& e : events)
                    if (std::holds_alternative<EvConnected>(e)) welcomed = true;
                // Refreshed with each frame decoded after the hello; atomic because RoundTripMs
                // may be called on another thread.
                rtt = int(server->roundTripTime);
                hand(std::move(events));
            } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                ended();
                break;
            }
        }
        enet_host_destroy(host);
    });
    // A link has one connection, so its peer number is a fixed 1 and the other calls ignore
    // theirs. This returns before anything is connected; success or failure comes through
    // `deliver`.
    return 1;
}

void RoomsLink::Queue(std::vector<uint8_t> frame, bool reliable) {
    if (!session) return;
    bool first;
    {
        std::lock_guard lock(session->mutex);
        first = session->outbox.empty();
        session->outbox.push_back({std::move(frame), reliable});
    }
    // The thread takes the whole outbox at once, so only the first frame needs a poke: three
    // frames queued before it wakes make one poke.
    if (first) session->wake.Poke();
}

void RoomsLink::Disconnect(int) { Stop(); }
void RoomsLink::JoinLobby(int) { Queue(EncodeRequest(RqJoinLobby{}), true); }
void RoomsLink::CreateRoom(int, const std::string& name, const RoomOptions& options, const Properties& playerProps) {
    Queue(EncodeRequest(RqCreateRoom{name, options, playerProps}), true);
}
void RoomsLink::JoinRoom(int, const std::string& name, const std::string& password, const Properties& playerProps) {
    Queue(EncodeRequest(RqJoinRoom{name, password, playerProps}), true);
}
void RoomsLink::LeaveRoom(int, bool becomeInactive) { Queue(EncodeRequest(RqLeaveRoom{becomeInactive}), true); }
void RoomsLink::SetRoomProperties(int, const Properties& changes) {
    Queue(EncodeRequest(RqSetRoomProperties{changes}), true);
}
void RoomsLink::SetPlayerProperties(int, const Properties& changes) {
    Queue(EncodeRequest(RqSetPlayerProperties{changes}), true);
}
void RoomsLink::SetMasterClient(int, int actor) { Queue(EncodeRequest(RqSetMasterClient{actor}), true); }
void RoomsLink::Send(int, std::vector<std::shared_ptr<Message>>& messages) {
    // Stream updates may be lost or skipped; anything else must arrive, in order.
    bool onlyStreams = true;
    // One other message makes the whole batch reliable: two stream updates and one of another kind
    // go out together on channel 0. An empty list counts as streams.
    for (auto& m : messages) onlyStreams = onlyStreams && m->kind == MessageKind::Stream;
    Queue(EncodeRequest(RqSend{messages}), !onlyStreams);
}

}  // namespace platform::net
