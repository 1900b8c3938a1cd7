// The layout pass: the placements it forms, the draw order, and that what game code reads during
// a frame is laid out even when no pointer asked for the pass before the updates.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Engine.h"
#include "support/UiHarness.h"

using namespace engine;

namespace {

// Runs a test's function in every Update.
class UpdateProbe : public Component {
    VEX_COMPONENT(UpdateProbe, Component)
public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

Mat4 FullProduct(const Mat4& parent, const Transform& t) {
    return parent * (glm::translate(Mat4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                     glm::scale(Mat4(1.0f), t.LocalScale()));
}

TEST(LayoutPass, PlacementMatchesTheFullMatrixProductToTheBit) {
    World world;
    World::Scope scope(world);
    GameObject* go = world.CreateObject("W");
    Transform& t = go->GetTransform();

    Mat4 rotated = glm::translate(Mat4(1.0f), Vec3(960.5f, 540.25f, 3)) * glm::mat4_cast(glm::angleAxis(0.7f, Vec3(0, 0, 1))) *
                   glm::scale(Mat4(1.0f), Vec3(0.37f, 1.9f, 1));
    Mat4 tilted = glm::translate(Mat4(1.0f), Vec3(-12.3f, 7.7f, -100)) * glm::mat4_cast(glm::angleAxis(0.3f, glm::normalize(Vec3(1, 2, 3))));
    const Mat4 parents[] = {Mat4(1.0f), glm::scale(glm::translate(Mat4(1.0f), Vec3(640, 360, 0)), Vec3(0.6667f, 0.6667f, 1)),
                            rotated, tilted};
    struct Local {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const Local locals[] = {
        {{0, 0, 0}, math::Identity(), {1, 1, 1}},
        {{-123.456f, 78.9f, 0}, math::Identity(), {1, 1, 1}},
        {{0.1f, -0.3f, 12.5f}, math::Identity(), {1, 1, 1}},
        {{10, 20, 0}, glm::angleAxis(1.1f, Vec3(0, 0, 1)), {1, 1, 1}},   // turned: the full product
        {{10, 20, 0}, math::Identity(), {2, 0.5f, 1}},                    // scaled
        {{10, 20, 0}, math::Identity(), {1, 1, -1}},                      // mirrored in depth
    };
    for (const Mat4& parent : parents)
        for (const Local& l : locals) {
            t.SetLocalPosition(l.position);
            t.SetLocalRotation(l.rotation);
            t.SetLocalScale(l.scale);
            Mat4 fast;
            PlaceInParent(fast, parent, t);
            Mat4 full = FullProduct(parent, t);
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    ASSERT_EQ(fast[c][r], full[c][r]) << "column " << c << " row " << r << " at " << l.position.x;
        }
}

TEST(LayoutPass, NestedCanvasesDrawInSortedOrderWithTheirOwnPlacement) {
    vtest::TestWorld tw;
    vtest::Ui ui{tw};
    GameObject* low = ui.MakeCanvas("Low", 0);
    GameObject* high = ui.MakeCanvas("High", 1);
    auto s = tw.Use();
    auto image = [&](GameObject* parent, const char* name, Vec2 at) {
        GameObject* go = ui.MakeWidget(parent, name, {10, 10}, at);
        go->AddComponent<Image>();
        return go;
    };
    image(low, "A1", {-100, 0});
    GameObject* nested = ui.MakeWidget(low, "Nested", {50, 50}, {300, 0});
    Canvas* nc = nested->AddComponent<Canvas>();
    nc->overrideSorting = true;
    nc->SetSortingOrder(5);
    image(nested, "N1", {0, 40});
    image(low, "A2", {-200, 0});
    image(high, "B1", {0, -50});
    tw.Step();

    std::vector<std::string> order;
    std::vector<float> xs;
    for (const DrawItem& d : tw->Service<UiSystem>().DrawList()) {
        order.push_back(d.graphic->GetGameObject().Name());
        xs.push_back(d.world[3][0]);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "B1", "N1"}));
    EXPECT_EQ(xs, (std::vector<float>{860, 760, 960, 1260}));
    EXPECT_EQ(tw->Service<UiSystem>().RaycastUi({1260, 580}), ui.Find("Low/Nested/N1"));
}

// No pointer on the screen: what changed outside the frame is still laid out before the updates.
struct QuietScreen : ::testing::Test {
    vtest::TestWorld tw;
    vtest::Ui ui{tw};
    GameObject* canvas = ui.MakeCanvas("Canvas");
    GameObject* list = ui.MakeWidget(canvas, "List", {400, 400});
    UpdateProbe* probe = nullptr;
    void SetUp() override {
        auto s = tw.Use();
        auto* group = list->AddComponent<VerticalLayoutGroup>();
        group->spacing = 10;
        ui.MakeWidget(list, "Row1", {400, 50});
        probe = tw->CreateObject("Probe")->AddComponent<UpdateProbe>();
        tw.Step(2);
    }
};

TEST_F(QuietScreen, ARowAddedBetweenFramesIsArrangedBeforeTheUpdates) {
    GameObject* row2 = ui.MakeWidget(list, "Row2", {400, 50});
    Vec3 made = row2->GetTransform().LocalPosition();
    Vec3 seen(-1);
    probe->onUpdate = [&] { seen = row2->GetTransform().LocalPosition(); };
    tw.Step();
    tw->Service<UiSystem>().UpdateLayout();
    Vec3 arranged = row2->GetTransform().LocalPosition();
    EXPECT_NE(made, arranged);
    EXPECT_EQ(seen, arranged);
    // Below the first row and the spacing.
    EXPECT_EQ(arranged.y, ui.Find("Canvas/List/Row1")->GetTransform().LocalPosition().y - 60);
}

TEST_F(QuietScreen, AResizedScreenPlacesTheCanvasBeforeTheUpdates) {
    Vec3 seen(-1);
    probe->onUpdate = [&] { seen = canvas->GetTransform().Position(); };
    tw->Service<Screen>().width = 1280;
    tw->Service<Screen>().height = 720;
    tw.Step();
    EXPECT_EQ(seen, Vec3(640, 360, 0));
}

TEST_F(QuietScreen, ATapHitsWhereAResizedParentPutsItsChild) {
    auto s = tw.Use();
    GameObject* panel = ui.MakeWidget(canvas, "Panel", {400, 400});
    GameObject* corner = ui.MakeWidget(panel, "Corner", {0, 0});
    corner->GetComponent<RectTransform>()->SetAnchors({1, 1}, {1, 1});
    int clicks = 0;
    ui.MakeButton(corner, "Button", {100, 100}, {-50, -50}, &clicks);
    tw.Step(2);
    // Only a property changes: the button follows its parent's corner at the next pass.
    RectOf(*panel).SetSizeDelta({800, 800});
    ui.Tap({960 + 400 - 50, 540 + 400 - 50});
    EXPECT_EQ(clicks, 1);
}

// Nothing draws a headless world: no pass runs at the frame's end or before the updates, but
// the draw list and hit tests still see a laid-out tree whenever they ask.
TEST(LayoutPass, AHeadlessWorldLaysOutOnlyWhenAsked) {
    engine::WorldOptions o = vtest::DefaultOptions("headless");
    o.headless = true;
    vtest::TestWorld tw(o);
    vtest::Ui ui{tw};
    GameObject* canvas = ui.MakeCanvas("Canvas");
    auto s = tw.Use();
    GameObject* list = ui.MakeWidget(canvas, "List", {400, 400});
    list->AddComponent<VerticalLayoutGroup>()->spacing = 10;
    ui.MakeWidget(list, "Row1", {400, 50});
    GameObject* row2 = ui.MakeWidget(list, "Row2", {400, 50});
    row2->AddComponent<Image>();
    const Vec3 made = row2->GetTransform().LocalPosition();
    tw.Step(3);
    EXPECT_EQ(row2->GetTransform().LocalPosition(), made) << "nobody looked, nothing was laid out";
    ASSERT_EQ(tw->Service<UiSystem>().DrawList().size(), 1u);
    const Vec3 arranged = row2->GetTransform().LocalPosition();
    EXPECT_EQ(arranged.y, ui.Find("Canvas/List/Row1")->GetTransform().LocalPosition().y - 60);
    // Once read, the draw list is kept current every frame, as for a window.
    GameObject* row3 = ui.MakeWidget(list, "Row3", {400, 50});
    tw.Step();
    EXPECT_EQ(row3->GetTransform().LocalPosition().y, arranged.y - 60);
}

}  // namespace

