/*
 * Checks how reachable navigation nodes are thinned out to a few points and how a query for such
 * points is answered. The thinning is tested on numbered points without a world; the queries run
 * in a world with a small graph, where the callback must come on a later frame, also with an empty
 * result. A query still waiting when its controller is destroyed must stay unanswered.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/nav/Navigation.h"
#include "game/battle/MatchController.h"
#include "game/zombie/PathfindingController.h"
#include "support/GameFixture.h"

using namespace game;
using namespace game::zombie;
using engine::Vec3;

namespace {

// Each point carries its own index as x, so Indices can read back which nodes were picked and in
// what order.
std::vector<Vec3> Numbered(int n) {
    std::vector<Vec3> v;
    for (int i = 0; i < n; ++i) v.push_back(Vec3(float(i), 0, 0));
    return v;
}

std::vector<int> Indices(const std::vector<Vec3>& points) {
    std::vector<int> out;
    for (const Vec3& p : points) out.push_back(int(p.x));
    return out;
}

}  // namespace

// One rule thins out the rise spots and the battle's and the zombie levels' spawn points.
TEST(PathfindingController, EveryRateThNodeFromTheLastOne) {
    struct Case {
        int reached, rate;
        std::vector<int> expected;
    };
    // Counting starts at the last node and goes down by the rate while the index is not negative.
    // With 120 nodes at 60 that is 119, then 59, and -1 ends it; node 0 is picked only when the
    // steps land on it.
    const Case cases[] = {
        {41, 20, {40, 20, 0}}, {121, 60, {120, 60, 0}}, {120, 60, {119, 59}}, {1, 20, {0}}, {0, 20, {}}, {3, 1, {2, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Indices(PathfindingController::SamplePoints(Numbered(c.reached), c.rate)), c.expected)
            << c.reached << " nodes at " << c.rate;
    // No rate is passed here: the result is that of a rate of 60.
    EXPECT_EQ(Indices(MatchController::PickSpawnPoints(Numbered(121))), (std::vector<int>{120, 60, 0}));
}

TEST(PathfindingController, AQueryAnswersOnALaterFrameAlsoWhenEmptyAndNeverAfterTheControllerIsGone) {
    vtest::TestWorld tw;
    vtest::StartGame(tw.W());
    auto use = tw.Use();
    engine::NavGraphSettings s;
    s.size = {10, 10};
    tw->Service<engine::Navigation>().SetGraph(engine::NavGraph::Build(s, {}));

    // An optional tells "not answered yet" from "answered with no points".
    std::optional<std::vector<Vec3>> near, nothing;
    PathfindingController::Instance()->GetPointsAtPosition({0, 0, 0}, 5000, 20, [&](const auto& p) { near = p; });
    // A start far off the grid still snaps to its nearest node; a zero cost reaches that one alone.
    PathfindingController::Instance()->GetPointsAtPosition({0, 0, 0}, 0, 20, [&](const auto& p) { nothing = p; });
    PathfindingController::Instance()->GetPointsAtPosition({0, 0, 0}, 5000, 20, nullptr);
    EXPECT_FALSE(near);
    tw.Step(2);
    ASSERT_TRUE(near);
    const size_t reached = tw->Service<engine::Navigation>().Graph()->Reachable({0, 0, 0}, 5000).size();
    // Division rounded up, because the last node is always taken: 41 reached nodes at 20 give 60 /
    // 20 = 3 points, and a single one still gives 1.
    EXPECT_EQ(near->size(), (reached + 19) / 20);
    // The limit of 5000 stands for a distance of 5. A straight line is never longer than the path,
    // so it must stay within that, give or take rounding.
    for (const Vec3& p : *near) EXPECT_LE(std::sqrt(p.x * p.x + p.z * p.z), 5.01f);  // path cost 5 at most
    ASSERT_TRUE(nothing);
    EXPECT_EQ(nothing->size(), 1u);

    // Without a graph nothing is reached, and the callback still hears it.
    tw->Service<engine::Navigation>().SetGraph(nullptr);
    std::optional<std::vector<Vec3>> none;
    PathfindingController::Instance()->GetPointsAtPosition({0, 0, 0}, 5000, 20, [&](const auto& p) { none = p; });
    tw.Step(2);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    bool called = false;
    PathfindingController::Instance()->GetPointsAtPosition({0, 0, 0}, 5000, 20, [&](const auto&) { called = true; });
    // Destroyed in the same frame as the query, before an answer could come.
    tw->DestroyImmediate(&PathfindingController::Instance()->GetGameObject());
    tw.Step(3);
    EXPECT_FALSE(called);
}
