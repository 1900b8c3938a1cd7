/*
 * Loads an item's data and, once it is thrown, flies it along an arc. Throw detaches the item,
 * notes who threw it and stores the path in forThrowableItem; Update follows that path point by
 * point and runs onCompleteMoveToPosition at its end. Derived items hook in through that callback,
 * OnStart and OnUpdate.
 */
#include "game/battle/ItemInMatchController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/foundation/Extension.h"
#include "game/foundation/SimpleRotate.h"

namespace game {

using engine::Vec3;

void ItemInMatchController::Start() {
    // itemID has to be set before Start; with an empty one no data is looked up.
    if (!itemID.empty()) data = economy::ItemDataController::Instance()->GetItemDataByID(itemID);
    OnStart();
}

float ItemInMatchController::FirstParameter() const {
    if (data && data->Parameters && !data->Parameters->empty()) return (*data->Parameters)[0];
    // A bomb thrown by another fighter is not among this player's items: the catalogue says.
    for (const auto& row : economy::ItemDataController::Instance()->baseData.listItem)
        if (row.ID == itemID && row.Parameters && !row.Parameters->empty()) return (*row.Parameters)[0];
    return 0;
}

std::vector<Vec3> ItemInMatchController::GetParabolicMovementPoints(const Vec3& start, const Vec3& arrival) {
    std::vector<Vec3> points;
    const float z0 = start.z, z1 = arrival.z;
    const float zm = z0 + (z1 - z0) / 2;
    const float y0 = start.y, y1 = arrival.y;
    // The middle of the path lies 3 units above the midpoint of the two end heights.
    const float ym = y0 + (y1 - y0) / 2 + 3;
    // A throw straight along x has no parabola over z: the same arc then rises over the way
    // itself, so the item still lands where it was thrown.
    const bool alongZ = std::abs(z1 - z0) > 1e-4f;
    float a = 0, b = 0, c = 0;
    if (alongZ) {
        // Solves y = a*z*z + b*z + c through start, middle and arrival. From z 0 to z 10, both at
        // height 0, d is -250, a is -0.12, b is 1.2 and c is 0, which gives y = 3 at z = 5. Equal
        // z values would make d zero.
        const float d = (z0 - zm) * (z0 - z1) * (zm - z1);
        a = (z1 * (ym - y0) + zm * (y0 - y1) + z0 * (y1 - ym)) / d;
        b = (z1 * z1 * (y0 - ym) + zm * zm * (y1 - y0) + z0 * z0 * (ym - y1)) / d;
        c = (zm * z1 * (zm - z1) * y0 + z1 * z0 * (z1 - z0) * ym + z0 * zm * (z0 - zm) * y1) / d;
    }
    float x = start.x, z = start.z;
    const float dx = (arrival.x - start.x) / kPoints, dz = (z1 - z0) / kPoints;
    for (int i = 1; i <= kPoints; ++i) {
        x += dx;
        z += dz;
        float y;
        if (alongZ) {
            y = a * z * z + b * z + c;
        } else {
            const float s = float(i) / kPoints;  // 0..1 along the way
            // The last term is 0 at both ends and 3 at s = 0.5, the same rise as the parabola.
            y = y0 + (y1 - y0) * s + 4 * 3 * s * (1 - s);
        }
        points.emplace_back(x, y, z);
    }
    // Replaces the summed last point with the exact arrival, so rounding over the steps does not
    // shift the landing.
    points.back() = arrival;
    return points;
}

void ItemInMatchController::Throw(Vec3 position) {
    GetTransform().SetParent(nullptr, true);
    // Copied at the throw, so the landing can name the thrower and the team without asking the
    // fighter again.
    if (CharacterControllerInMatch* p = player.Get(); p && p->data) {
        playerID = p->data->ID;
        playerTeam = p->data->Team;
        thrownByOwnPlayer = p->isMine;
    }
    forThrowableItem.throwMovementPoints = GetParabolicMovementPoints(GetTransform().Position(), position);
    forThrowableItem.isThrow = true;
    if (engine::GameObject* main = Extension::GetChildByName(&GetGameObject(), "Main", true))
        if (auto* spin = main->GetComponent<SimpleRotate>()) spin->status = SimpleRotate::Status::Rotating;
}

void ItemInMatchController::Update() {
    ForThrowableItem& f = forThrowableItem;
    if (f.isThrow) {
        const auto& pts = f.throwMovementPoints;
        if (size_t(f.currentPointIndex) < pts.size()) {
            const Vec3 target = pts[size_t(f.currentPointIndex)];
            const Vec3 p = GetTransform().Position();
            const Vec3 d = target - p;
            const float len = glm::length(d);
            // The step is a fixed distance per frame, not per second. A target within one step is
            // taken directly, which prevents overshooting and a division by a zero length.
            GetTransform().SetPosition(len <= kStepPerFrame ? target : p + d / len * kStepPerFrame);
            // Coming within 1 unit counts as reached, for the last point too, so the flight can
            // end slightly short of the arrival.
            if (glm::length(target - GetTransform().Position()) <= 1) ++f.currentPointIndex;
        }
        // Tested again after the move, so the landing is handled in the same frame as the last
        // point.
        if (size_t(f.currentPointIndex) >= pts.size()) {
            f.isThrow = false;
            // Moved out and cleared before the call, so it runs once per setting and the callback
            // may install a new one. The explicit nullptr is needed because a moved-from
            // std::function has no specified content.
            std::function<void()> done = std::move(f.onCompleteMoveToPosition);
            f.onCompleteMoveToPosition = nullptr;
            if (done) done();
        }
    }
    OnUpdate();
}

}  // namespace game
