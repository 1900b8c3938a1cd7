#pragma once
// The world's navigation: the walkable graph of the loaded map and the reachable-nodes query.
//
//   auto query = world.Service<engine::Navigation>().QueryReachable(start, 130000);
//   co_await query;                      // inside a routine; or pass a callback
//   for (const engine::NavNode& n : query->Nodes()) use(engine::NavGraph::ToWorld(n.position));
#include <functional>
#include <memory>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "engine/nav/NavGraph.h"

namespace engine {

class World;

// A reachable-nodes query; done on a later frame than the one that asked.
class NavQuery : public AsyncOperation {
public:
    // Nodes in search order (empty until done, or when nothing was reached).
    const std::vector<NavNode>& Nodes() const { return nodes; }
    std::vector<Vec3> WorldPositions() const;

private:
    friend class Navigation;
    std::vector<NavNode> nodes;
};

// Every `step`-th point counted back from the last one (n − 1, n − 1 − step, ... down to 0):
// ceil(n / step) points, the last first. How spawn points and rise spots thin a reachable area
// out; a step below 1 counts as 1.
std::vector<Vec3> SampleFromLast(const std::vector<Vec3>& points, int step);

class Navigation {
public:
    explicit Navigation(World& w) : world(w) {}
    ~Navigation();  // stops and joins the worker; queries still out are never answered
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    const std::shared_ptr<const NavGraph>& Graph() const { return graph; }
    void SetGraph(std::shared_ptr<const NavGraph> g) { graph = std::move(g); }

    // Every node reachable from `start` within `maxCost` (thousandths of a world unit), answered
    // at the start of the next frame: `onComplete` runs then and the query reads as done. The
    // searches run meanwhile, in the order asked, on one worker thread of this world, started by
    // the first query. Without a graph the query still completes, empty and with an error.
    std::shared_ptr<NavQuery> QueryReachable(const Vec3& start, int maxCost,
                                             std::function<void(const NavQuery&)> onComplete = {});

    // Buffers the path searches on this world's thread share (agents plan one at a time).
    NavPathScratch& PathScratch() { return pathScratch; }

private:
    struct Worker;
    World& world;
    std::shared_ptr<const NavGraph> graph;
    std::shared_ptr<Worker> worker;
    NavPathScratch pathScratch;
};

// Holds a map's graph and makes it the world's graph while it is enabled.
class NavSurface : public Component {
    VEX_COMPONENT(NavSurface, Component)
public:
    std::shared_ptr<const NavGraph> graph;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
