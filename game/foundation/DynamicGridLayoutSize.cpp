/*
 * Awake records the starting size and position, the first enable fits the rectangle to the current
 * children, and each Set works from those recorded values rather than from the last result, so
 * repeated calls do not drift.
 */
#include "game/foundation/DynamicGridLayoutSize.h"

#include "engine/Engine.h"

#include <algorithm>
#include <string>

namespace game {

void DynamicGridLayoutSize::RegisterOps(engine::OpRegistrar<DynamicGridLayoutSize>& ops) {
    ops.Add("Set", &DynamicGridLayoutSize::Set);
}

void DynamicGridLayoutSize::Awake() {
    rectTransform = &engine::RectOf(GetGameObject());
    gridLayoutGroup = GetComponent<engine::GridLayoutGroup>();
    firstSize = rectTransform->Size();
    engine::Vec3 p = GetTransform().LocalPosition();
    firstPoisition = {p.x, p.y};
}

void DynamicGridLayoutSize::OnEnable() {
    if (!firstEnable) return;
    firstEnable = false;
    Set(-1);
}

void DynamicGridLayoutSize::Set(int childCount) {
    engine::RectTransform* rect = rectTransform.Get();
    if (!rect) return;
    if (childCount < 0) childCount = GetTransform().ChildCount();
    GetWorld().GetLog().Info(std::to_string(childCount));

    float width = 0, height = 0;
    if (engine::GridLayoutGroup* grid = gridLayoutGroup.Get()) {
        int per = grid->constraintCount;
        if (per > 0 && grid->constraint != engine::GridLayoutGroup::Constraint::Flexible) {
            // Rounds up so that a partly filled line counts in full: 7 children at 3 per line give
            // 7 / 3 + 1 = 3 lines.
            int rows = childCount / per + (childCount % per != 0 ? 1 : 0);
            engine::Vec2 cell = grid->cellSize, spacing = grid->spacing;
            if (grid->constraint == engine::GridLayoutGroup::Constraint::FixedColumnCount) {
                width = (cell.x + spacing.x) * float(per);
                height = (cell.y + spacing.y) * float(rows);
            } else {
                width = (cell.x + spacing.x) * float(rows);
                height = (cell.y + spacing.y) * float(per);
            }
        }
    }
    // The starting size is the minimum, so a low count, a missing grid or a Flexible one leaves
    // contentSize no smaller than it.
    contentSize = {std::max(width, firstSize.x), std::max(height, firstSize.y)};
    rect->SetSize(contentSize + offerSizeSet);
    // Shifts by half the growth of contentSize, which holds the left and top edges when the pivot
    // is central: from 200 to 330 wide, x moves by 65.
    GetTransform().SetLocalPosition({firstPoisition.x + (contentSize.x - firstSize.x) * 0.5f,
                                     firstPoisition.y - (contentSize.y - firstSize.y) * 0.5f, 0});
}

}  // namespace game
