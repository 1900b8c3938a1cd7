/*
 * Walks an object along planned corners, one frame's step at a time. Planning fills the corner
 * list and points at the next corner; each update turns the distance left into a speed, spends
 * that frame's travel along the corners, and sends the result through the same wall check that
 * direct moves use. Positions are then written at ground height. The place where the last walk or
 * plan left the body is remembered, so a repeated request can tell whether anything else has moved
 * it since.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/nav/Navigation.h"

namespace engine {

namespace {
// Ground-plane distance: height is ignored, so corners that lie above or below the body still
// count as reached.
float Flat(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }
}  // namespace

const NavGraph* NavMeshAgent::CurrentGraph() const {
    Navigation* n = GetWorld().FindService<Navigation>();
    return n ? n->Graph().get() : nullptr;
}

void NavMeshAgent::Place(const Vec3& p) {
    const NavGraph* g = CurrentGraph();
    GetTransform().SetPosition(Vec3(p.x, g ? g->GroundHeight() : p.y, p.z));
}

bool NavMeshAgent::IsOnNavMesh() const {
    const NavGraph* g = CurrentGraph();
    return g && g->IsWalkable(GetTransform().Position());
}

void NavMeshAgent::OnEnable() {
    // Back on the graph: whatever moved the body meanwhile, it stands on walkable ground again.
    const NavGraph* g = CurrentGraph();
    if (!g) return;
    Vec3 p = GetTransform().Position();
    if (!g->IsWalkable(p)) {
        int n = g->NearestNode(p);
        // No walkable node exists at all, since the search has no distance limit; the body stays
        // where it is.
        if (n < 0) return;
        p = g->WorldPosition(n);
    }
    Place(p);
}

void NavMeshAgent::OnDisable() {
    ResetPath();
}

// The old path is reused only while target, graph and body position all match exactly. A move from
// elsewhere changes the position and forces a new plan.
bool NavMeshAgent::SetDestination(const Vec3& target) {
    const NavGraph* g = CurrentGraph();
    // Nothing moved the body but the path itself: the rest of that path still leads there.
    if (g && hasPath && g == plannedOn && target == destination && nextCorner < corners.size() &&
        GetTransform().Position() == lastPlaced)
        return true;
    destination = target;
    if (!g) {
        if (!warnedNoGraph) GetWorld().GetLog().Error("NavMeshAgent " + Name() + ": no navigation graph to find a path on");
        warnedNoGraph = true;
        ResetPath();
        return false;
    }
    hasPath = g->FindPath(GetTransform().Position(), target, corners, &GetWorld().Service<Navigation>().PathScratch());
    // Corner 0 is where the path starts, so walking aims at corner 1. Velocity is kept on success,
    // letting a moving agent replan without losing speed.
    nextCorner = 1;
    plannedOn = g;
    lastPlaced = GetTransform().Position();
    if (!hasPath) {
        corners.clear();
        velocity = Vec3(0);
    }
    return hasPath;
}

void NavMeshAgent::ResetPath() {
    hasPath = false;
    corners.clear();
    nextCorner = 0;
    velocity = Vec3(0);
}

float NavMeshAgent::RemainingDistance() const {
    if (!hasPath || nextCorner >= corners.size()) return 0;
    Vec3 p = GetTransform().Position();
    float d = Flat(p, corners[nextCorner]);
    for (size_t i = nextCorner + 1; i < corners.size(); ++i) d += Flat(corners[i - 1], corners[i]);
    return d;
}

// The full step is tried first, then its x part or z part alone. With both parts free the longer
// wins: a blocked step of (0.3, 0.1) becomes 0.3 along x. With neither free the body stays put.
Vec3 NavMeshAgent::ClampedStep(const NavGraph& g, const Vec3& from, const Vec3& to) const {
    if (g.LineWalkable(from, to)) return to;
    // Slide along whichever axis is still free.
    Vec3 alongX(to.x, from.y, from.z), alongZ(from.x, from.y, to.z);
    bool x = g.LineWalkable(from, alongX), z = g.LineWalkable(from, alongZ);
    if (x && z) return std::fabs(to.x - from.x) >= std::fabs(to.z - from.z) ? alongX : alongZ;
    if (x) return alongX;
    if (z) return alongZ;
    return from;
}

void NavMeshAgent::Move(const Vec3& offset) {
    const NavGraph* g = CurrentGraph();
    if (!g) {
        if (!warnedNoGraph) GetWorld().GetLog().Error("NavMeshAgent " + Name() + ": no navigation graph to move on");
        warnedNoGraph = true;
        return;
    }
    Vec3 from = GetTransform().Position();
    if (!g->IsWalkable(from)) {
        int n = g->NearestNode(from);
        if (n < 0) return;
        from = g->WorldPosition(n);
    }
    Place(ClampedStep(*g, from, from + Vec3(offset.x, 0, offset.z)));
}

bool NavMeshAgent::Warp(const Vec3& position) {
    const NavGraph* g = CurrentGraph();
    // The path goes first, because its corners were planned from the old position.
    ResetPath();
    if (!g) {
        GetTransform().SetPosition(position);
        return false;
    }
    Vec3 p = position;
    if (!g->IsWalkable(p)) {
        int n = g->NearestNode(p);
        if (n < 0) return false;
        p = g->WorldPosition(n);
    }
    Place(p);
    return true;
}

void NavMeshAgent::Update() {
    const NavGraph* g = CurrentGraph();
    float dt = GetWorld().GetTime().deltaTime;
    if (!g || dt <= 0) return;
    if (!hasPath || isStopped) {
        velocity = Vec3(0);
        return;
    }
    Transform& t = GetTransform();
    Vec3 pos = t.Position();
    while (nextCorner < corners.size() && Flat(pos, corners[nextCorner]) < 1e-4f) ++nextCorner;
    float left = RemainingDistance() - stoppingDistance;
    if (nextCorner >= corners.size() || left <= 1e-4f) {
        velocity = Vec3(0);
        return;
    }
    // Speed up (or brake) toward the target speed, never past the stopping point.
    float current = glm::length(velocity);
    // At speed 3.5, acceleration 8 and dt 0.02, a resting agent gains 0.16 and travels 0.0032.
    // With 0.05 left, the wanted speed drops to 2.5.
    float wanted = std::min(speed, left / dt);
    float change = acceleration > 0 ? acceleration * dt : std::fabs(wanted - current);
    current = wanted > current ? std::min(wanted, current + change) : std::max(wanted, current - change);
    // Braking is limited by the acceleration too, so speed may still be too high near the end;
    // capping travel at the distance left prevents overshoot.
    float travel = std::min(current * dt, left);
    Vec3 p = pos;
    Vec3 heading(0);
    // Travel left over at a corner goes into the next leg: with 0.07 to spend and a corner 0.05
    // away, 0.02 continues beyond it.
    while (travel > 0 && nextCorner < corners.size()) {
        Vec3 c = corners[nextCorner];
        float d = Flat(p, c);
        if (d > 0) heading = Vec3((c.x - p.x) / d, 0, (c.z - p.z) / d);
        if (d <= travel) {
            p = Vec3(c.x, p.y, c.z);
            travel -= d;
            ++nextCorner;
        } else {
            p += heading * travel;
            travel = 0;
        }
    }
    Vec3 next = ClampedStep(*g, pos, p);
    velocity = heading * current;
    Place(next);
    lastPlaced = t.Position();
    if (angularSpeed > 0 && current > 0 && glm::length(heading) > 0) {
        Vec3 f = t.Forward();
        f.y = 0;
        // A body facing straight up or down has no flat direction to normalize, so it takes the
        // heading at once.
        if (glm::length(f) < 1e-6f) f = heading;
        Vec3 turned = math::RotateTowards(glm::normalize(f), heading, angularSpeed * math::kDeg2Rad * dt);
        t.SetForward(turned);
    }
}

}  // namespace engine
