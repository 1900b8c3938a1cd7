/*
 * Checks two on-screen debugging aids, the frame rate label drawn through Gui and the message list
 * kept by DebugStreamer. Messages are added through a static call that creates the streamer when
 * there is none, and they wait in a queue until the next step moves them into the displayed text.
 * The tests therefore step the world before they read the text.
 */
#include <gtest/gtest.h>

#include "engine/device/Screen.h"
#include "engine/ui/Gui.h"
#include "game/foundation/DebugStreamer.h"
#include "game/foundation/FPSDisplay.h"
#include "tests/support/Harness.h"

TEST(FPSDisplayTest, LabelSitsNearTheBottomWithSmoothedFrameTime) {
    vtest::TestWorld tw;
    tw->Service<engine::Screen>() = engine::Screen{1920, 1080};
    auto* fps = tw.Make("FPS")->AddComponent<game::FPSDisplay>();
    // The frame time is smoothed, so it takes many equal frames before it settles within 1e-5 of
    // 1/30.
    tw.Step(300, 1.0f / 30.0f);
    EXPECT_NEAR(fps->deltaTime, 1.0f / 30.0f, 1e-5f);
    const auto& commands = tw->Service<engine::Gui>().Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_FLOAT_EQ(commands[0].rect.y, 1026);
    EXPECT_FLOAT_EQ(commands[0].rect.height, 21);
    EXPECT_FLOAT_EQ(commands[0].rect.width, 1920);
    EXPECT_EQ(commands[0].style.fontSize, 43);
    EXPECT_EQ(commands[0].text, "33.3 ms (30 fps) - 0");
    EXPECT_EQ(game::FPSDisplay::Format(0.0333f, 120), "33.3 ms (30 fps) - 120");
}

TEST(DebugStreamerTest, KeepsTheLastLinesNewestAtTheBottom) {
    vtest::TestWorld tw;
    // Six messages against five displayed lines: m1 is the one that drops out.
    for (int i = 1; i <= 6; ++i) game::DebugStreamer::AddMessage("m" + std::to_string(i));
    EXPECT_EQ(tw->CountObjectsOfType<game::DebugStreamer>(), 1);
    tw.Step();
    auto* streamer = tw->FindObjectOfType<game::DebugStreamer>();
    ASSERT_NE(streamer, nullptr);
    EXPECT_EQ(streamer->GetGameObject().Name(), "DebugStreamer");
    EXPECT_EQ(streamer->guiTxt->text, "m2\nm3\nm4\nm5\nm6");
    EXPECT_TRUE(game::DebugStreamer::S().messages.empty());

    streamer->showLineMovement = true;
    game::DebugStreamer::AddMessage("m7");
    tw.Step();
    // The history runs newest first, the reverse of the text on screen.
    EXPECT_EQ(streamer->messageHistory.front(), "m7\t|");  // six lines so far: the seventh takes mark 6 mod 4
}

TEST(DebugStreamerTest, AnchorChangeMovesTheTextInTheNextFrame) {
    vtest::TestWorld tw;
    game::DebugStreamer::AddMessage("hello");
    auto* streamer = tw->FindObjectOfType<game::DebugStreamer>();
    EXPECT_EQ(streamer->guiTxt->pixelOffset, engine::Vec2(-5, 5));
    streamer->anchorAt = engine::TextAnchor::UpperLeft;
    // Setting anchorAt has no effect by itself; the step applies it. The offset then changes sign
    // on both axes, so that the 5 pixel inset still points into the screen.
    tw.Step();
    EXPECT_EQ(streamer->GetTransform().Position(), engine::Vec3(0, 1, 0));
    EXPECT_EQ(streamer->guiTxt->pixelOffset, engine::Vec2(5, -5));
    EXPECT_EQ(streamer->guiTxt->anchor, engine::TextAnchor::UpperLeft);
}
