// A fighter on Map_City in the window: it stands where the camera looks, walks with W A S D,
// turns to aim with the arrows, and the camera carries the view along with it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "OffscreenView.h"
#include "engine/Engine.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchController.h"

using namespace engine;

namespace {

class FighterOnScreen : public vtest::OffscreenFixture {
protected:
    game::CharacterControllerInMatch* fighter = nullptr;

    void SetUp() override {
        OffscreenFixture::SetUp();
        screen.StartGame(dir.Path());
        screen.Frames(2);
        {
            auto use = screen.tw.Use();
            screen.tw->Scenes().Load("Map_City");
        }
        ASSERT_TRUE(screen.FramesUntil(
            [&] {
                auto* m = game::MatchController::Instance();
                return m && m->characterController;
            },
            // The team choice and the ready countdown come first.
            600, "the own fighter on the map"));
        auto use = screen.tw.Use();
        fighter = game::MatchController::Instance()->characterController.Get();
    }
    Vec3 At() {
        auto use = screen.tw.Use();
        return fighter->GetTransform().Position();
    }
    Vec3 Facing() {
        auto use = screen.tw.Use();
        return fighter->GetTransform().Forward();
    }
};

TEST_F(FighterOnScreen, TheFighterStandsMidScreenWalksWithTheKeysAndTurnsToAim) {
    screen.Seconds(0.5f);
    const Vec3 start = At();
    Vec2 p = screen.view.MapPoint(start);
    EXPECT_NEAR(p.x, 640, 2) << "the camera looks at the fighter";
    EXPECT_NEAR(p.y, 360, 40);
    ASSERT_TRUE(screen.Snap());
    const vtest::Pixel body = screen.AtWindow(int(p.x), int(p.y) + 8);
    const vtest::Pixel ground = screen.AtWindow(int(p.x) + 120, int(p.y) + 120);
    EXPECT_NE(body, ground) << "the fighter is drawn over the street";

    // D held: it walks right, faces right, and the view goes with it.
    screen.Key(SDLK_d, true);
    screen.Seconds(3);
    screen.Key(SDLK_d, false);
    screen.Frames(2);
    const Vec3 walked = At();
    EXPECT_GT(walked.x - start.x, 1.5f);
    EXPECT_NEAR(walked.z, start.z, 0.05f);
    EXPECT_GT(Facing().x, 0.99f);
    EXPECT_NEAR(screen.view.MapPoint(walked).x, 640, 2);
    {
        auto use = screen.tw.Use();
        EXPECT_EQ(fighter->action, game::CharacterControllerInMatch::Actions::Idle);
    }

    // The up arrow aims forward: it turns on the spot.
    screen.Key(SDLK_UP, true);
    screen.Frames(3);
    EXPECT_GT(Facing().z, 0.99f);
    screen.Key(SDLK_UP, false);
    EXPECT_NEAR(At().x, walked.x, 1e-4f);
    screen.Frames(2);
    ASSERT_TRUE(screen.Screenshot(dir.File("fighter.png")));
    if (const char* keep = std::getenv("VEXMORA_KEEP_SCREENSHOT")) screen.Screenshot(keep);
}

}  // namespace
