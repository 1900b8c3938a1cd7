/*
 * Asks the navigation service for the points reachable from a start, and hands the asker a thinned
 * list counted back from the last one reached.
 */
#include "game/zombie/PathfindingController.h"

#include "engine/World.h"
#include "engine/nav/Navigation.h"

namespace game::zombie {

std::vector<engine::Vec3> PathfindingController::SamplePoints(const std::vector<engine::Vec3>& reached, int rate) {
    return engine::SampleFromLast(reached, rate);
}

void PathfindingController::GetPointsAtPosition(const engine::Vec3& startPoint, int radius, int rate,
                                                OnPoints onComplete) {
    // The answer comes after this call has returned, so the callback holds a Ref and checks it
    // first instead of relying on a bare `this`.
    engine::Ref<PathfindingController> self(this);
    GetWorld().Service<engine::Navigation>().QueryReachable(
        startPoint, radius, [self, rate, onComplete = std::move(onComplete)](const engine::NavQuery& query) {
            // The asker's request dies with this controller.
            if (!self.Get()) return;
            std::vector<engine::Vec3> points = SamplePoints(query.WorldPositions(), rate);
            if (onComplete) onComplete(points);
        });
}

}  // namespace game::zombie
