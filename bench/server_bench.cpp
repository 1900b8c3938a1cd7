// The rooms through vexmora's server on the loopback, 8 clients in one room: how many routed
// messages a second reach the clients, and the round trip of a remote call and its answer; and a
// backend call's round trip over HTTP on a kept-alive connection.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/RemoteBackend.h"
#include "platform/net/RoomsLink.h"
#include "platform/net/ServerHost.h"

namespace {

using namespace platform;
using rooms::detail::Delivery;
using rooms::detail::EvJoinedRoom;
using rooms::detail::EvJoinedLobby;
using rooms::detail::EvMessage;
using rooms::detail::Message;

// Also the room's maxPlayers, so the last client to join fills the room.
constexpr int kClients = 8;

// One player: its link and what the link's delivery callback reports to the benchmark. The lobby
// and room flags are guarded by mutex and announced through changed, while calls is atomic so the
// benchmark can poll it without taking the lock.
struct Client {
    std::unique_ptr<net::RoomsLink> link;
    std::mutex mutex;
    std::condition_variable changed;
    bool lobby = false, room = false;
    std::atomic<uint64_t> calls{0};
    std::function<void(const Message&)> onCall;

    // The member pointer picks the flag to wait for, as in Wait(&Client::room). The flag is tested
    // before the first sleep, so an event that came before the call isn't missed. After 5 seconds
    // it returns with the flag still false, and the caller isn't told.
    void Wait(bool Client::*flag) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return this->*flag; });
    }
};

// Starts a server on an empty data directory and brings the clients into one room, one after
// another. The constructor returns once each client has seen its join or used up its waits, so the
// benchmarks time no setup.
struct Setup {
    std::string dir;
    std::unique_ptr<net::ServerHost> host;
    std::vector<std::unique_ptr<Client>> clients;

    Setup() {
        // The process id keeps two runs at the same time out of each other's data.
        dir = (std::filesystem::temp_directory_path() / ("vexmora-server-bench-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dir);
        net::ServerHostSettings s;
        // The port isn't fixed in advance: the clients and the backend ask host->Port() for the
        // real one.
        s.port = 0;
        s.dataDir = dir;
        s.maxRoomFramesPerSecond = 1 << 30;  // the limits would cut the measurement short
        s.maxRoomMessagesPerSecond = 1 << 30;
        host = std::move(net::ServerHost::Start(s).Value());
        net::RemoteBackendSettings bs;
        bs.port = host->Port();
        net::RemoteBackend backend(bs);
        for (int i = 0; i < kClients; ++i) {
            auto c = std::make_unique<Client>();
            Client* raw = c.get();
            net::RoomsLinkSettings ls;
            ls.port = host->Port();
            // Each client logs in under its own id, bench-0 to bench-7.
            std::string ticket = backend.LoginWithCustomID("VEXMORA", "bench-" + std::to_string(i), true).Value().sessionTicket;
            // Holds its own copy of the ticket, since the local string ends with this pass of the
            // loop.
            ls.sessionTicket = [ticket] { return ticket; };
            // The callback keeps the raw pointer because c is moved into clients below. The move
            // hands over the unique_ptr only, so the Client stays at the same address.
            c->link = std::make_unique<net::RoomsLink>(ls, [raw](std::shared_ptr<Delivery> d) {
                for (auto& e : d->events) {
                    if (auto* m = std::get_if<EvMessage>(&e)) {
                        // Counted before the handler runs, and the continue below skips the lock,
                        // so the measured message path never takes the mutex.
                        ++raw->calls;
                        if (raw->onCall) raw->onCall(*m->message);
                        continue;
                    }
                    // Setting the flag under the mutex closes the gap between Wait's test and its
                    // sleep, where a notification would be lost.
                    std::lock_guard lock(raw->mutex);
                    if (std::holds_alternative<EvJoinedLobby>(e)) raw->lobby = true;
                    if (std::holds_alternative<EvJoinedRoom>(e)) raw->room = true;
                    raw->changed.notify_all();
                }
            });
            c->link->Connect(nullptr, nullptr, 1, "bench", "", {});
            c->link->JoinLobby(1);
            c->Wait(&Client::lobby);
            // Client 0 creates the room and the others join it by name. The wait at the end of
            // each pass gives the room time to exist before client 1 asks for it.
            if (i == 0) {
                rooms::RoomOptions o;
                o.maxPlayers = kClients;
                c->link->CreateRoom(1, "bench", o, {});
            } else {
                c->link->JoinRoom(1, "bench", "", {});
            }
            c->Wait(&Client::room);
            clients.push_back(std::move(c));
        }
    }
    ~Setup() {
        // The links go before the server they talk to, and the directory goes last because the
        // server works in it.
        clients.clear();
        host.reset();
        std::filesystem::remove_all(dir);
    }
};

// Builds a new call with the same view id and the same three values each time, so Ping, Pong and
// Spam differ in name only and cost about the same to carry.
std::shared_ptr<Message> Call(const std::string& name) {
    auto m = std::make_shared<Message>();
    m->kind = rooms::detail::MessageKind::Call;
    m->viewId = 1001;
    m->name = name;
    m->values = {rooms::Value(std::string("payload")), rooms::Value(42), rooms::Value(engine::Vec3{1, 2, 3})};
    return m;
}

// One remote call from client 0 to client 1 and client 1's answer back.
void BM_ServerRemoteCallRoundTrip8Clients(benchmark::State& state) {
    Setup setup;
    auto& a = *setup.clients[0];
    auto& b = *setup.clients[1];
    std::atomic<uint64_t> answers{0};
    // The answer is sent from inside b's delivery callback, so the round trip has no hand-over to
    // the benchmark thread. The name test keeps b from answering other calls.
    b.onCall = [&](const Message& m) {
        if (m.name != "Ping") return;
        std::vector<std::shared_ptr<Message>> reply = {Call("Pong")};
        b.link->Send(1, reply);
    };
    a.onCall = [&](const Message& m) {
        if (m.name == "Pong") ++answers;
    };
    for (auto _ : state) {
        // Read before the send, so an answer that arrives at once still counts as new.
        uint64_t before = answers;
        std::vector<std::shared_ptr<Message>> ping = {Call("Ping")};
        a.link->Send(1, ping);
        // The deadline keeps a lost message from hanging the run.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answers == before && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    }
    b.onCall = nullptr;
    a.onCall = nullptr;
}
// Wall time is the measure, because much of the round trip happens outside the benchmark thread.
BENCHMARK(BM_ServerRemoteCallRoundTrip8Clients)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);

// Every client sends calls to the others as fast as it can: messages delivered per second.
void BM_ServerMessagesPerSecond8Clients(benchmark::State& state) {
    Setup setup;
    constexpr int kBatch = 50;  // calls a client sends per round
    for (auto _ : state) {
        // The counters are never reset, so each round aims at the sum so far plus 8 * 50 * 7 =
        // 2800. From 0 the first round waits for 2800, and the next starts there and waits for
        // 5600.
        uint64_t before = 0;
        for (auto& c : setup.clients) before += c->calls;
        for (auto& c : setup.clients) {
            std::vector<std::shared_ptr<Message>> batch;
            for (int i = 0; i < kBatch; ++i) batch.push_back(Call("Spam"));
            c->link->Send(1, batch);
        }
        // Each call reaches the 7 others.
        const uint64_t expected = before + uint64_t(kClients) * kBatch * (kClients - 1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            uint64_t now = 0;
            for (auto& c : setup.clients) now += c->calls;
            if (now >= expected || std::chrono::steady_clock::now() > until) break;
            std::this_thread::yield();
        }
    }
    // An item is one delivery, not one send: a round sends 400 calls but counts 2800 items, so 100
    // rounds make 280000.
    state.SetItemsProcessed(int64_t(state.iterations()) * kClients * kBatch * (kClients - 1));
}
BENCHMARK(BM_ServerMessagesPerSecond8Clients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

// One backend call and its answer over HTTP on the loopback, the connection kept alive as the
// game keeps it: a read of the player's records, a write of one, and the clock.
void BM_ServerBackendRoundTrip(benchmark::State& state) {
    // The name differs from Setup's, so the benchmarks of one process don't share a directory.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("vexmora-backend-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    net::ServerHostSettings s;
    s.port = 0;
    s.dataDir = dir;
    // A tight loop of calls from one address would otherwise run into the request limits.
    s.maxRequestsPerSecond = 1 << 30;
    s.maxRequestsPerAddressPerSecond = 1 << 30;
    auto host = std::move(net::ServerHost::Start(s).Value());
    net::RemoteBackendSettings bs;
    bs.port = host->Port();
    net::RemoteBackend backend(bs);
    const std::string ticket = backend.LoginWithCustomID("VEXMORA", "bench", true).Value().sessionTicket;
    // Both records exist before the timing starts, so each read has 6000 characters of values to
    // fetch.
    backend.UpdateUserData(ticket, {{"Character", std::string(2000, 'c')}, {"Weapons", std::string(4000, 'w')}}, {});
    const int kind = int(state.range(0));
    for (auto _ : state) {
        // The write replaces Character alone, with 2000 characters, so it carries a third of what
        // the read returns.
        bool ok = kind == 0   ? backend.GetUserData(ticket, "", {"Character", "Weapons"}).Ok()
                  : kind == 1 ? backend.UpdateUserData(ticket, {{"Character", std::string(2000, 'd')}}, {}).Ok()
                              : backend.GetTime(ticket).Ok();
        if (!ok) state.SkipWithError("a call failed");
    }
    host.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerBackendRoundTrip)
    ->ArgName("read0_write1_time2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(2000);

}  // namespace
