/*
 * Computes where a group's children go, as a grid, a row or a column. Each Arrange measures the
 * whole block, uses the alignment factor to share out the space left inside the padding, then
 * steps through the children and hands upper-left corners to Place. Coordinates here run downwards
 * from the group's upper left; Place turns them into anchored positions, whose y runs upwards.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// RectOf adds a RectTransform when the object has none.
void LayoutGroup::Awake() { RectOf(GetGameObject()); }

Vec2 LayoutGroup::AlignFactor(TextAnchor a) {
    // Relies on TextAnchor running left to right, then downwards, in rows of three: value 5 gives
    // (1, 0.5).
    int i = int(a);
    return {float(i % 3) * 0.5f, float(i / 3) * 0.5f};  // x: left 0, centre 0.5, right 1; y: upper 0 .. lower 1
}

void LayoutGroup::Place(RectTransform& child, float x, float y, Vec2 size) {
    // The anchored position is that of the pivot, not of the corner. A child of 100 by 40 with a
    // centred pivot, placed at (10, 20), gets (60, -40).
    Vec2 pv = child.Pivot();
    child.SetLayout({0, 1}, {0, 1}, size, {x + size.x * pv.x, -(y + size.y * (1 - pv.y))});
}

Vec2 LayoutGroup::ChildSize(const RectTransform& child, Vec2 groupSize) {
    // A child stretched over a group 200 wide with a size delta of -20 measures 180. Place stores
    // that as the new size delta with both anchors at one point, so later passes read 180 again.
    return (child.AnchorMax() - child.AnchorMin()) * groupSize + child.SizeDelta();
}

void GridLayoutGroup::GridSize(int count, float width, int& columns, int& rows) const {
    int n = std::max(count, 0);
    // At least 1, as it divides below. The divisions round up: 7 children in 3 columns need 3
    // rows.
    int k = std::max(constraintCount, 1);
    switch (constraint) {
        case Constraint::FixedColumnCount:
            columns = k;
            rows = (n + k - 1) / k;
            break;
        case Constraint::FixedRowCount:
            rows = k;
            columns = (n + k - 1) / k;
            break;
        case Constraint::Flexible: {
            float inner = width - padding.left - padding.right;
            float step = cellSize.x + spacing.x;
            // The last column needs no gap after it, hence the added spacing: cells of 100 with
            // gaps of 10 fit (320 + 10) / 110 = 3 times into 320. The small extra keeps rounding
            // from losing a column that fits exactly.
            columns = step > 0 ? std::max(1, int(std::floor((inner + spacing.x + 0.001f) / step))) : 1;
            rows = (n + columns - 1) / columns;
            break;
        }
    }
}

void GridLayoutGroup::Arrange(RectTransform&, Vec2 size, const std::vector<RectTransform*>& children) {
    int n = int(children.size());
    if (n == 0) return;
    int columns = 1, rows = 1;
    GridSize(n, size.x, columns, rows);
    // Cells fill rows first; alignment uses the cells actually used.
    int usedColumns = std::clamp(columns, 1, std::max(1, n));
    // Four children with a fixed count of 3 rows get 2 columns and so fill just 2 rows; aligning
    // by 3 would shift the block.
    int usedRows = std::clamp(rows, 1, std::max(1, (n + usedColumns - 1) / usedColumns));
    Vec2 required(usedColumns * cellSize.x + (usedColumns - 1) * spacing.x, usedRows * cellSize.y + (usedRows - 1) * spacing.y);
    Vec2 inner(size.x - padding.left - padding.right, size.y - padding.top - padding.bottom);
    Vec2 f = AlignFactor(childAlignment);
    float startX = padding.left + (inner.x - required.x) * f.x;
    float startY = padding.top + (inner.y - required.y) * f.y;
    for (int i = 0; i < n; ++i) {
        int cx = i % columns, cy = i / columns;
        Place(*children[size_t(i)], startX + cx * (cellSize.x + spacing.x), startY + cy * (cellSize.y + spacing.y), cellSize);
    }
}

void HorizontalLayoutGroup::Arrange(RectTransform&, Vec2 size, const std::vector<RectTransform*>& children) {
    float total = 0;
    for (RectTransform* c : children) total += ChildSize(*c, size).x;
    if (!children.empty()) total += spacing * float(children.size() - 1);
    Vec2 inner(size.x - padding.left - padding.right, size.y - padding.top - padding.bottom);
    Vec2 f = AlignFactor(childAlignment);
    // Widths 50 and 70 with a gap of 10 total 130; centred in 200 the row starts 35 after the
    // padding. Across the row each child is aligned by its own height.
    float x = padding.left + (inner.x - total) * f.x;
    for (RectTransform* c : children) {
        Vec2 s = ChildSize(*c, size);
        Place(*c, x, padding.top + (inner.y - s.y) * f.y, s);
        x += s.x + spacing;
    }
}

void VerticalLayoutGroup::Arrange(RectTransform&, Vec2 size, const std::vector<RectTransform*>& children) {
    float total = 0;
    for (RectTransform* c : children) total += ChildSize(*c, size).y;
    if (!children.empty()) total += spacing * float(children.size() - 1);
    Vec2 inner(size.x - padding.left - padding.right, size.y - padding.top - padding.bottom);
    Vec2 f = AlignFactor(childAlignment);
    // As in the row, with the axes exchanged.
    float y = padding.top + (inner.y - total) * f.y;
    for (RectTransform* c : children) {
        Vec2 s = ChildSize(*c, size);
        Place(*c, padding.left + (inner.x - s.x) * f.x, y, s);
        y += s.y + spacing;
    }
}

}  // namespace engine
