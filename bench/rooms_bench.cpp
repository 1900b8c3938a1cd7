// Routing cost of the rooms service: 8 clients in one room, each sending 20 remote calls a second
// and streaming one view at the serialisation rate, for 60 simulated seconds at 30 frames a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomsClient.h"
#include "platform/rooms/RoomsService.h"

using namespace platform::rooms;

namespace {

constexpr int kClients = 8;
constexpr int kCallsPerSecond = 20;
constexpr float kFrame = 1.0f / 30.0f;
// 60 seconds of 30 frames, 1,800 in all.
constexpr int kFrames = 60 * 30;

// The fighter each client spawns. The owner's copy moves and sends calls from Update and writes
// its place to the stream; the copies in the other worlds receive both and add to the shared
// counter. One received call or one fully read view counts as one delivery.
class BenchFighter : public engine::Component, public StreamObserver {
    VEX_COMPONENT(BenchFighter, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<BenchFighter>& ops) { ops.Add("doShoot", &BenchFighter::RemoteShoot); }
    // Unpacks the call's arguments into doShoot, so the values passed to Rpc in Update must match
    // its parameters in number, order and type.
    void RemoteShoot(const RemoteCall& call) { call.Apply(this, &BenchFighter::doShoot); }
    void doShoot(engine::Vec3, engine::Quat, float, float) { ++*delivered; }
    void OnSerializeView(Stream& s, const MessageInfo&) override {
        if (s.IsWriting()) {
            s.Write(GetTransform().Position());
            s.Write(GetTransform().Rotation());
            return;
        }
        // Read in the order written, position and then rotation. The rotation is read to take the
        // whole message but is not applied, and if either read fails nothing is moved or counted.
        engine::Vec3 p;
        engine::Quat q;
        if (s.Read(p) && s.Read(q)) {
            GetTransform().SetPosition(p);
            ++*delivered;
        }
    }
    void Update() override {
        NetworkView* view = GetComponent<NetworkView>();
        // Copies of other clients' fighters stop here; otherwise every world would send calls for
        // all eight.
        if (!view->IsMine()) return;
        GetTransform().Translate({0.01f, 0, 0});
        // Carries the fraction of a call over between frames. At 30 frames a second each adds
        // about 0.67, so roughly two frames in three send one call and the average stays at 20 a
        // second.
        pending += GetWorld().GetTime().deltaTime * kCallsPerSecond;
        for (; pending >= 1; pending -= 1)
            view->Rpc("doShoot", Targets::Others, GetTransform().Position(), GetTransform().Rotation(), 0.5f, 0.25f);
    }
    // Points to the counter in Match and is set by the template's builder. It has no check, so it
    // must be set before anything arrives.
    uint64_t* delivered = nullptr;
    float pending = 0;
};

// Eight client worlds and the service they share, all stepped on one thread. The constructor
// brings every client into a room and spawns the fighters, so that RunSeconds times only steady
// play.
struct Match {
    std::shared_ptr<RoomsService> service = std::make_shared<RoomsService>();
    std::vector<std::unique_ptr<engine::World>> worlds;
    uint64_t delivered = 0;

    explicit Match(bool online) {
        for (int i = 0; i < kClients; ++i) {
            engine::WorldOptions o;
            o.name = "client" + std::to_string(i);
            o.seed = uint32_t(i + 1);
            worlds.push_back(std::make_unique<engine::World>(o));
            engine::World& w = *worlds.back();
            // Captured as a pointer by value, because the builder runs after this loop's locals
            // are gone. All the worlds add to the same total.
            uint64_t* counter = &delivered;
            w.GetResources().RegisterTemplate("Fighter", [counter](engine::GameObject& root) {
                NetworkView* v = root.AddComponent<NetworkView>();
                BenchFighter* f = root.AddComponent<BenchFighter>();
                f->delivered = counter;
                v->Observe(f);
            });
            RoomsClient& c = RoomsClient::Of(w);
            c.UseService(service);
            c.SetSendRate(20);
            c.SetSerializationRate(15);
        }
        engine::World* first = worlds.front().get();
        // The service takes its time from the first client's world, so that world must exist for
        // as long as this clock is set.
        service->SetClock([first] { return first->GetTime().realtimeSinceStartup; });
        RoomOptions options;
        options.maxPlayers = kClients;
        for (int i = 0; i < kClients; ++i) {
            engine::World& w = *worlds[size_t(i)];
            engine::World::Scope scope(w);
            RoomsClient& c = RoomsClient::Of(w);
            // Offline, each client has a room to itself and needs no connection, so the frames do
            // the same kind of work with no messages between clients.
            if (!online) {
                c.SetOfflineMode(true);
                c.CreateRoom("local", options);
                continue;
            }
            c.Connect("1");
            // Connecting takes frames to complete, so the worlds are ticked until the client
            // reports the lobby; creating or joining a room comes after that.
            Until([&] { return c.InLobby(); });
            // The first client creates the room and is waited for, so it is there when the others
            // join by the same name.
            if (i == 0) c.CreateRoom("1234", options);
            else c.JoinRoom("1234");
            Until([&] { return c.InRoom(); });
        }
        // Spawning waits until all the clients have been through the room set-up, so the others
        // are there to receive each fighter.
        for (auto& w : worlds) {
            engine::World::Scope scope(*w);
            RoomsClient::Of(*w).Instantiate("Fighter", {0, 0, 0}, engine::math::Identity());
        }
        // One simulated second for the spawns to reach every client. The counter is then cleared,
        // so it covers only the frames that RunSeconds times.
        for (int f = 0; f < 30; ++f) Tick();
        delivered = 0;
    }
    ~Match() {
        // The clock holds a plain pointer to the first world, so it is removed before any world is
        // destroyed. The worlds then go from last to first, while the service and the counter they
        // use still exist.
        service->SetClock(nullptr);
        while (!worlds.empty()) worlds.pop_back();
    }
    void Tick() {
        for (auto& w : worlds) w->Tick(kFrame);
    }
    template <class F>
    void Until(F done) {
        // The condition is tested before each frame, so nothing is ticked if it already holds. The
        // wait ends after 300 frames, 10 simulated seconds, at the latest.
        for (int f = 0; f < 300 && !done(); ++f) Tick();
    }
    double RunSeconds() {
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < kFrames; ++f) Tick();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

}  // namespace

// Total frame time per delivered message, and the routing share of it (the same frames offline,
// where nothing is routed, taken away).
static void BM_RoomRouting8Clients(benchmark::State& state) {
    double online = 0, offline = 0;
    uint64_t delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The offline run comes first and gives the baseline. Only the online time is passed to
        // SetIterationTime, so the baseline and the set-up stay out of the reported time.
        Match base(false);
        offline = base.RunSeconds();
        Match match(true);
        state.ResumeTiming();
        online = match.RunSeconds();
        state.SetIterationTime(online);
        delivered = match.delivered;
    }
    state.counters["delivered"] = double(delivered);
    // The figures come from the last iteration. With 0.5 s online, 0.2 s offline and 100,000
    // deliveries, a message costs 5,000 ns in all, of which 3,000 ns is routing.
    state.counters["ns_per_message"] = online * 1e9 / double(delivered);
    state.counters["routing_ns_per_message"] = (online - offline) * 1e9 / double(delivered);
}
BENCHMARK(BM_RoomRouting8Clients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
