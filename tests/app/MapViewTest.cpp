// The map drawn from above follows the map's camera rig: the ground point the rig looks at is
// the middle of the window, and moving the rig moves the picture with it.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "OffscreenView.h"
#include "engine/map/MapScene.h"

using namespace engine;

namespace {

class MapView : public vtest::OffscreenFixture {
protected:
    void SetUp() override {
        OffscreenFixture::SetUp();
        auto use = screen.tw.Use();
        ASSERT_TRUE(screen.tw->Service<MapScenes>().Register("Map_Training"));
        screen.tw->Scenes().Load("Map_Training");
        screen.tw.Step(2);
        ASSERT_NE(screen.tw->Find("PlayerCamera"), nullptr);
    }
    // The pixel at a window point of the picture drawn last.
    vtest::Pixel At(Vec2 p) {
        EXPECT_TRUE(screen.Snap());
        return screen.AtWindow(int(p.x), int(p.y));
    }
};

TEST_F(MapView, TheWindowIsCentredWhereTheRigLooksAndMovesWithIt) {
    // The training map's rig stands at (0, 20, -29) looking 55 degrees down: it looks at the
    // player's start point (0, 0, -15).
    screen.view.Draw();
    Vec2 start = screen.view.MapPoint({0, 0, -15});
    EXPECT_NEAR(start.x, 640, 1);
    EXPECT_NEAR(start.y, 360, 1);
    // A cover block (centre (0, 1, -8), 1 x 6) is on screen, and differs from the open ground.
    Vec2 cover = screen.view.MapPoint({0, 1, -8});
    Vec2 ground = screen.view.MapPoint({-5, 0, -8});
    ASSERT_GT(cover.y, 0);
    auto coverColour = At(cover), groundColour = At(ground);
    EXPECT_NE(coverColour, groundColour);

    // The rig moves 6 to the right (as it does following a fighter): the block is drawn 6 units
    // further left, and where it was is ground now.
    {
        auto use = screen.tw.Use();
        Transform& rig = screen.tw->Find("PlayerCamera")->GetTransform();
        rig.SetPosition(rig.Position() + Vec3(6, 0, 0));
    }
    screen.tw.Step();
    screen.view.Draw();
    Vec2 moved = screen.view.MapPoint({0, 1, -8});
    EXPECT_NEAR(cover.x - moved.x, 6 * (cover.x - ground.x) / 5, 1);
    EXPECT_NEAR(moved.y, cover.y, 0.01);
    EXPECT_EQ(At(moved), coverColour);
    EXPECT_EQ(At(cover), groundColour);
    EXPECT_NEAR(screen.view.MapPoint({6, 0, -15}).x, 640, 1);
}

}  // namespace
