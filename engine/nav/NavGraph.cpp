/*
 * Lays a grid of nodes over a flat ground, blocks those inside obstacles and keeps for each node a
 * mask of the neighbours it can step to. Build does all of this once; the queries then only read
 * the graph and write their working data to a scratch object, so two searches running at once need
 * separate ones. FindPath joins the pieces: it snaps both ends to walkable nodes, searches the
 * grid between them and straightens the result with LineWalkable. Step costs are integers, which
 * keeps the searches exact and repeatable.
 */
#include "engine/nav/NavGraph.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {

// Neighbour directions: the four straight ones first, then the diagonals.
constexpr int kDx[8] = {1, 0, -1, 0, 1, -1, -1, 1};
// The index into these tables is also the bit number in a node's edge mask, and k >= 4 stands for
// a diagonal in the cost tables and the corner rule. Reordering them means changing all of these
// together.
constexpr int kDz[8] = {0, 1, 0, -1, 1, 1, -1, -1};
// The way back: direction 4 is (1, 1) and its opposite 6 is (-1, -1).
constexpr int kOpposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};

// An obstacle seen from above as a turned rectangle, where the y of each Vec2 holds the world's z.
// Widening it by the agent's radius lets the rest of the code treat the agent as a point.
struct Footprint {
    Vec2 center;
    Vec2 half;  // widened by the agent radius
    float cosA, sinA;
    Vec2 lo, hi;  // bounding rectangle

    // Brings a point into the rectangle's own axes, so the tests below need only compare with
    // `half`. At 90 degrees (cos 0, sin 1) an offset of (0, 1) becomes (-1, 0).
    Vec2 Local(const Vec2& p) const {
        Vec2 d = p - center;
        // Inverse of a turn about y by the obstacle's angle, in the xz plane.
        return Vec2(d.x * cosA - d.y * sinA, d.x * sinA + d.y * cosA);
    }
    bool Contains(const Vec2& p) const {
        Vec2 l = Local(p);
        // Strict, so a point exactly on the widened edge is still free. Crosses treats the edge
        // the same way.
        return std::fabs(l.x) < half.x && std::fabs(l.y) < half.y;
    }
    // True when the segment passes through the open interior.
    bool Crosses(const Vec2& a, const Vec2& b) const {
        Vec2 la = Local(a), lb = Local(b);
        Vec2 d = lb - la;
        // t0 to t1 is the part of the segment inside the strips checked so far. With half (1, 1),
        // a segment from (-2, 0) to (2, 0) is clipped to 0.25..0.75 by the x strip, and the y
        // strip leaves that as it is, so it crosses.
        float t0 = 0, t1 = 1;
        for (int axis = 0; axis < 2; ++axis) {
            float p = la[axis], dp = d[axis], h = half[axis];
            // Parallel to this strip there is no entry or exit to divide for: the segment lies
            // inside it all the way or not at all.
            if (std::fabs(dp) < 1e-9f) {
                if (std::fabs(p) >= h) return false;
                continue;
            }
            float ta = (-h - p) / dp, tb = (h - p) / dp;
            // Moving in the negative direction meets the far side first, so entry and exit swap.
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            // Equality counts as a miss, so touching a corner or an edge does not block.
            if (t0 >= t1) return false;
        }
        return true;
    }
};

Footprint MakeFootprint(const NavObstacle& o, float widen) {
    Footprint f;
    f.center = Vec2(o.center.x, o.center.z);
    // Only x and z are used. A box blocks the ground below it at whatever height it stands.
    f.half = Vec2(std::fabs(o.size.x) * 0.5f + widen, std::fabs(o.size.z) * 0.5f + widen);
    float a = o.rotationY * math::kDeg2Rad;
    // A turn about y by a maps local (x, z) to (x cos a + z sin a, -x sin a + z cos a).
    f.cosA = std::cos(a);
    f.sinA = std::sin(a);
    // Half extents of the upright rectangle around the turned one: half (2, 1) at 45 degrees gives
    // about 2.12 both ways.
    float ex = std::fabs(f.cosA) * f.half.x + std::fabs(f.sinA) * f.half.y;
    float ez = std::fabs(f.sinA) * f.half.x + std::fabs(f.cosA) * f.half.y;
    f.lo = f.center - Vec2(ex, ez);
    f.hi = f.center + Vec2(ex, ez);
    return f;
}

}  // namespace

Int3 NavGraph::ToGraph(const Vec3& w) {
    // Rounded to the nearest unit, not cut off, so coordinates on both sides of zero err alike.
    return Int3{int(std::lround(double(w.x) * kUnitsPerWorldUnit)), int(std::lround(double(w.y) * kUnitsPerWorldUnit)),
                int(std::lround(double(w.z) * kUnitsPerWorldUnit))};
}

std::shared_ptr<NavGraph> NavGraph::Build(const NavGraphSettings& s, const std::vector<NavObstacle>& obstacles) {
    // Written as negations so that NaN is refused too; callers must expect null.
    if (!(s.nodeSpacing > 0) || !(s.size.x > 0) || !(s.size.y > 0)) return nullptr;
    auto g = std::make_shared<NavGraph>();
    g->settings = s;
    // The small addend keeps a quotient that comes out just below a whole number, such as
    // 119.99995, from losing a cell. A size of 60 at spacing 0.5 gives 120 cells, with the first
    // node at -29.75 for a centre of 0. A ground smaller than one cell still gets a node.
    g->width = std::max(1, int(std::floor(s.size.x / s.nodeSpacing + 1e-4f)));
    g->depth = std::max(1, int(std::floor(s.size.y / s.nodeSpacing + 1e-4f)));
    // Nodes sit in the middle of their cells, the grid centred on the ground.
    g->origin = Vec3(s.center.x - float(g->width - 1) * 0.5f * s.nodeSpacing, s.center.y,
                     s.center.z - float(g->depth - 1) * 0.5f * s.nodeSpacing);
    // Costs are step lengths in graph units, rounded to integers: a straight step of 500 goes with
    // a diagonal of 707.
    g->straightCost = int(std::lround(double(s.nodeSpacing) * kUnitsPerWorldUnit));
    g->diagonalCost = int(std::lround(double(s.nodeSpacing) * kUnitsPerWorldUnit * std::sqrt(2.0)));

    std::vector<Footprint> feet;
    for (const NavObstacle& o : obstacles) feet.push_back(MakeFootprint(o, std::max(0.0f, s.agentRadius)));

    const int n = g->NodeCount();
    g->walkable.assign(size_t(n), 1);
    g->edges.assign(size_t(n), 0);
    // Gives an inclusive range with a cell of padding on each side, so that edges leading into the
    // footprint from outside are looked at as well. A footprint far to the right of the grid gives
    // x0 = width and x1 = width - 1, and the loops do nothing.
    auto cellRange = [&](const Footprint& f, int& x0, int& x1, int& z0, int& z1) {
        // In doubles, clamped to the grid before any integer is made, whatever the numbers.
        const double sp = s.nodeSpacing;
        auto cell = [](double v, int hiCell) { return int(std::clamp(v, -1.0, double(hiCell) + 1)); };
        x0 = std::max(0, cell(std::floor((double(f.lo.x) - g->origin.x) / sp), g->width) - 1);
        x1 = std::min(g->width - 1, cell(std::ceil((double(f.hi.x) - g->origin.x) / sp), g->width) + 1);
        z0 = std::max(0, cell(std::floor((double(f.lo.y) - g->origin.z) / sp), g->depth) - 1);
        z1 = std::min(g->depth - 1, cell(std::ceil((double(f.hi.y) - g->origin.z) / sp), g->depth) + 1);
    };
    auto at = [&](int x, int z) { return Vec2(g->origin.x + float(x) * s.nodeSpacing, g->origin.z + float(z) * s.nodeSpacing); };
    for (const Footprint& f : feet) {
        int x0, x1, z0, z1;
        cellRange(f, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (f.Contains(at(x, z))) g->walkable[size_t(z * g->width + x)] = 0;
    }
    // Needs the final walkable marks of all obstacles. Each node sets only its own bits, yet the
    // result is symmetric, since both ends of a diagonal test the same two straight neighbours.
    for (int z = 0; z < g->depth; ++z)
        for (int x = 0; x < g->width; ++x) {
            int i = z * g->width + x;
            if (!g->walkable[size_t(i)]) continue;
            for (int k = 0; k < 8; ++k) {
                int nx = x + kDx[k], nz = z + kDz[k];
                if (nx < 0 || nz < 0 || nx >= g->width || nz >= g->depth) continue;
                if (!g->walkable[size_t(nz * g->width + nx)]) continue;
                // No cutting corners: a diagonal needs both straight neighbours free.
                if (k >= 4 && (!g->walkable[size_t(z * g->width + nx)] || !g->walkable[size_t(nz * g->width + x)])) continue;
                g->edges[size_t(i)] |= uint8_t(1u << k);
            }
        }
    // Edges that pass through an obstacle thinner than the spacing are cut too.
    for (const Footprint& f : feet) {
        int x0, x1, z0, z1;
        cellRange(f, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                int i = z * g->width + x;
                for (int k = 0; k < 8; ++k) {
                    if (!(g->edges[size_t(i)] >> k & 1u)) continue;
                    if (!f.Crosses(at(x, z), at(x + kDx[k], z + kDz[k]))) continue;
                    // The set bit proves that this neighbour is on the grid. It may lie outside
                    // the visited range, so both directions are cleared here and the edge can not
                    // stay open one way.
                    int j = (z + kDz[k]) * g->width + x + kDx[k];
                    g->edges[size_t(i)] &= uint8_t(~(1u << k));
                    g->edges[size_t(j)] &= uint8_t(~(1u << kOpposite[k]));
                }
            }
    }
    // Node i is at column i % width and row i / width; the searches rely on the same layout.
    g->positions.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        g->positions[size_t(i)] = ToGraph(Vec3(g->origin.x + float(i % g->width) * s.nodeSpacing, g->origin.y,
                                               g->origin.z + float(i / g->width) * s.nodeSpacing));
    g->walkableCount = int(std::count(g->walkable.begin(), g->walkable.end(), uint8_t(1)));
    return g;
}

Int3 NavGraph::NodePosition(int index) const {
    // A bad index gives a default Int3, which can not be told from a real position, so check the
    // index first where that matters.
    if (index < 0 || index >= NodeCount()) return Int3{};
    return positions[size_t(index)];
}

int NavGraph::CellOf(const Vec3& p) const {
    float fx = (p.x - origin.x) / settings.nodeSpacing, fz = (p.z - origin.z) / settings.nodeSpacing;
    // Each node owns the square of half a spacing around it. Points outside the grid, and NaN
    // because of the negation, give -1. A blocked cell still gives its index, so callers test
    // Walkable themselves.
    if (!(fx > -0.5f && fz > -0.5f && fx < float(width) - 0.5f && fz < float(depth) - 0.5f)) return -1;
    int x = std::clamp(int(std::lround(fx)), 0, width - 1), z = std::clamp(int(std::lround(fz)), 0, depth - 1);
    return z * width + x;
}

// Searches square rings outward from the cell under the point, or from the closest border cell
// when the point is off the grid. Distances are flat, in x and z. The result is -1 for NaN, when
// no node is walkable, or when the best one is beyond maxDistance.
int NavGraph::NearestNode(const Vec3& p, float maxDistance) const {
    float fx = (p.x - origin.x) / settings.nodeSpacing, fz = (p.z - origin.z) / settings.nodeSpacing;
    if (std::isnan(fx) || std::isnan(fz)) return -1;
    // Clamped as a float first, because lround has no defined result for values that do not fit a
    // long.
    int cx = int(std::clamp(std::lround(std::clamp(fx, -1e6f, 1e6f)), long(0), long(width - 1)));
    int cz = int(std::clamp(std::lround(std::clamp(fz, -1e6f, 1e6f)), long(0), long(depth - 1)));
    int best = -1;
    float bestD = std::numeric_limits<float>::infinity();
    int maxRing = std::max(width, depth);
    for (int r = 0; r <= maxRing; ++r) {
        for (int z = cz - r; z <= cz + r; ++z) {
            if (z < 0 || z >= depth) continue;
            bool edgeRow = z == cz - r || z == cz + r;
            // The top and bottom rows of a ring are walked in full, the rows between only at their
            // two ends. Ring 0 must step by 1, as 2 * r would never advance.
            for (int x = cx - r; x <= cx + r; x += (edgeRow || r == 0) ? 1 : 2 * r) {
                if (x < 0 || x >= width) continue;
                int i = z * width + x;
                if (!walkable[size_t(i)]) continue;
                Vec3 w = WorldPosition(i);
                float d = std::hypot(w.x - p.x, w.z - p.z);
                // The search can not stop at the first hit: a corner of ring 3 is 4.24 cells away,
                // while the side of ring 4 is only 4. On a tie the node met first stays.
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
        }
        // A later ring lies at least (r - ring offset) cells away.
        if (best >= 0 && float(r) * settings.nodeSpacing > bestD + settings.nodeSpacing) break;
    }
    if (best >= 0 && bestD > maxDistance) return -1;
    return best;
}

bool NavGraph::Connected(int a, int b) const {
    if (a == b) return Walkable(a);
    // Rows and columns are compared, not index differences, since the last cell of a row and the
    // first of the next also differ by 1. LineWalkable may pass -1 for b; that decodes to a place
    // just off the grid beside node 0, for which no edge bit is set, so the answer is false.
    int ax = a % width, az = a / width, bx = b % width, bz = b / width;
    for (int k = 0; k < 8; ++k)
        if (ax + kDx[k] == bx && az + kDz[k] == bz) return edges[size_t(a)] >> k & 1u;
    return false;
}

// Walks the line in samples and wants an open edge wherever the cell changes, so leaving the grid
// or entering a blocked cell fails. With a == b there are no steps and only the cell of `a`
// counts.
bool NavGraph::LineWalkable(const Vec3& a, const Vec3& b) const {
    int prev = CellOf(a);
    if (!Walkable(prev)) return false;
    Vec2 d(b.x - a.x, b.z - a.z);
    float len = glm::length(d);
    // Samples at most half a spacing apart can not jump over a cell. A line of length 2 at spacing
    // 0.5 takes 8 steps.
    int steps = int(std::ceil(len / (settings.nodeSpacing * 0.5f)));
    for (int s = 1; s <= steps; ++s) {
        float t = float(s) / float(steps);
        int cell = CellOf(Vec3(a.x + d.x * t, 0, a.z + d.y * t));
        if (cell == prev) continue;
        if (!Connected(prev, cell)) return false;
        prev = cell;
    }
    return true;
}

// Allocates new working memory on each call; repeated searches do better with the overload that
// takes a scratch.
std::vector<NavNode> NavGraph::Reachable(const Vec3& start, int maxCost) const {
    NavReachScratch scratch;
    std::vector<NavNode> out;
    Reachable(start, maxCost, scratch, out);
    return out;
}

// Lists the nodes within maxCost by rising cost, the nearest walkable node first at cost 0.
void NavGraph::Reachable(const Vec3& start, int maxCost, NavReachScratch& sc, std::vector<NavNode>& out) const {
    out.clear();
    int s = NearestNode(start);
    if (s < 0 || maxCost < 0) return;
    const size_t n = size_t(NodeCount());
    // A node's cost counts only when written by this search: nothing is cleared per search.
    if (sc.cost.size() != n || ++sc.search == 0) {
        // Runs for a grid of another size or when the search number wraps to 0. Stamp 0 means
        // never written, so numbering starts again at 1.
        sc.cost.assign(n, 0);
        sc.stamp.assign(n, 0);
        sc.search = 1;
    }
    const uint32_t search = sc.search;
    auto costOf = [&](int i) { return sc.stamp[size_t(i)] == search ? sc.cost[size_t(i)] : std::numeric_limits<int>::max(); };
    const int step[8] = {straightCost, straightCost, straightCost, straightCost,
                         diagonalCost, diagonalCost, diagonalCost, diagonalCost};
    int offset[8];
    for (int k = 0; k < 8; ++k) offset[k] = kDz[k] * width + kDx[k];
    // Dijkstra with a ring of buckets, one per cost value (edges cost at most diagonalCost, so
    // diagonalCost + 1 buckets hold every open cost). Nodes of one cost settle by index.
    const int ringSize = std::max(straightCost, diagonalCost) + 1;
    auto& ring = sc.ring;
    ring.resize(static_cast<size_t>(ringSize));
    // An earlier search can stop at maxCost with entries still waiting, and those must not leak
    // into this one.
    for (auto& slot : ring) slot.clear();
    // Counts waiting entries, not nodes: a node reached again more cheaply is in the ring more
    // than once.
    size_t open = 1;
    sc.cost[size_t(s)] = 0;
    sc.stamp[size_t(s)] = search;
    ring[0].push_back(s);
    std::vector<int>& bucket = sc.bucket;
    bucket.clear();
    out.reserve(size_t(walkableCount));
    int slotIndex = 0;
    for (int c = 0; c <= maxCost && open > 0; ++c, slotIndex = slotIndex + 1 == ringSize ? 0 : slotIndex + 1) {
        std::vector<int>& slot = ring[size_t(slotIndex)];
        if (slot.empty()) continue;
        // Swapped out, so that pushes into the ring can not disturb the list being walked.
        bucket.swap(slot);
        open -= bucket.size();
        std::sort(bucket.begin(), bucket.end());
        for (int i : bucket) {
            if (costOf(i) != c) continue;  // reached more cheaply since
            out.push_back(NavNode{i, positions[size_t(i)], c});
            uint8_t e = edges[size_t(i)];
            for (int k = 0; k < 8; ++k) {
                if (!(e >> k & 1u)) continue;
                int j = i + offset[k];
                int nc = c + step[k];
                // The strict comparison means a node is pushed at most once per cost, so with the
                // check above it appears once in `out`.
                if (nc > maxCost || nc >= costOf(j)) continue;
                sc.cost[size_t(j)] = nc;
                sc.stamp[size_t(j)] = search;
                // Slots wrap around: with 708 of them, a step of 707 from slot 400 goes to 1107 -
                // 708 = 399.
                int target = slotIndex + step[k];
                ring[size_t(target >= ringSize ? target - ringSize : target)].push_back(j);
                ++open;
            }
        }
        bucket.clear();
    }
}

std::vector<int> NavGraph::FindNodePath(int from, int to) const {
    NavPathScratch scratch;
    std::vector<int> path;
    FindNodePath(from, to, scratch, path);
    return path;
}

// A* over the edge masks. The path holds both ends; it is a single node when they are equal, and
// empty when one is blocked or no route exists.
void NavGraph::FindNodePath(int from, int to, NavPathScratch& sc, std::vector<int>& path) const {
    path.clear();
    if (!Walkable(from) || !Walkable(to)) return;
    const size_t n = size_t(NodeCount());
    // A node's g and parent count only when written by this search: nothing is cleared per search.
    if (sc.g.size() != n || ++sc.search == 0) {
        sc.g.assign(n, 0);
        sc.parent.assign(n, -1);
        sc.opened.assign(n, 0);
        sc.closed.assign(n, 0);
        sc.search = 1;
    }
    const uint32_t search = sc.search;
    auto gOf = [&](int i) { return sc.opened[size_t(i)] == search ? sc.g[size_t(i)] : std::numeric_limits<int>::max(); };
    auto isClosed = [&](int i) { return sc.closed[size_t(i)] == search; };
    const int tx = to % width, tz = to / width;
    // Cost over an empty grid, so never more than the real one: 5 columns and 2 rows away is 3
    // straight and 2 diagonal steps, 3 * 500 + 2 * 707 = 2914. Because of that a node's cost is
    // final once it is closed.
    auto h = [&](int i) {
        int dx = std::abs(i % width - tx), dz = std::abs(i / width - tz);
        int lo = std::min(dx, dz), hi = std::max(dx, dz);
        return straightCost * (hi - lo) + diagonalCost * lo;
    };
    const int step[8] = {straightCost, straightCost, straightCost, straightCost,
                         diagonalCost, diagonalCost, diagonalCost, diagonalCost};
    int offset[8];
    for (int k = 0; k < 8; ++k) offset[k] = kDz[k] * width + kDx[k];
    std::vector<uint64_t>& heap = sc.heap;
    heap.clear();
    auto push = [&](int f, int i) {
        // The estimate fills the high half and the node the low half, so one integer comparison
        // orders by estimate and then by index. Equal routes thus come out the same each time.
        heap.push_back(uint64_t(uint32_t(f)) << 32 | uint32_t(i));
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    sc.g[size_t(from)] = 0;
    sc.parent[size_t(from)] = -1;
    sc.opened[size_t(from)] = search;
    push(h(from), from);
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>());
        int i = int(uint32_t(heap.back()));
        heap.pop_back();
        // Entries are not updated in place. A cheaper route pushes a second one, and the outdated
        // one is skipped here.
        if (isClosed(i)) continue;
        sc.closed[size_t(i)] = search;
        if (i == to) break;
        uint8_t e = edges[size_t(i)];
        const int gi = sc.g[size_t(i)];
        for (int k = 0; k < 8; ++k) {
            if (!(e >> k & 1u)) continue;
            int j = i + offset[k];
            int ng = gi + step[k];
            if (ng >= gOf(j)) continue;
            sc.g[size_t(j)] = ng;
            sc.parent[size_t(j)] = i;
            sc.opened[size_t(j)] = search;
            push(ng + h(j), j);
        }
    }
    if (!isClosed(to)) return;
    // The start's parent of -1 ends the walk, which runs backwards from the target.
    for (int i = to; i >= 0; i = sc.parent[size_t(i)]) path.push_back(i);
    std::reverse(path.begin(), path.end());
}

// On success `corners` runs from start to end, on failure it is empty. An end that is blocked or
// off the grid is replaced by its nearest node, so the last corner can differ from `to`.
bool NavGraph::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, NavPathScratch* scratch) const {
    corners.clear();
    int a = NearestNode(from), b = NearestNode(to);
    if (a < 0 || b < 0) return false;
    NavPathScratch local;
    NavPathScratch& sc = scratch ? *scratch : local;
    std::vector<int>& nodes = sc.nodes;
    FindNodePath(a, b, sc, nodes);
    if (nodes.empty()) return false;
    const float y = GroundHeight();
    std::vector<Vec3>& points = sc.points;
    points.clear();
    Vec3 start = IsWalkable(from) && (CellOf(from) == a || LineWalkable(from, WorldPosition(a))) ? Vec3(from.x, y, from.z) : WorldPosition(a);
    // The exact start is kept only if it is walkable and shares node a's cell or sees that node;
    // otherwise the path begins at the node.
    points.push_back(start);
    // Only the nodes where the path turns can be corners.
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        // Equal index differences are taken as the same direction. On a grid 120 wide, steps of 1,
        // 1 and 121 turn at the third node.
        int d0 = nodes[i] - nodes[i - 1], d1 = nodes[i + 1] - nodes[i];
        if (d0 != d1) points.push_back(WorldPosition(nodes[i]));
    }
    if (nodes.size() > 1) points.push_back(WorldPosition(nodes.back()));
    Vec3 end = IsWalkable(to) && LineWalkable(WorldPosition(b), to) ? Vec3(to.x, y, to.z) : WorldPosition(b);
    // Skipped when equal, so the path gets no last piece of zero length.
    if (end != points.back()) points.push_back(end);
    // Pull the string: from each corner go straight to the farthest point still in sight.
    corners.push_back(points[0]);
    size_t i = 0;
    while (i + 1 < points.size()) {
        // The next point is taken without a sight test when nothing farther is visible, so each
        // round moves on and the loop ends.
        size_t j = i + 1;
        for (size_t k = points.size() - 1; k > i + 1; --k)
            if (LineWalkable(points[i], points[k])) {
                j = k;
                break;
            }
        corners.push_back(points[j]);
        i = j;
    }
    return true;
}

}  // namespace engine
