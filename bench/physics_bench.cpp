/*
 * Times physics frames, ray casts and navigation on maps of 100 by 100 units. BusyMap builds the
 * physics scene; its Move sets the fighters' next positions, and the following Tick steps the
 * world and updates a runner component, which makes the queries from inside the frame. The
 * navigation benchmarks share one obstacle layout from Scatter, and BigGraph turns it into the
 * graph that is searched and walked. Random choices come from fixed seeds, so repeated runs of one
 * build do the same work.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/Engine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr float kFrame = 1 / 30.0f;

// A 100 x 100 map: ground, 500 static boxes and 30 kinematic capsules walking in circles.
struct BusyMap {
    // The order of these members matters: the scope and the physics reference are both initialised
    // from the world, and the scope is destroyed before it.
    World world;
    World::Scope scope{world};
    Physics& physics = world.Service<Physics>();
    std::vector<Rigidbody*> movers;
    std::vector<Vec3> centres;
    std::mt19937 rng{7};
    int frame = 0;

    BusyMap() {
        // Centres stay within 48 of the middle, 2 units inside the edge of the ground, which
        // reaches 50.
        std::uniform_real_distribution<float> pos(-48, 48), side(0.5f, 3), height(1, 6);
        GameObject* ground = world.CreateObject("Ground");
        // The ground is 1 thick and centred at -0.5, so its top lies at height 0.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        auto* g = ground->AddComponent<BoxCollider>();
        g->size = {100, 1, 100};
        g->isStatic = true;
        for (int i = 0; i < 500; ++i) {
            GameObject* go = world.CreateObject("Box");
            float h = height(rng);
            // Half the height as the centre puts the bottom of each box on the ground: a box 4
            // high is centred at 2.
            go->GetTransform().SetPosition({pos(rng), h / 2, pos(rng)});
            // Turns the box by up to 144 degrees either way, so most boxes don't line up with the
            // axes.
            go->GetTransform().SetEulerAngles({0, pos(rng) * 3, 0});
            auto* b = go->AddComponent<BoxCollider>();
            b->size = {side(rng), h, side(rng)};
            b->isStatic = true;
        }
        for (int i = 0; i < 30; ++i) {
            GameObject* go = world.CreateObject("Fighter");
            Vec3 c(pos(rng), 1, pos(rng));
            go->GetTransform().SetPosition(c);
            auto* cap = go->AddComponent<CapsuleCollider>();
            cap->radius = 0.4f;
            cap->height = 2;
            auto* rb = go->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            movers.push_back(rb);
            centres.push_back(c);
        }
        // The first frame with all the new bodies runs here, outside the benchmarks' timed loops.
        world.Tick(kFrame);
    }

    void Move() {
        ++frame;
        for (size_t i = 0; i < movers.size(); ++i) {
            // Each frame adds 0.05 radians, so a circle of radius 3 takes about 126 frames, a
            // little over 4 seconds. Adding the index spreads the fighters around their circles,
            // so they don't all move the same way. Call this before Tick, so that the frame works
            // with the new positions.
            float a = float(frame) * 0.05f + float(i);
            movers[i]->MovePosition(centres[i] + Vec3(std::cos(a) * 3, 0, std::sin(a) * 3));
        }
    }

    // 300 rays from the fighters (10 each, fanned out) and 60 overlap spheres (2 each).
    int Queries() {
        int hits = 0;
        for (size_t i = 0; i < movers.size(); ++i) {
            Vec3 from = movers[i]->GetTransform().Position();
            for (int r = 0; r < 10; ++r) {
                // Ten steps of 0.628 make a full turn, and the frame term rotates the fan a little
                // so that successive frames cast different rays. The slope of -0.05 brings a ray
                // from height 1 down to the ground after about 20 units, well within its length of
                // 50, if no box stops it first.
                float a = float(r) * 0.628f + float(frame) * 0.01f;
                hits += physics.Raycast(from, Vec3(std::cos(a), -0.05f, std::sin(a)), 50).has_value();
            }
            hits += int(physics.OverlapSphere(from, 3).size());
            hits += int(physics.OverlapSphere(from + Vec3(2, 0, 0), 2.34f).size());
        }
        return hits;
    }
};

// Runs the frame's queries from a behaviour, where game code runs them.
class QueryRunner : public Component {
    VEX_COMPONENT(QueryRunner, Component)
public:
    BusyMap* map = nullptr;
    int hits = 0;
    void Update() override { hits += map->Queries(); }
};

void BM_PhysicsFrame_500Static30Moving300Rays60Spheres(benchmark::State& state) {
    BusyMap map;
    auto* runner = map.world.CreateObject("Runner")->AddComponent<QueryRunner>();
    // Set before the first Tick that updates the runner, because Update uses the pointer without a
    // check.
    runner->map = &map;
    for (auto _ : state) {
        map.Move();
        map.world.Tick(kFrame);
    }
    // Reading the total keeps the query results in use, so the counting can't be dropped.
    benchmark::DoNotOptimize(runner->hits);
}
BENCHMARK(BM_PhysicsFrame_500Static30Moving300Rays60Spheres)->Unit(benchmark::kMicrosecond);

// The same map and movement without a runner, so the difference from the benchmark above is
// roughly the cost of the queries.
void BM_PhysicsStepOnly(benchmark::State& state) {
    BusyMap map;
    for (auto _ : state) {
        map.Move();
        map.world.Tick(kFrame);
    }
}
BENCHMARK(BM_PhysicsStepOnly)->Unit(benchmark::kMicrosecond);

// The same arguments give the same layout, which is how the search and the build benchmarks come
// to work on equal obstacles. Each is 2 high and centred at 1, so it stands on height 0.
std::vector<NavObstacle> Scatter(int count, float extent, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(-extent, extent), side(1, 4), turn(0, 90);
    std::vector<NavObstacle> out;
    for (int i = 0; i < count; ++i) out.push_back(NavObstacle{Vec3(pos(rng), 1, pos(rng)), Vec3(side(rng), 2, side(rng)), turn(rng)});
    return out;
}

std::shared_ptr<NavGraph> BigGraph() {
    NavGraphSettings s;
    s.size = {100, 100};
    // Half a unit between nodes over 100 by 100 gives about 200 along each side, some 40,000
    // places before obstacles are taken out.
    s.nodeSpacing = 0.5f;
    return NavGraph::Build(s, Scatter(60, 45, 3));
}

void BM_ReachableNodes_Cost130000_100x100At0_5(benchmark::State& state) {
    auto g = BigGraph();
    size_t n = 0;
    // The caller's buffers, kept from search to search as an agent keeps its path buffers.
    NavReachScratch scratch;
    std::vector<NavNode> nodes;
    for (auto _ : state) {
        g->Reachable(Vec3(0.2f, 0, 0.3f), 130000, scratch, nodes);
        // Overwritten, not added up, so the counter shows the size of one search's result.
        n = nodes.size();
        benchmark::DoNotOptimize(nodes.data());
    }
    state.counters["nodes"] = double(n);
}
BENCHMARK(BM_ReachableNodes_Cost130000_100x100At0_5)->Unit(benchmark::kMicrosecond);

void BM_BuildGraph_100x100At0_5(benchmark::State& state) {
    // Made once outside the loop, so only the building of the graph, and the release of each
    // result, is timed.
    auto obstacles = Scatter(60, 45, 3);
    NavGraphSettings s;
    s.size = {100, 100};
    for (auto _ : state) benchmark::DoNotOptimize(NavGraph::Build(s, obstacles));
}
BENCHMARK(BM_BuildGraph_100x100At0_5)->Unit(benchmark::kMicrosecond);

// 30 agents on the big map; like bots, each picks a new destination every 6 frames (5 a frame).
void BM_AgentsFollowingPaths_30(benchmark::State& state) {
    World world;
    World::Scope scope(world);
    // The graph is in place before any agent asks for a path.
    world.Service<Navigation>().SetGraph(BigGraph());
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-45, 45);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 30; ++i) {
        GameObject* go = world.CreateObject("Bot");
        go->GetTransform().SetPosition({pos(rng), 0, pos(rng)});
        auto* a = go->AddComponent<NavMeshAgent>();
        a->speed = 4;
        a->angularSpeed = 1000;
        a->SetDestination(Vec3(pos(rng), 0, pos(rng)));
        agents.push_back(a);
    }
    world.Tick(kFrame);
    int frame = 0;
    for (auto _ : state) {
        for (int k = 0; k < 5; ++k) {
            // Frame 0 takes agents 0 to 4, frame 5 takes 25 to 29, and frame 6 begins again at 0,
            // so the path searches are spread evenly over the frames.
            NavMeshAgent* a = agents[size_t((frame * 5 + k) % 30)];
            Vec3 p = a->GetTransform().Position();
            // The new goal is at most 13.5 units away along each axis, 0.3 of 45, measured from
            // where the agent now stands.
            a->SetDestination(p + Vec3(pos(rng), 0, pos(rng)) * 0.3f);
        }
        world.Tick(kFrame);
        ++frame;
    }
}
BENCHMARK(BM_AgentsFollowingPaths_30)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The 300 rays alone, nearest hit and every hit, from inside a frame as game code runs them.
template <bool All>
class RayRunner : public Component {
    VEX_COMPONENT(RayRunner, Component)
public:
    BusyMap* map = nullptr;
    size_t hits = 0;
    void Update() override {
        for (size_t i = 0; i < map->movers.size(); ++i) {
            Vec3 from = map->movers[i]->GetTransform().Position();
            for (int r = 0; r < 10; ++r) {
                // No frame term here, and the benchmark never calls Move, so every frame casts the
                // same 300 rays.
                float a = float(r) * 0.628f;
                Vec3 d(std::cos(a), -0.05f, std::sin(a));
                // Chosen at compile time, so the loop has no extra branch. RaycastAll adds every
                // hit along the ray, while the other form adds at most one for each ray.
                if constexpr (All) hits += map->physics.RaycastAll(from, d, 50).size();
                else hits += map->physics.Raycast(from, d, 50).has_value();
            }
        }
    }
};

template <bool All>
void BM_Frame300Rays(benchmark::State& state) {
    BusyMap map;
    // The pointer is set before the first Tick, as for QueryRunner. The two registrations below
    // run this same body and differ only in the kind of cast.
    map.world.CreateObject("Runner")->AddComponent<RayRunner<All>>()->map = &map;
    for (auto _ : state) map.world.Tick(kFrame);
}
BENCHMARK(BM_Frame300Rays<false>)->Name("BM_Frame300RaysNearest")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame300Rays<true>)->Name("BM_Frame300RaysAll")->Unit(benchmark::kMicrosecond);

}  // namespace
