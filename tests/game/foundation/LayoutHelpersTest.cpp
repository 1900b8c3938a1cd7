/*
 * Checks three layout helpers by their numbers: a grid that resizes its content, a carousel that
 * snaps to cells, and a vertical colour gradient. The grid and the carousel are configured while
 * inactive and then switched on, so their first enable sees the final cell sizes and children.
 * Expected sizes and positions follow from cell size plus spacing.
 */
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/foundation/DynamicGridLayoutSize.h"
#include "game/foundation/GradientStyle.h"
#include "game/foundation/GridSnap.h"
#include "tests/support/Harness.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// The 330 × 200 size and the place (10, 20) are the starting values that the later checks measure
// from. The object is returned inactive: add the helper first and then activate it.
engine::GameObject* MakeGridContent(vtest::TestWorld& tw, int children, engine::GameObject** grid = nullptr) {
    engine::GameObject* go = tw.W().CreateObject("Content");
    go->SetActive(false);  // configured before its first enable, as a template would be
    engine::RectOf(*go).SetSize({330, 200});
    go->GetTransform().SetLocalPosition({10, 20, 0});
    auto* layout = go->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {100, 120};
    layout->spacing = {10, 10};
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->constraintCount = 3;
    for (int i = 0; i < children; ++i) engine::RectOf(*tw.W().CreateObject("Cell", &go->GetTransform()));
    if (grid) *grid = go;
    return go;
}

}  // namespace

TEST(DynamicGridLayoutSizeTest, GrowsRightAndDownToItsCellsAndRepeatsTheSamePlace) {
    vtest::TestWorld tw;
    engine::GameObject* go = MakeGridContent(tw, 7);
    auto* sizer = go->AddComponent<game::DynamicGridLayoutSize>();
    go->SetActive(true);
    // Seven cells in 3 columns need 3 rows. The width is 3 × (100 + 10) = 330 and the height 3 ×
    // (120 + 10) = 390.
    EXPECT_EQ(engine::RectOf(*go).Size(), Vec2(330, 390));
    // The height grew by 390 - 200 = 190, and the content moves down by half of that, 95, so that
    // its top edge stays in place.
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vec3(10, 20 - 95, 0));
    EXPECT_TRUE(tw.Log().Has(engine::LogLevel::Info, "7"));
    // A repeated call has to start from the original place, or each one would push the content
    // down by another 95.
    sizer->Set(7);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vec3(10, 20 - 95, 0));

    // With no cells the height falls back to the starting 200 plus the extra 40. The place returns
    // to y = 20, so the extra size causes no shift.
    sizer->offerSizeSet = {0, 40};
    sizer->Set(0);
    EXPECT_EQ(engine::RectOf(*go).Size(), Vec2(330, 240));
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vec3(10, 20, 0));
}

TEST(DynamicGridLayoutSizeTest, FixedRowCountAndFlexibleGrids) {
    vtest::TestWorld tw;
    engine::GameObject* go = MakeGridContent(tw, 0);
    auto* layout = go->GetComponent<engine::GridLayoutGroup>();
    layout->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    layout->constraintCount = 2;
    auto* sizer = go->AddComponent<game::DynamicGridLayoutSize>();
    go->SetActive(true);
    // Five cells in 2 rows round up to 3 columns: 3 × 110 = 330 wide and 2 × 130 = 260 high.
    sizer->Set(5);  // 3 columns of 2 rows
    EXPECT_EQ(engine::RectOf(*go).Size(), Vec2(330, 260));
    layout->constraint = engine::GridLayoutGroup::Constraint::Flexible;
    // A flexible grid has no fixed count to calculate from, so the size returns to the starting
    // 330 × 200.
    sizer->Set(5);
    EXPECT_EQ(engine::RectOf(*go).Size(), Vec2(330, 200));
}

TEST(GridSnapTest, ReleaseSnapsToTheNearestCellWithHalvesToEven) {
    vtest::TestWorld tw;
    engine::GameObject* view = tw.W().CreateObject("Scroll");
    engine::RectOf(*view).SetSize({300, 100});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    engine::GameObject* content = tw.W().CreateObject("Content", &view->GetTransform());
    // Kept inactive until the eight cells and the snap component are in place, because the content
    // width depends on the number of cells.
    content->SetActive(false);
    engine::RectOf(*content).SetSize({100, 100});
    content->GetTransform().SetLocalPosition({0, 7, 0});
    auto* layout = content->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {100, 100};
    layout->spacing = {10, 0};
    for (int i = 0; i < 8; ++i) engine::RectOf(*tw.W().CreateObject("Cell", &content->GetTransform()));
    scroll->content = &engine::RectOf(*content);
    auto* snap = content->AddComponent<game::GridSnap>();
    content->SetActive(true);
    // Eight cells and two extra: the content is 10 × 100 + 7 × 10 wide.
    EXPECT_FLOAT_EQ(engine::RectOf(*content).Size().x, 1070);

    struct Case {
        float x, target;
    };
    // One cell step is 100 + 10 = 110. -165 is -1.5 steps and rounds to the even -2, giving -220;
    // -55 is -0.5 and rounds to 0; 56 is just past half and gives 110. -2000 is limited to -(1070
    // - 300) / 2 = -385, which need not lie on a cell step.
    for (Case c : {Case{-165, -220}, Case{-55, 0}, Case{56, 110}, Case{-2000, -385}}) {
        content->GetTransform().SetLocalPosition({c.x, 7, 0});
        snap->touchUp();
        EXPECT_FLOAT_EQ(snap->targetPos.x, c.target) << c.x;
        EXPECT_FLOAT_EQ(snap->targetPos.y, 7) << c.x;  // the carousel keeps its height
        // One second is enough for the slide to finish, and it has to end on the target itself,
        // not merely close to it.
        tw.StepSeconds(1.0f);
        EXPECT_TRUE(snap->done);
        EXPECT_FLOAT_EQ(content->GetTransform().LocalPosition().x, c.target);
        EXPECT_FLOAT_EQ(content->GetTransform().LocalPosition().y, 7);
    }

    // The cell in the middle of the view grows, the others go back to their size.
    engine::Transform* centred = snap->CentredChild();
    ASSERT_NE(centred, nullptr);
    // Checked at rest after the last case, x = -385. The tolerance allows for a scale that is
    // still approaching 1.5.
    EXPECT_NEAR(centred->LocalScale().x, 1.5f, 0.01f);
    for (engine::Transform* child : content->GetTransform().Children()) {
        if (child != centred) {
            EXPECT_NEAR(child->LocalScale().x, 1.0f, 0.01f);
        }
    }

    // Without the touch, -30 would snap to 0, as it is less than half a step away. While the touch
    // lasts, no snapping may move the content.
    snap->touchDown();
    content->GetTransform().SetLocalPosition({-30, 7, 0});
    tw.StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(content->GetTransform().LocalPosition().x, -30);  // held under the finger
}

TEST(GradientStyleTest, QuadTakesBottomAndTopColoursAndAFlatMeshTheBottom) {
    vtest::TestWorld tw;
    auto* go = tw.Make("Label");
    auto* gradient = go->AddComponent<game::GradientStyle>();
    gradient->topColor = {255, 0, 0, 255};
    gradient->bottomColor = {0, 0, 255, 255};
    std::vector<engine::UIVertex> quad(4);
    // Vertices 1 and 2 are the top edge and 0 and 3 the bottom one, so the height decides the
    // colour, not the index.
    quad[0].position = {0, 0, 0};
    quad[1].position = {0, 10, 0};
    quad[2].position = {10, 10, 0};
    quad[3].position = {10, 0, 0};
    // A grey with alpha 0.3 shows that the gradient replaces the vertex colour completely: alpha
    // ends at 1, not at 0.3.
    for (auto& v : quad) v.color = engine::Color{0.3f, 0.3f, 0.3f, 0.3f};
    gradient->ModifyMesh(quad);
    EXPECT_FLOAT_EQ(quad[0].color.b, 1);
    EXPECT_FLOAT_EQ(quad[0].color.r, 0);
    EXPECT_FLOAT_EQ(quad[1].color.r, 1);
    EXPECT_FLOAT_EQ(quad[2].color.b, 0);
    EXPECT_FLOAT_EQ(quad[3].color.a, 1);

    // These vertices share one height, so the position within the mesh would be 0 / 0. The
    // gradient has to give the bottom colour here and not NaN.
    std::vector<engine::UIVertex> flat(3);
    gradient->ModifyMesh(flat);
    for (auto& v : flat) {
        EXPECT_FALSE(std::isnan(v.color.r));
        EXPECT_FLOAT_EQ(v.color.b, 1);
    }
}
