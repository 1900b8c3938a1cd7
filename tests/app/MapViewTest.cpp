// The map drawn from above follows the map's camera rig: the ground point the rig looks at is
// the middle of the window, and moving the rig moves the picture with it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "app/frontend/SdlFrontend.h"
#include "engine/map/MapScene.h"
#include "support/Harness.h"

using namespace engine;

namespace {

class MapView : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        frontend::FrontendOptions o;
        o.hidden = o.software = true;
        o.sound = false;
        std::string error;
        ASSERT_TRUE(view.Open(o, error)) << error;
        auto use = tw.Use();
        ASSERT_TRUE(tw->Service<MapScenes>().Register("Map_Training"));
        tw->Scenes().Load("Map_Training");
        tw.Step(2);
        ASSERT_NE(tw->Find("PlayerCamera"), nullptr);
    }
    std::array<int, 3> At(Vec2 p) {
        int w = 0, h = 0;
        view.ReadPixels(w, h, rgba);
        size_t i = (size_t(p.y) * size_t(w) + size_t(p.x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }

    vtest::TestWorld tw;
    frontend::SdlFrontend view{tw.W()};
    std::vector<uint8_t> rgba;
};

TEST_F(MapView, TheWindowIsCentredWhereTheRigLooksAndMovesWithIt) {
    // The training map's rig stands at (0, 20, -29) looking 55 degrees down: it looks at the
    // player's start point (0, 0, -15).
    view.Draw();
    Vec2 start = view.MapPoint({0, 0, -15});
    EXPECT_NEAR(start.x, 640, 1);
    EXPECT_NEAR(start.y, 360, 1);
    // A cover block (centre (0, 1, -8), 1 x 6) is on screen, and differs from the open ground.
    Vec2 cover = view.MapPoint({0, 1, -8});
    Vec2 ground = view.MapPoint({-5, 0, -8});
    ASSERT_GT(cover.y, 0);
    auto coverColour = At(cover), groundColour = At(ground);
    EXPECT_NE(coverColour, groundColour);

    // The rig moves 6 to the right (as it does following a fighter): the block is drawn 6 units
    // further left, and where it was is ground now.
    {
        auto use = tw.Use();
        Transform& rig = tw->Find("PlayerCamera")->GetTransform();
        rig.SetPosition(rig.Position() + Vec3(6, 0, 0));
    }
    tw.Step();
    view.Draw();
    Vec2 moved = view.MapPoint({0, 1, -8});
    EXPECT_NEAR(cover.x - moved.x, 6 * (cover.x - ground.x) / 5, 1);
    EXPECT_NEAR(moved.y, cover.y, 0.01);
    EXPECT_EQ(At(moved), coverColour);
    EXPECT_EQ(At(cover), groundColour);
    EXPECT_NEAR(view.MapPoint({6, 0, -15}).x, 640, 1);
}

}  // namespace
