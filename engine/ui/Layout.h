#pragma once
// Layout groups: place the active children of a widget in a grid, a row or a column. The layout
// pass runs them before it lays out the children. Children get anchors and pivot at the upper
// left of the group's rectangle.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
    VEX_COMPONENT(LayoutGroup, Component)
public:
    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    // `size` is the group's own size this pass.
    virtual void Arrange(RectTransform& self, Vec2 size, const std::vector<RectTransform*>& children) {
        (void)self, (void)size, (void)children;
    }
    void Awake() override;

protected:
    // Puts a child's upper-left corner at (x, y) from the group's upper-left, with the size.
    static void Place(RectTransform& child, float x, float y, Vec2 size);
    // A child's size in this group (its anchors are the group's upper left once placed).
    static Vec2 ChildSize(const RectTransform& child, Vec2 groupSize);
    static Vec2 AlignFactor(TextAnchor a);
};

class GridLayoutGroup : public LayoutGroup {
    VEX_COMPONENT(GridLayoutGroup, LayoutGroup)
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    // Columns and rows the group uses for `count` children inside `width`.
    void GridSize(int count, float width, int& columns, int& rows) const;
    void Arrange(RectTransform& self, Vec2 size, const std::vector<RectTransform*>& children) override;
};

// A row (horizontal) or a column (vertical); children keep their own sizes.
class HorizontalLayoutGroup : public LayoutGroup {
    VEX_COMPONENT(HorizontalLayoutGroup, LayoutGroup)
public:
    float spacing = 0;
    void Arrange(RectTransform& self, Vec2 size, const std::vector<RectTransform*>& children) override;
};

class VerticalLayoutGroup : public LayoutGroup {
    VEX_COMPONENT(VerticalLayoutGroup, LayoutGroup)
public:
    float spacing = 0;
    void Arrange(RectTransform& self, Vec2 size, const std::vector<RectTransform*>& children) override;
};

}  // namespace engine
