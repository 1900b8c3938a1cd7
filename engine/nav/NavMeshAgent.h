#pragma once
// Carries its object over the world's walkable graph: toward a destination along a smoothed
// path, or by relative moves, never leaving walkable space. Height follows the ground.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class NavGraph;

class NavMeshAgent : public Component {
    VEX_COMPONENT(NavMeshAgent, Component)
public:
    float speed = 3.5f;           // units per second
    float angularSpeed = 120;     // degrees per second; 0 leaves the facing alone
    float acceleration = 8;       // units per second per second
    float stoppingDistance = 0;   // stops this far from the destination
    bool isStopped = false;       // keeps the path but stands still

    // Plans a path at once; false (and no path) when the graph is missing or no path exists.
    // Asked again for the same destination while walking its path undisturbed, it keeps that
    // path (steering code asks several times a second).
    bool SetDestination(const Vec3& target);
    const Vec3& Destination() const { return destination; }
    void ResetPath();
    bool HasPath() const { return hasPath; }
    const std::vector<Vec3>& Corners() const { return corners; }
    // Path length left from the current position; 0 without a path.
    float RemainingDistance() const;
    const Vec3& Velocity() const { return velocity; }
    // Moves by `offset` on the ground plane at once, as far as walkable space allows.
    void Move(const Vec3& offset);
    // Jumps to the walkable point nearest `position`; false when there is none.
    bool Warp(const Vec3& position);
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const NavGraph* CurrentGraph() const;
    void Place(const Vec3& p);
    Vec3 ClampedStep(const NavGraph& g, const Vec3& from, const Vec3& to) const;

    Vec3 destination{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    std::vector<Vec3> corners;
    size_t nextCorner = 0;
    bool hasPath = false;
    bool warnedNoGraph = false;
    // Where the path was planned on, and where the agent's own walk last left the body.
    const NavGraph* plannedOn = nullptr;
    Vec3 lastPlaced{0, 0, 0};
};

}  // namespace engine
