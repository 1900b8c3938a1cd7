// The zombie level's 3-2-1 alert, on the manual clock.
#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ReadyAlert.h"

using namespace game;

namespace {

// Plays the countdown twice on one alert, stepping the clock to chosen times after Show and
// reading the text, the visibility and the callback count there. SetUp builds the alert once, so
// the second pass also checks that a finished showing leaves it ready for another.
class ReadyAlertCount : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lookup below would run on a half-built match.
        if (HasFatalFailure()) return;
        alert = ReadyAlert::Build(*tw->Find("UIMatch"));
    }
    std::string Shown() { return alert->timeRemaining->GetText(); }
    ReadyAlert* alert = nullptr;
};

}  // namespace

TEST_F(ReadyAlertCount, CountsThreeTwoOneGoThenHidesAndCallsBackOnceEachShowing) {
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        int called = 0;
        auto& clips = tw->Service<engine::AnimationRecorder>();
        // The recorder belongs to the world, not to a showing, so it is emptied before each pass;
        // the list compared at the end must hold one showing's clips.
        clips.Clear();
        alert->Show([&] { ++called; });
        EXPECT_TRUE(alert->IsShown());
        // The times after Show at which each text appears.
        const std::pair<float, const char*> steps[] = {{0.75f, "3"}, {1.75f, "2"}, {2.75f, "1"}, {3.75f, "GO!!!"}};
        float at = 0;
        for (const auto& [t, text] : steps) {
            tw.StepSeconds(t - at);
            at = t;
            EXPECT_EQ(Shown(), text) << t;
        }
        // At 4.7 s the hide clip starts; it has hidden the alert before the callback.
        tw.StepSeconds(4.75f - at);
        EXPECT_TRUE(alert->IsShown());
        EXPECT_EQ(called, 0);
        // From 4.75 s this reaches 5.15 s, where the alert is hidden but the callback has not run
        // yet; 0.1 s later it has.
        tw.StepSeconds(0.4f);
        EXPECT_FALSE(alert->IsShown());
        EXPECT_EQ(called, 0);
        tw.StepSeconds(0.1f);
        EXPECT_EQ(called, 1);
        tw.StepSeconds(3);
        EXPECT_EQ(called, 1) << "the callback runs once";
        std::vector<std::string> played;
        for (const auto& r : clips.Records())
            if (r.kind == "Play") played.push_back(r.name);
        EXPECT_EQ(played, (std::vector<std::string>{ReadyAlert::kShowClip, "Pulse", "Pulse", "Pulse", "Pulse",
                                                    ReadyAlert::kHideClip}));
    }
}
