/*
 * Times the engine's basic costs: a frame full of behaviours, a call by name against a virtual
 * call, making and destroying an object tree, and a frame with many waiting delays. Each benchmark
 * builds its own World, holds a World::Scope on it while it works, and does its set-up before the
 * timed loop. Spinner is the small component they all share, with bodies so short that the
 * engine's own overhead dominates.
 */
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

class Spinner : public Component {
    VEX_COMPONENT(Spinner, Component)
public:
    // The name given here is the one BM_SendMessageByName sends, so the two strings must stay
    // equal.
    static void RegisterOps(OpRegistrar<Spinner>& ops) { ops.Add("Hit", &Spinner::Hit); }
    void Update() override { ++frames; }
    // Kept out of line so that the benchmark pays for a real call.
    [[gnu::noinline]] virtual void HitVirtual(int d) { hp -= d; }
    void Hit(int d) { hp -= d; }
    int frames = 0;
    int hp = 1000000;
};

}  // namespace

static void BM_FrameWith5000Behaviours(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    for (int i = 0; i < 5000; ++i) world.CreateObject("S")->AddComponent<Spinner>();
    // One frame before timing takes the work that only a first frame has to do.
    world.Tick(1 / 30.0f);
    for (auto _ : state) world.Tick(1 / 30.0f);
    // The flags divide the time by iterations times 5,000 and give seconds per behaviour: a 50
    // microsecond frame gives 1e-8, which the console prints as 10n.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(5000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith5000Behaviours);

static void BM_SendMessageByName(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    GameObject* go = world.CreateObject("S");
    go->AddComponent<Spinner>();
    // Holds an int, the type Hit takes, and is built once so that filling it is not timed.
    std::any arg = 1;
    for (auto _ : state) benchmark::DoNotOptimize(go->SendMessage("Hit", arg));
}
BENCHMARK(BM_SendMessageByName);

static void BM_DirectVirtualCall(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    Spinner* s = world.CreateObject("S")->AddComponent<Spinner>();
    Component* target = s;
    for (auto _ : state) {
        // The compiler must assume the pointer may have changed here, so it can't work out the
        // object's type and replace the virtual call with a direct one.
        benchmark::DoNotOptimize(target);
        static_cast<Spinner*>(target)->HitVirtual(1);
        benchmark::DoNotOptimize(s->hp);
    }
}
BENCHMARK(BM_DirectVirtualCall);

static void BM_InstantiateAndDestroy20ObjectTemplate(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    world.GetResources().RegisterTemplate("Fighter", [](GameObject& root) {
        World& w = root.GetWorld();
        Transform* parent = &root.GetTransform();
        for (int i = 0; i < 19; ++i) {
            // Every fourth part hangs from the root and the others from the part before, so parts
            // 0 to 3 form one chain and part 4 starts the next. With the root that makes 20
            // objects in chains at most four parts long.
            GameObject* part = w.CreateObject("Part", i % 4 == 0 ? &root.GetTransform() : parent);
            part->AddComponent<Spinner>();
            parent = &part->GetTransform();
        }
    });
    const Template* t = world.GetResources().LoadTemplate("Fighter");
    for (auto _ : state) {
        GameObject* go = world.GetResources().Instantiate(*t);
        // Destroyed within the same iteration, so the world stays the same size however long the
        // loop runs.
        world.DestroyImmediate(go);
    }
}
BENCHMARK(BM_InstantiateAndDestroy20ObjectTemplate);

static void BM_FrameWith10000PendingDelays(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    Spinner* owner = world.CreateObject("S")->AddComponent<Spinner>();
    int fired = 0;
    // At this frame step a million seconds are 30 million frames away, so the loop measures
    // carrying the delays, not firing them.
    for (int i = 0; i < 10000; ++i) owner->Delay(1e6f, [&] { ++fired; });
    world.Tick(1 / 30.0f);
    for (auto _ : state) world.Tick(1 / 30.0f);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FrameWith10000PendingDelays);
