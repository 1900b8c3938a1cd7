// The zombie level's 3-2-1 alert, on the manual clock.
#include <gtest/gtest.h>

#include "FighterInMatch.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/battle/ReadyAlert.h"

using namespace game;

namespace {

class ReadyAlertCount : public fightertest::FighterInMatch {
protected:
    void SetUp() override {
        FighterInMatch::SetUp();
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
        tw.StepSeconds(4.75f - at);
        EXPECT_FALSE(alert->IsShown());
        EXPECT_EQ(called, 0);
        tw.StepSeconds(0.5f);
        EXPECT_EQ(called, 1);
        tw.StepSeconds(3);
        EXPECT_EQ(called, 1) << "the callback runs once";
    }
}
