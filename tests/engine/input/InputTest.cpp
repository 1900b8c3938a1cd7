// Input latching: what behaviours see frame by frame, and application events by name.
#include <gtest/gtest.h>

#include "support/UiHarness.h"

using namespace engine;

namespace {

TEST(Input, TouchTapSpansTwoFramesAndThenGoes) {
    vtest::TestWorld tw;
    Input& in = tw->Service<Input>();
    // The whole tap arrives before a single step. The move folds into the frame that reports
    // Began, so the position there is already (15, 20), while the release is held back for the
    // next frame. Without that delay a quick tap would never show up as held.
    in.TouchDown(7, {10, 20});
    in.TouchMove(7, {15, 20});
    in.TouchUp(7, {15, 20});
    tw.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0)->position, Vec2(15, 20));
    EXPECT_TRUE(in.PrimaryDown());
    EXPECT_TRUE(in.PrimaryHeld());
    tw.Step();
    ASSERT_EQ(in.TouchCount(), 1);
    EXPECT_EQ(in.GetTouch(0)->phase, TouchPhase::Ended);
    EXPECT_TRUE(in.PrimaryUp());
    EXPECT_FALSE(in.PrimaryHeld());
    tw.Step();
    // An ended touch is listed for one frame, and the queue has to be empty by then so that
    // nothing replays later.
    EXPECT_EQ(in.TouchCount(), 0);
    EXPECT_EQ(in.QueuedEvents(), 0u);
}

TEST(Input, HeldTouchIsStationaryUntilMoved) {
    vtest::TestWorld tw;
    Input& in = tw->Service<Input>();
    in.TouchDown(1, {0, 0});
    tw.Step();
    tw.Step();
    EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Stationary);
    in.TouchMove(1, {3, 4});
    // Moves within one frame add up: the delta runs from the last frame's position (0, 0) to the
    // latest (6, 8), not from the move just before, which would give (3, 4).
    in.TouchMove(1, {6, 8});
    tw.Step();
    EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.FindTouch(1)->deltaPosition, Vec2(6, 8));
    in.TouchCancel(1);
    tw.Step();
    EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Canceled);
}

TEST(Input, MouseKeysTextAndAxes) {
    vtest::TestWorld tw;
    Input& in = tw->Service<Input>();
    in.MouseMove({100, 50});
    in.MouseButton(0, true);
    in.KeyDown("Escape");
    in.TypeText("hé");
    in.FeedAxis("Horizontal_Movement", 2.0f);
    tw.Step();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButton(0));
    // Button 0 of the mouse also drives the primary pointer, at the mouse position.
    EXPECT_TRUE(in.PrimaryDown());
    EXPECT_EQ(in.PrimaryPosition(), Vec2(100, 50));
    EXPECT_TRUE(in.GetKeyDown("Escape"));
    EXPECT_EQ(in.InputString(), "hé");
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal_Movement"), 1.0f) << "clamped to -1..1";
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical_Shoot"), 0.0f);
    in.MouseButton(0, false);
    in.KeyUp("Escape");
    tw.Step();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_TRUE(in.GetKeyUp("Escape"));
    EXPECT_FALSE(in.GetKey("Escape"));
    EXPECT_EQ(in.InputString(), "");
    in.SetAxis("Vertical_Shoot", -0.5f);
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical_Shoot"), -0.5f) << "at once";
}

// Writes each event down as a word, so one list shows both which events came and in what order.
class PauseWatcher : public Component {
    VEX_COMPONENT(PauseWatcher, Component)
public:
    static void RegisterOps(OpRegistrar<PauseWatcher>& ops) {
        ops.Add("OnApplicationPause", &PauseWatcher::OnApplicationPause);
        ops.Add("OnApplicationFocus", &PauseWatcher::OnApplicationFocus);
    }
    void OnApplicationPause(bool p) { seen.push_back(p ? "pause" : "resume"); }
    void OnApplicationFocus(bool f) { seen.push_back(f ? "focus" : "blur"); }
    std::vector<std::string> seen;
};

TEST(Input, PauseAndFocusReachRegisteredActiveComponents) {
    vtest::TestWorld tw;
    auto* a = tw.Make("A")->AddComponent<PauseWatcher>();
    GameObject* hidden = tw.Make("Hidden");
    auto* b = hidden->AddComponent<PauseWatcher>();
    // This object has a receiver too, but being inactive it must hear nothing.
    hidden->SetActive(false);
    tw.Make("Plain");  // no receiver: nothing happens
    Input& in = tw->Service<Input>();
    // Focus and pause changes share one order: blur before pause in the first step, resume before
    // focus in the second.
    in.ApplicationFocus(false);
    in.ApplicationPause(true);
    in.ApplicationPause(true);  // no change, no event
    tw.Step();
    EXPECT_TRUE(in.IsPaused());
    in.ApplicationPause(false);
    in.ApplicationFocus(true);
    tw.Step();
    EXPECT_EQ(a->seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_TRUE(b->seen.empty());
    EXPECT_EQ(tw.Log().Count(LogLevel::Error), 0);
}

}  // namespace
