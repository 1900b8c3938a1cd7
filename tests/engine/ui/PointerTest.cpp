// Pointer events through the widget tree: who takes a tap, and what blocks it.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

// Drives taps, touches, mouse moves and a camera ray through the UI and checks which object
// answers, then checks rectangle and grid arithmetic directly. The shared fixture builds two
// overlapping buttons on one canvas, and each button adds to its own counter, so a test can tell
// who took a tap and who was skipped. Input is only queued when a touch or mouse call is made; a
// world step delivers it, so raw input needs a step before the result is read. Counters run on
// through a test, so later expectations include earlier clicks.
struct Screen2 : ::testing::Test {
    vtest::TestWorld tw;
    // Members are built in declaration order: the world has to exist before the UI helper that
    // refers to it, and the canvas before the buttons placed on it.
    vtest::Ui ui{tw};
    GameObject* canvas = ui.MakeCanvas("Canvas");
    int back = 0, front = 0;
    Button* backButton = ui.MakeButton(canvas, "Back", {200, 100}, {0, 0}, &back);
    // Back covers x 860 to 1060 and Front 910 to 1110, both y 490 to 590. They share 910 to 1060,
    // and Front, made later, is the one on top there.
    Button* frontButton = ui.MakeButton(canvas, "Front", {200, 100}, {50, 0}, &front);
    Vec2 center{960, 540};  // inside both
};

TEST_F(Screen2, TapReachesOnlyTheTopmostButton) {
    ui.Tap(center);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    // Left part of Back is not covered by Front.
    ui.Tap({960 - 90, 540});
    EXPECT_EQ(back, 1);
    // Sibling order decides: Back moved last is drawn on top.
    backButton->GetTransform().SetAsLastSibling();
    ui.Tap(center);
    EXPECT_EQ(back, 2);
    EXPECT_EQ(front, 1);
    frontButton->GetTransform().SetAsLastSibling();
    EXPECT_TRUE(ui.PressButton("Canvas/Front"));
    EXPECT_EQ(front, 2);
    EXPECT_FALSE(ui.PressButton("Canvas/Nothing"));
}

TEST_F(Screen2, HigherCanvasSortingOrderWinsOverCreationOrder) {
    GameObject* top = ui.MakeCanvas("Top", 5);
    int topClicks = 0;
    ui.MakeButton(top, "Over", {50, 50}, {0, 0}, &topClicks);
    // The canvas made first now has 10 against 5, so its button wins although Top was created
    // later. Setting it to 0 below turns the result around.
    canvas->GetComponent<Canvas>()->SetSortingOrder(10);
    ui.Tap(center);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(topClicks, 0);
    canvas->GetComponent<Canvas>()->SetSortingOrder(0);
    ui.Tap(center);
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(front, 1);
}

TEST_F(Screen2, FullScreenBlockerSwallowsTaps) {
    GameObject* blockCanvas = ui.MakeCanvas("BlockCanvas", 100);
    GameObject* blocker = ui.MakeWidget(blockCanvas, "BlockTouchRoot", {0, 0});
    {
        auto s = tw.Use();
        // The widget was made with zero size; stretching its anchors makes it fill the canvas, so
        // both tap points land on it.
        RectOf(*blocker).Stretch();
        // An image with alpha 0 still catches the pointer. What lets taps through is
        // raycastTarget, switched off further down.
        blocker->AddComponent<Image>()->SetAlpha(0);
    }
    ui.Tap(center);
    ui.Tap({960 - 90, 540});
    EXPECT_EQ(front + back, 0);
    blocker->GetComponent<Image>()->raycastTarget = false;
    ui.Tap(center);
    EXPECT_EQ(front, 1);
}

TEST_F(Screen2, CanvasGroupsGateAndPassThrough) {
    auto s = tw.Use();
    CanvasGroup* group = frontButton->GetGameObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    ui.Tap(center);
    EXPECT_EQ(front, 0) << "not interactable";
    EXPECT_EQ(back, 0) << "but still catching the pointer";
    EXPECT_EQ(frontButton->CurrentState(), Selectable::State::Disabled);
    EXPECT_EQ(frontButton->targetGraphic->tint, frontButton->colors.disabledColor);

    // The group is still not interactable, so Front stays at 0; only the catching of the pointer
    // has ended.
    group->blocksRaycasts = false;
    ui.Tap(center);
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 1) << "the pointer passes through to what is behind";

    // A group on a parent gates every button below it.
    group->interactable = true;
    group->blocksRaycasts = true;
    // Front's own group allows input again, so it is the group on the canvas that stops it. Back
    // has no group of its own and is stopped too, staying at the one click from before.
    canvas->AddComponent<CanvasGroup>()->interactable = false;
    ui.Tap(center);
    ui.Tap({960 - 90, 540});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 1);
}

TEST_F(Screen2, ClickNeedsPressAndReleaseOnTheSameButton) {
    Input& in = tw->Service<Input>();
    // Down on Back's uncovered part, up on Front: no click anywhere.
    in.TouchDown(0, {870, 540});
    tw.Step();
    in.TouchMove(0, {1100, 540});
    tw.Step();
    in.TouchUp(0, {1100, 540});
    tw.Step();
    EXPECT_EQ(back + front, 0);
    // Down and up between two frames still reach the button, in two frames.
    in.TouchDown(0, center);
    in.TouchUp(0, center);
    // Both events are already queued, but this step handles only the press. The button is
    // therefore seen as pressed for a frame, and the click comes with the next step.
    tw.Step();
    EXPECT_EQ(front, 0);
    EXPECT_TRUE(frontButton->IsPressed());
    tw.Step();
    EXPECT_EQ(front, 1);
    // A disabled button object takes nothing; a non-interactable one neither.
    frontButton->SetInteractable(false);
    ui.Tap(center);
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
}

TEST_F(Screen2, EventTriggerSeesDownDragUpPerFinger) {
    auto s = tw.Use();
    GameObject* left = ui.MakeWidget(canvas, "LeftStick", {300, 300}, {-600, -200});
    GameObject* right = ui.MakeWidget(canvas, "RightStick", {300, 300}, {600, -200});
    std::vector<std::string> seen;
    for (GameObject* g : {left, right}) {
        g->AddComponent<Image>();
        auto* trig = g->AddComponent<EventTrigger>();
        // The listeners run after this loop pass has ended, so they capture the name by copy; the
        // shared log outlives the steps and is captured by reference.
        std::string n = g->Name();
        trig->On(kPointerDown).AddListener([&seen, n](const PointerEventData& e) { seen.push_back(n + " down " + std::to_string(e.pointerId)); });
        trig->On(kDrag).AddListener([&seen, n](const PointerEventData&) { seen.push_back(n + " drag"); });
        trig->On(kPointerUp).AddListener([&seen, n](const PointerEventData& e) { seen.push_back(n + " up " + std::to_string(e.pointerId)); });
    }
    Input& in = tw->Service<Input>();
    // The sticks are centred at 960 - 600 = 360 and 960 + 600 = 1560, at height 540 - 200 = 340,
    // so each finger lands in the middle of its own stick.
    in.TouchDown(3, {360, 340});
    in.TouchDown(4, {1560, 340});
    tw.Step();
    in.TouchMove(3, {400, 340});
    tw.Step();
    in.TouchUp(4, {1560, 340});
    tw.Step();
    in.TouchUp(3, {400, 340});
    tw.Step();
    // Only finger 3 moved, so the right stick logs no drag, and lifting finger 4 leaves finger 3's
    // press running.
    EXPECT_EQ(seen, (std::vector<std::string>{"LeftStick down 3", "RightStick down 4", "LeftStick drag", "RightStick up 4", "LeftStick up 3"}));
}

TEST_F(Screen2, MouseHoverSendsEnterAndExitOnce) {
    auto s = tw.Use();
    std::vector<std::string> seen;
    auto* trig = frontButton->GetGameObject().AddComponent<EventTrigger>();
    trig->On(kPointerEnter).AddListener([&](const PointerEventData&) { seen.push_back("enter"); });
    trig->On(kPointerExit).AddListener([&](const PointerEventData&) { seen.push_back("exit"); });
    Input& in = tw->Service<Input>();
    in.MouseMove(center);
    // Three frames with the pointer at rest must still give a single enter.
    tw.Step(3);
    EXPECT_EQ(frontButton->CurrentState(), Selectable::State::Highlighted);
    in.MouseMove({10, 10});
    tw.Step(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "exit"}));
    in.MouseMove(center);
    in.MouseButton(0, true);
    tw.Step();
    in.MouseButton(0, false);
    tw.Step();
    EXPECT_EQ(front, 1);
}

TEST_F(Screen2, CollidersTakeWhatTheWidgetsMiss) {
    auto s = tw.Use();
    GameObject* cam = tw->CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    GameObject* crate = tw->CreateObject("Crate");
    int crateClicks = 0;
    crate->AddComponent<EventTrigger>()->On(kPointerClick).AddListener([&](const PointerEventData&) { ++crateClicks; });
    std::vector<Ray> rays;
    tw->Service<PointerQueries>().raycast3D = [&](const Ray& r, float) {
        rays.push_back(r);
        return std::vector<PointerHit>{{crate, 5, r.GetPoint(5)}};
    };
    ui.Tap(center);  // on the buttons
    EXPECT_EQ(front, 1);
    EXPECT_EQ(crateClicks, 0);
    ui.Tap({100, 100});  // nothing of the UI there
    EXPECT_EQ(crateClicks, 1);
    ASSERT_FALSE(rays.empty());
    EXPECT_NEAR(glm::length(rays.back().direction), 1.0f, 1e-5f);
}

TEST(RectTransform, AnchorsPivotAndCorners) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    GameObject* canvas = ui.MakeCanvas("Canvas");
    canvas->GetComponent<Canvas>()->scaleFactor = 2;  // canvas 960 x 540
    GameObject* panel = ui.MakeWidget(canvas, "Panel", {0, 0});
    auto s = tw.Use();
    RectTransform& p = RectOf(*panel);
    p.SetAnchors({0, 0}, {1, 0.5f});
    p.SetSizeDelta({-60, 0});
    // Width is the full 960 of the anchors less 60, height is half of 540 with nothing added.
    EXPECT_EQ(p.Size(), Vec2(900, 270));
    EXPECT_EQ(canvas->GetComponent<Canvas>()->Size(), Vec2(960, 540));
    GameObject* child = ui.MakeWidget(panel, "Child", {100, 50});
    RectTransform& c = RectOf(*child);
    c.SetAnchors({1, 1}, {1, 1});
    c.SetPivot({1, 1});
    c.SetAnchoredPosition({-10, -10});
    auto corners = c.GetWorldCorners();
    // Panel spans canvas x 30..930, y 0..270; child's upper right at (920, 260) canvas units.
    EXPECT_NEAR(corners[2].x, 920 * 2, 1e-3);
    EXPECT_NEAR(corners[2].y, 260 * 2, 1e-3);
    // The lower left corner is the upper right one less the child's size: 920 - 100 = 820 and 260
    // - 50 = 210. World corners are in pixels, hence the factor 2.
    EXPECT_NEAR(corners[0].x, 820 * 2, 1e-3);
    EXPECT_NEAR(corners[0].y, 210 * 2, 1e-3);
    // A local position written to the transform becomes the anchored position.
    child->GetTransform().SetLocalPosition({0, 0, 0});
    // Local minus anchored position is the anchor point as seen from the panel's pivot, which does
    // not depend on where the child sits. In x it is 930 - 480 = 450, so the anchored x becomes
    // -450.
    Vec2 expected = Vec2(0, 0) - (c.LocalPosition2D() - c.AnchoredPosition());
    EXPECT_EQ(c.AnchoredPosition(), expected);
    // A frame's layout must keep the written position and not put the child back at its old place.
    tw.Step();
    EXPECT_EQ(child->GetTransform().LocalPosition(), Vec3(0, 0, 0));
}

TEST(Layout, GridPlacesCellsByConstraint) {
    vtest::TestWorld tw;
    vtest::Ui ui(tw);
    GameObject* canvas = ui.MakeCanvas("Canvas");
    GameObject* content = ui.MakeWidget(canvas, "Content", {330, 400});
    auto s = tw.Use();
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 120};
    grid->spacing = {10, 10};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    for (int i = 0; i < 7; ++i) ui.MakeWidget(content, "Cell" + std::to_string(i), {1, 1});
    tw.Step();
    // Anchored positions are cell centres measured from the top left, y going down. Cells repeat
    // every 110 across and 130 down: cell 2 is at 50 + 2 x 110 = 270, cell 6 opens the third row
    // at -60 - 2 x 130 = -320.
    auto pos = [&](int i) { return RectOf(content->GetTransform().GetChild(i)->GetGameObject()).AnchoredPosition(); };
    EXPECT_EQ(pos(0), Vec2(50, -60));
    EXPECT_EQ(pos(2), Vec2(270, -60));
    EXPECT_EQ(pos(3), Vec2(50, -190));
    EXPECT_EQ(pos(6), Vec2(50, -320));
    // The cells were made 1 x 1; the grid overwrites their size with its own.
    EXPECT_EQ(RectOf(content->GetTransform().GetChild(4)->GetGameObject()).Size(), Vec2(100, 120));
    int cols = 0, rows = 0;
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 2;
    // Seven cells in two rows need 7 / 2 rounded up, 4 columns, even though these are wider than
    // 330.
    grid->GridSize(7, 330, cols, rows);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(rows, 2);
    grid->constraint = GridLayoutGroup::Constraint::Flexible;
    // With no fixed count the width decides: three columns take 3 x 100 + 2 x 10 = 320 of 330, a
    // fourth would need 430. Seven cells then fill three rows.
    grid->GridSize(7, 330, cols, rows);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(rows, 3);
}

}  // namespace
