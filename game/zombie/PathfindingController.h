#pragma once
// Which points of the walkable graph lie within a path cost of a start point, thinned out to
// every `rate`-th node counted back from the last one reached.
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "game/foundation/Singleton.h"

namespace game::zombie {

class PathfindingController : public Singleton<PathfindingController> {
    VEX_COMPONENT(PathfindingController, Singleton<PathfindingController>)

public:
    using OnPoints = std::function<void(const std::vector<engine::Vec3>&)>;

    static void RegisterOps(engine::OpRegistrar<PathfindingController>&) {}

    // Returns at once; `onComplete` (may be empty) hears the points on a later frame, also when
    // none was reached, and never once this controller is gone. `radius` is in the graph's cost
    // units (thousandths of a world unit).
    void GetPointsAtPosition(const engine::Vec3& startPoint, int radius, int rate, OnPoints onComplete);

    // The sampling rule on a reached list: indices n − 1, n − 1 − rate, ... while at least 0.
    static std::vector<engine::Vec3> SamplePoints(const std::vector<engine::Vec3>& reached, int rate);
};

}  // namespace game::zombie
