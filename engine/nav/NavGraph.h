#pragma once
// The walkable grid graph of a map: nodes at a fixed spacing over the ground, cut out where
// obstacles stand, joined to their eight neighbours. Positions are integer thousandths of a world
// unit and path costs use the same unit (1000 per unit straight, diagonals by their length).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Int3 {
    int x = 0, y = 0, z = 0;
    bool operator==(const Int3&) const = default;
};

// One node reached by a query: its graph position and the path cost to it.
struct NavNode {
    int index = -1;
    Int3 position;
    int cost = 0;
};

// Buffers one caller's path searches reuse (a graph is shared with the search thread, so the
// buffers belong to the caller, e.g. an agent): no per-search allocation of whole-graph arrays.
struct NavPathScratch {
    std::vector<int> g, parent;
    std::vector<uint32_t> opened, closed;  // the search that last wrote a node's g/parent, closed it
    uint32_t search = 0;
    std::vector<uint64_t> heap;
    std::vector<int> nodes;
    std::vector<Vec3> points;
};

// The same for the reachable-nodes search.
struct NavReachScratch {
    std::vector<int> cost;
    std::vector<uint32_t> stamp;  // the search that last wrote a node's cost
    uint32_t search = 0;
    std::vector<std::vector<int>> ring;
    std::vector<int> bucket;
};

// A box that blocks walking: its footprint on the ground (turned about y) is cut out.
struct NavObstacle {
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    float rotationY = 0;  // degrees
};

struct NavGraphSettings {
    Vec3 center{0, 0, 0};   // centre of the ground's top face
    Vec2 size{10, 10};      // ground extent along x and z
    float nodeSpacing = 0.5f;
    float agentRadius = 0.3f;  // obstacles are widened by this much
};

class NavGraph {
public:
    static constexpr int kUnitsPerWorldUnit = 1000;

    // A graph needs a positive spacing and ground size; null otherwise.
    static std::shared_ptr<NavGraph> Build(const NavGraphSettings& settings, const std::vector<NavObstacle>& obstacles);

    static Vec3 ToWorld(const Int3& p) {
        return Vec3(float(p.x) / float(kUnitsPerWorldUnit), float(p.y) / float(kUnitsPerWorldUnit),
                    float(p.z) / float(kUnitsPerWorldUnit));
    }
    static Int3 ToGraph(const Vec3& w);

    const NavGraphSettings& Settings() const { return settings; }
    int Width() const { return width; }  // nodes along x
    int Depth() const { return depth; }  // nodes along z
    int NodeCount() const { return width * depth; }
    int WalkableCount() const { return walkableCount; }
    float GroundHeight() const { return settings.center.y; }
    int StraightCost() const { return straightCost; }
    int DiagonalCost() const { return diagonalCost; }

    bool Walkable(int index) const { return index >= 0 && index < NodeCount() && walkable[size_t(index)]; }
    Int3 NodePosition(int index) const;
    Vec3 WorldPosition(int index) const { return ToWorld(NodePosition(index)); }
    // The node whose cell holds the point (ignoring height); -1 off the grid.
    int CellOf(const Vec3& p) const;
    // The nearest walkable node within `maxDistance` on the ground plane; -1 when none.
    int NearestNode(const Vec3& p, float maxDistance = std::numeric_limits<float>::infinity()) const;
    // True when an agent may stand at `p`: its cell is a walkable node.
    bool IsWalkable(const Vec3& p) const { return Walkable(CellOf(p)); }
    // True when the straight line stays on walkable nodes, stepping only along graph edges.
    bool LineWalkable(const Vec3& a, const Vec3& b) const;
    bool Connected(int a, int b) const;

    // Every node reachable from the node nearest `start` with a path cost of at most `maxCost`,
    // in the order the search settles them (cheapest first, ties by node index).
    std::vector<NavNode> Reachable(const Vec3& start, int maxCost) const;
    void Reachable(const Vec3& start, int maxCost, NavReachScratch& scratch, std::vector<NavNode>& out) const;
    // A* between the nearest nodes of both ends, then pulled straight where the line is walkable.
    // The corners begin at `from` (or its nearest node when `from` is off the walkable space) and
    // end at `to` (or its nearest node). False when no path joins them.
    bool FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, NavPathScratch* scratch = nullptr) const;
    // Raw A* over nodes; empty when there is no path.
    std::vector<int> FindNodePath(int from, int to) const;
    void FindNodePath(int from, int to, NavPathScratch& scratch, std::vector<int>& path) const;

private:
    NavGraphSettings settings;
    int width = 0, depth = 0;
    Vec3 origin{0, 0, 0};  // world position of node 0
    int straightCost = 0, diagonalCost = 0;
    int walkableCount = 0;
    std::vector<uint8_t> walkable;
    std::vector<uint8_t> edges;  // bit k: joined to the neighbour in direction k
    std::vector<Int3> positions;
};

}  // namespace engine
