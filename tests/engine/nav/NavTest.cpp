#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "support/Harness.h"

using namespace engine;

namespace {

// A 20 x 20 yard split by a wall along x = 0 from z = -10 to z = 6: the only way across is the
// gap at the north end (z 6 to 10).
std::shared_ptr<NavGraph> SplitYard(float agentRadius = 0.3f) {
    NavGraphSettings s;
    s.size = {20, 20};
    s.nodeSpacing = 0.5f;
    s.agentRadius = agentRadius;
    return NavGraph::Build(s, {NavObstacle{Vec3(0, 1, -2), Vec3(1, 2, 16), 0}});
}

bool IsBehindWall(const Vec3& p) { return p.x > 0 && p.z < 6; }

TEST(NavGraph, GridUnitsAndNeighbourCosts) {
    NavGraphSettings s;
    s.size = {10, 10};
    auto g = NavGraph::Build(s, {});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Width(), 20);
    EXPECT_EQ(g->Depth(), 20);
    EXPECT_EQ(g->StraightCost(), 500);
    EXPECT_EQ(g->DiagonalCost(), 707);
    EXPECT_EQ(g->NodePosition(0), (Int3{-4750, 0, -4750}));
    EXPECT_EQ(NavGraph::ToWorld(Int3{-4750, 0, 1250}), Vec3(-4.75f, 0, 1.25f));

    // From a node: itself, then its four straight neighbours, then the diagonals.
    Vec3 at = g->WorldPosition(10 * 20 + 10);
    struct Case {
        int cost;
        size_t count;
    };
    for (Case c : {Case{0, 1}, Case{499, 1}, Case{500, 5}, Case{706, 5}, Case{707, 9}, Case{1000, 13}}) {
        EXPECT_EQ(g->Reachable(at, c.cost).size(), c.count) << "cost " << c.cost;
    }
    auto nodes = g->Reachable(at, 707);
    EXPECT_EQ(nodes[0].cost, 0);
    EXPECT_EQ(nodes[0].position, NavGraph::ToGraph(at));
    EXPECT_EQ(nodes[4].cost, 500);
    EXPECT_EQ(nodes[8].cost, 707);

    NavGraphSettings bad;
    bad.nodeSpacing = 0;
    EXPECT_FALSE(NavGraph::Build(bad, {}));
}

TEST(NavGraph, ReachableGrowsWithCostKeepsOrderAndNeverCrossesAWall) {
    auto g = SplitYard();
    ASSERT_TRUE(g);
    Vec3 start(-5, 0, -5);
    size_t last = 0;
    for (int cost : {0, 2000, 5000, 10000, 15000, 30000, 130000}) {
        auto nodes = g->Reachable(start, cost);
        EXPECT_GT(nodes.size(), last) << "cost " << cost;
        last = nodes.size();
        int prev = 0;
        for (const NavNode& n : nodes) {
            ASSERT_LE(n.cost, cost);
            ASSERT_GE(n.cost, prev) << "search order is cheapest first";
            prev = n.cost;
            ASSERT_TRUE(g->Walkable(n.index));
        }
    }
    // With 15 units of path nothing east of the wall is reachable: going round the gap is longer.
    for (const NavNode& n : g->Reachable(start, 15000)) EXPECT_FALSE(IsBehindWall(NavGraph::ToWorld(n.position)));
    // Everything walkable is reached in the end, and only once.
    auto all = g->Reachable(start, 130000);
    EXPECT_EQ(int(all.size()), g->WalkableCount());
    // The cost to a node behind the wall is at least the walk up to the gap and back down.
    for (const NavNode& n : all) {
        Vec3 p = NavGraph::ToWorld(n.position);
        if (p.x > 1 && p.z < -4) {
            EXPECT_GT(n.cost, 22000);
        }
    }
    // Two runs give the same nodes in the same order.
    auto again = g->Reachable(start, 130000);
    ASSERT_EQ(again.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(again[i].index, all[i].index);
}

TEST(NavGraph, ThinWallsAndClosedRoomsAreNotCrossed) {
    NavGraphSettings s;
    s.size = {10, 10};
    s.agentRadius = 0;
    // A wall thinner than the spacing, between two node rows, and a closed room of four walls.
    auto g = NavGraph::Build(s, {NavObstacle{Vec3(0, 1, 0), Vec3(0.1f, 2, 10), 0},  // splits x < 0 from x > 0
                                 NavObstacle{Vec3(-2.5f, 1, -4), Vec3(10, 2, 0.1f), 0}});
    ASSERT_TRUE(g);
    for (const NavNode& n : g->Reachable(Vec3(-3, 0, 3), 130000)) EXPECT_LT(NavGraph::ToWorld(n.position).x, 0);
    EXPECT_FALSE(g->LineWalkable(Vec3(-1, 0, 1), Vec3(1, 0, 1)));
    EXPECT_TRUE(g->LineWalkable(Vec3(-4, 0, 1), Vec3(-1, 0, 3)));
    std::vector<Vec3> corners;
    EXPECT_FALSE(g->FindPath(Vec3(-3, 0, 3), Vec3(3, 0, 3), corners));

    // A turned wall blocks the nodes under its turned footprint.
    auto turned = NavGraph::Build(s, {NavObstacle{Vec3(0, 1, 0), Vec3(1, 2, 8), 90}});
    EXPECT_FALSE(turned->IsWalkable(Vec3(3, 0, 0)));
    EXPECT_TRUE(turned->IsWalkable(Vec3(0, 0, 3)));
}

TEST(NavGraph, NearestNodeAndPathAroundTheWall) {
    auto g = SplitYard();
    int n = g->NearestNode(Vec3(0.1f, 0, -5));  // inside the wall
    ASSERT_GE(n, 0);
    EXPECT_TRUE(g->Walkable(n));
    EXPECT_NEAR(std::fabs(g->WorldPosition(n).x), 1.25f, 1e-4f) << "the wall and the agent radius reach 0.8";
    EXPECT_EQ(g->NearestNode(Vec3(0.1f, 0, -5), 0.5f), -1);

    std::vector<Vec3> corners;
    ASSERT_TRUE(g->FindPath(Vec3(-5, 0, -5), Vec3(5, 0, -5), corners));
    EXPECT_EQ(corners.front(), Vec3(-5, 0, -5));
    EXPECT_EQ(corners.back(), Vec3(5, 0, -5));
    EXPECT_LE(corners.size(), 5u) << "smoothed to a few corners";
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i) {
        EXPECT_TRUE(g->LineWalkable(corners[i - 1], corners[i]));
        length += glm::length(corners[i] - corners[i - 1]);
    }
    EXPECT_GT(length, 25.7f) << "it goes round by the gap";
    EXPECT_LT(length, 28.5f);
}

TEST(NavGraph, ReusedSearchBuffersFindTheSamePaths) {
    // One set of buffers across searches, a search with no path, and a graph of another size:
    // every answer equals a search with fresh buffers.
    auto yard = SplitYard();
    NavGraphSettings s;
    s.size = {6, 4};
    auto small = NavGraph::Build(s, {});
    ASSERT_TRUE(yard && small);
    struct Case {
        const NavGraph* g;
        Vec3 from, to;
    };
    const Case cases[] = {{yard.get(), Vec3(-5, 0, -5), Vec3(5, 0, -5)}, {yard.get(), Vec3(5, 0, 5), Vec3(-5, 0, 4)},
                          {yard.get(), Vec3(-5, 0, -5), Vec3(0.1f, 0, -5)}, {small.get(), Vec3(-2, 0, -1), Vec3(2, 0, 1)},
                          {yard.get(), Vec3(-5, 0, -5), Vec3(5, 0, -5)}};
    NavPathScratch scratch;
    for (const Case& c : cases) {
        std::vector<Vec3> fresh, reused;
        const bool a = c.g->FindPath(c.from, c.to, fresh);
        const bool b = c.g->FindPath(c.from, c.to, reused, &scratch);
        EXPECT_EQ(a, b);
        EXPECT_EQ(fresh, reused);
    }
    scratch.search = ~0u;  // the counter wraps: the buffers start over
    std::vector<Vec3> fresh, reused;
    EXPECT_TRUE(yard->FindPath(Vec3(-5, 0, -5), Vec3(5, 0, -5), fresh));
    EXPECT_TRUE(yard->FindPath(Vec3(-5, 0, -5), Vec3(5, 0, -5), reused, &scratch));
    EXPECT_EQ(fresh, reused);
}

TEST(Navigation, ReachableQueryAnswersOnALaterFrame) {
    vtest::TestWorld tw;
    auto& nav = tw->Service<Navigation>();
    nav.SetGraph(SplitYard());
    int calls = 0;
    size_t count = 0;
    auto q = nav.QueryReachable(Vec3(-5, 0, -5), 5000, [&](const NavQuery& done) {
        ++calls;
        count = done.Nodes().size();
    });
    EXPECT_FALSE(q->IsDone());
    EXPECT_EQ(calls, 0);
    tw.Step();
    EXPECT_TRUE(q->IsDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(count, q->Nodes().size());
    EXPECT_GT(count, 1u);
    EXPECT_EQ(q->WorldPositions().front(), Vec3(-4.75f, 0, -4.75f));
    tw.Step(2);
    EXPECT_EQ(calls, 1);

    // Without a graph the query still ends, empty, and says why.
    nav.SetGraph(nullptr);
    auto none = nav.QueryReachable(Vec3(0), 100, [&](const NavQuery&) { ++calls; });
    tw.Step();
    EXPECT_TRUE(none->IsDone());
    EXPECT_TRUE(none->Nodes().empty());
    EXPECT_FALSE(none->Error().empty());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(tw.Log().HasPart("without a navigation graph"));
}

namespace {
int ThreadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}
}  // namespace

TEST(Navigation, QueriesShareOneWorkerAndAnswerInOrderOnTheNextFrame) {
    vtest::TestWorld tw;
    auto& nav = tw->Service<Navigation>();
    auto graph = SplitYard();
    nav.SetGraph(graph);
    const int threadsBefore = ThreadsOfThisProcess();
    std::vector<int> answered;
    std::vector<std::shared_ptr<NavQuery>> queries;
    const std::vector<Vec3> starts = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(-5, 0, 8), Vec3(3, 0, 3)};
    for (int i = 0; i < 24; ++i)
        queries.push_back(nav.QueryReachable(starts[size_t(i) % starts.size()], 2000 + 1000 * i,
                                             [&answered, i](const NavQuery&) { answered.push_back(i); }));
    if (threadsBefore > 0) {
        EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + 1) << "one worker for all queries";
    }
    EXPECT_TRUE(answered.empty());
    tw.Step();
    std::vector<int> inOrder(24);
    for (int i = 0; i < 24; ++i) inOrder[size_t(i)] = i;
    EXPECT_EQ(answered, inOrder);
    for (int i = 0; i < 24; ++i) {
        std::vector<NavNode> expected = graph->Reachable(starts[size_t(i) % starts.size()], 2000 + 1000 * i);
        ASSERT_EQ(queries[size_t(i)]->Nodes().size(), expected.size()) << i;
        for (size_t n = 0; n < expected.size(); ++n)
            ASSERT_EQ(queries[size_t(i)]->Nodes()[n].position, expected[n].position) << i;
    }

    // The worker stays for later queries.
    auto again = nav.QueryReachable(Vec3(-5, 0, -5), 3000);
    tw.Step();
    EXPECT_TRUE(again->IsDone());
    if (threadsBefore > 0) {
        EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + 1);
    }
}

TEST(Navigation, NoAnswerAfterTheWorldIsGone) {
    int calls = 0;
    std::shared_ptr<NavQuery> query;
    {
        vtest::TestWorld tw;
        auto& nav = tw->Service<Navigation>();
        nav.SetGraph(SplitYard());
        for (int i = 0; i < 8; ++i) query = nav.QueryReachable(Vec3(-5, 0, -5), 130000, [&](const NavQuery&) { ++calls; });
    }  // the worker is stopped and joined here, with searches still queued
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(query->IsDone());
}

// Waits for a query inside a routine, the way spawn-point searches do.
class SpawnSearch : public Component {
    VEX_COMPONENT(SpawnSearch, Component)
public:
    std::vector<Vec3> points;
    bool finished = false;
    void Start() override { StartRoutine(Search(this)); }
    static Routine Search(SpawnSearch* self) {
        auto query = self->GetWorld().Service<Navigation>().QueryReachable(Vec3(-5, 0, -5), 130000);
        co_await query;
        const auto& nodes = query->Nodes();
        for (int i = int(nodes.size()) - 1; i >= 0; i -= 60) self->points.push_back(NavGraph::ToWorld(nodes[size_t(i)].position));
        self->finished = true;
    }
};

TEST(Navigation, RoutinesCanAwaitTheQuery) {
    vtest::TestWorld tw;
    auto g = SplitYard();
    tw->Service<Navigation>().SetGraph(g);
    auto* search = tw.Make("MatchController")->AddComponent<SpawnSearch>();
    ASSERT_TRUE(tw.RunUntil([&] { return search->finished; }, 10));
    EXPECT_EQ(int(search->points.size()), (g->WalkableCount() - 1) / 60 + 1);
}

TEST(Navigation, SurfaceHandsItsGraphOverWhileEnabled) {
    vtest::TestWorld tw;
    auto g = SplitYard();
    GameObject* map = tw.Make("Map");
    map->AddComponent<NavSurface>()->graph = g;
    // A surface filled in after it was enabled takes over when enabled again.
    auto& nav = tw->Service<Navigation>();
    EXPECT_EQ(nav.Graph(), nullptr);
    map->SetActive(false);
    map->SetActive(true);
    EXPECT_EQ(nav.Graph(), g);
    tw->Destroy(map);
    tw.Step();
    EXPECT_EQ(nav.Graph(), nullptr);
}

struct AgentFixture : ::testing::Test {
    vtest::TestWorld tw;
    std::shared_ptr<NavGraph> graph = SplitYard();
    NavMeshAgent* agent = nullptr;
    void SetUp() override {
        tw->Service<Navigation>().SetGraph(graph);
        GameObject* go = tw.Make("Zombie");
        go->GetTransform().SetPosition({-5, 0, -5});
        agent = go->AddComponent<NavMeshAgent>();
        agent->speed = 4;
        agent->angularSpeed = 1000;
        agent->acceleration = 40;
    }
    Vec3 Pos() const { return agent->GetTransform().Position(); }
};

TEST_F(AgentFixture, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    agent->stoppingDistance = 0.7f;
    ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, -5)));
    float initial = agent->RemainingDistance();
    EXPECT_GT(initial, 22);
    bool sawEast = false;
    float maxSpeed = 0;
    for (int frame = 0; frame < 300; ++frame) {
        tw.Step();
        ASSERT_TRUE(graph->IsWalkable(Pos())) << "frame " << frame;
        ASSERT_EQ(Pos().y, 0);
        maxSpeed = std::max(maxSpeed, glm::length(agent->Velocity()));
        sawEast |= Pos().x > 0;
    }
    EXPECT_TRUE(sawEast);
    float left = glm::length(Pos() - Vec3(5, 0, -5));
    EXPECT_LE(left, 0.7f + 1e-3f);
    EXPECT_GE(left, 0.7f - 0.05f);
    EXPECT_NEAR(agent->RemainingDistance(), 0.7f, 1e-2f);
    EXPECT_EQ(agent->Velocity(), Vec3(0));
    EXPECT_LE(maxSpeed, 4 + 1e-4f);
    EXPECT_GT(maxSpeed, 3.9f);
    // It faces the way it last walked (south, toward the destination).
    EXPECT_LT(agent->GetTransform().Forward().z, -0.9f);
}

TEST_F(AgentFixture, StoppedOrDisabledAgentsStandStill) {
    ASSERT_TRUE(agent->SetDestination(Vec3(-5, 0, 5)));
    agent->isStopped = true;
    tw.Step(10);
    EXPECT_EQ(Pos(), Vec3(-5, 0, -5));
    EXPECT_TRUE(agent->HasPath());
    agent->isStopped = false;
    tw.Step(10);
    EXPECT_GT(Pos().z, -5);
    agent->SetEnabled(false);
    Vec3 here = Pos();
    tw.Step(10);
    EXPECT_EQ(Pos(), here);
    EXPECT_FALSE(agent->HasPath());

    // Moved off the ground while off (a jump, sinking): back on the graph when switched on.
    agent->GetTransform().SetPosition(Vec3(0.2f, 3, -3));  // above the wall
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(Pos().y, 0);
    EXPECT_NEAR(std::fabs(Pos().x), 1.25f, 1e-4f);
}

TEST_F(AgentFixture, RelativeMovesKeepToWalkableSpace) {
    agent->GetTransform().SetPosition(Vec3(-2, 0, -5));
    for (int i = 0; i < 40; ++i) agent->Move(Vec3(0.1f, 0, 0));  // pushes into the wall
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_LT(Pos().x, -0.7f);
    EXPECT_GT(Pos().x, -1.1f);
    // A push into the wall at a slant slides along it.
    agent->Move(Vec3(0.3f, 0, 0.3f));
    EXPECT_NEAR(Pos().z, -4.7f, 1e-4f);
    EXPECT_TRUE(agent->Warp(Vec3(8, 5, 8)));
    EXPECT_EQ(Pos(), Vec3(8, 0, 8));
    // A destination off the graph leads to the nearest walkable node.
    ASSERT_TRUE(agent->SetDestination(Vec3(100, 0, 100)));
    EXPECT_EQ(agent->Corners().back(), Vec3(9.75f, 0, 9.75f));
}

TEST(NavMeshAgentAlone, WithoutAGraphItSaysSoOnce) {
    vtest::TestWorld tw;
    auto* agent = tw.Make("Bot")->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->SetDestination(Vec3(1, 0, 1)));
    EXPECT_FALSE(agent->SetDestination(Vec3(2, 0, 1)));
    agent->Move(Vec3(1, 0, 0));
    tw.Step(3);
    EXPECT_EQ(agent->GetTransform().Position(), Vec3(0));
    EXPECT_EQ(tw.Log().Count(LogLevel::Error), 1);
}

}  // namespace
