#include "engine/nav/Navigation.h"

#include <future>
#include <system_error>

#include "engine/World.h"

namespace engine {

std::vector<Vec3> NavQuery::WorldPositions() const {
    std::vector<Vec3> out;
    out.reserve(nodes.size());
    for (const NavNode& n : nodes) out.push_back(NavGraph::ToWorld(n.position));
    return out;
}

std::shared_ptr<NavQuery> Navigation::QueryReachable(const Vec3& start, int maxCost,
                                                      std::function<void(const NavQuery&)> onComplete) {
    auto query = std::make_shared<NavQuery>();
    std::shared_ptr<const NavGraph> g = graph;
    // The search runs on a worker while this frame goes on (the graph never changes once built);
    // the next frame collects it, so the answer always arrives exactly one frame later.
    std::shared_ptr<std::future<std::vector<NavNode>>> work;
    if (g) {
        try {
            work = std::make_shared<std::future<std::vector<NavNode>>>(
                std::async(std::launch::async, [g, start, maxCost] { return g->Reachable(start, maxCost); }));
        } catch (const std::system_error&) {
            work.reset();  // no thread to be had: search when collecting
        }
    }
    World* w = &world;
    world.Post([w, g, work, query, start, maxCost, done = std::move(onComplete)] {
        std::string error;
        if (work) {
            query->nodes = work->get();
        } else if (g) {
            query->nodes = g->Reachable(start, maxCost);
        } else {
            error = "no navigation graph";
            w->GetLog().Error("Navigation: reachable-nodes query without a navigation graph");
        }
        query->Complete(error);
        if (done) done(*query);
    });
    return query;
}

void NavSurface::OnEnable() {
    if (graph) GetWorld().Service<Navigation>().SetGraph(graph);
}

void NavSurface::OnDisable() {
    if (Navigation* n = GetWorld().FindService<Navigation>(); n && graph && n->Graph() == graph) n->SetGraph(nullptr);
}

}  // namespace engine
