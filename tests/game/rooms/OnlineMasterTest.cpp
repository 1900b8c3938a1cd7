// The master role in an online match: the clock and the match end move with it when the master
// leaves, and losing focus hands it to the first other player still playing.
#include "OnlineMatchFixture.h"
#include "engine/input/Input.h"

using namespace game;
using namespace onlinematch;

namespace {

int FrameOf(Player& p) { return int(p.W().GetTime().frameCount); }

TEST_F(OnlineMatch, WhenTheMasterLeavesTheNewMastersClockEndsTheMatchForEveryoneAtOnce) {
    Player& a = Join("Anna", 30);
    Player& b = Join("Bo", 30);
    Player& c = Join("Cy", 30);
    StartAll();
    if (HasFatalFailure()) return;
    StepSeconds(3);
    const int before = Match(b)->remainingTimeOfThisMatch;
    {
        auto use = a.Use();
        a.Client().LeaveRoom(false);
    }
    ASSERT_TRUE(RunUntil([&] { return b.Client().IsMasterClient() || c.Client().IsMasterClient(); }));
    Player& master = b.Client().IsMasterClient() ? b : c;
    Player& other = &master == &b ? c : b;
    // The new master goes on from the last value it heard, it does not start again.
    StepSeconds(2);
    EXPECT_LE(Match(master)->remainingTimeOfThisMatch, before - 1);
    EXPECT_NEAR(Match(other)->remainingTimeOfThisMatch, Match(master)->remainingTimeOfThisMatch, 1);
    // Anna's fighter left with her.
    EXPECT_EQ(FighterOf(other, a), nullptr);
    int endMaster = -1, endOther = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (endMaster < 0 && Over(master)) endMaster = FrameOf(master);
            if (endOther < 0 && Over(other)) endOther = FrameOf(other);
            return endMaster >= 0 && endOther >= 0;
        },
        40 * 30));
    EXPECT_LE(std::abs(endOther - endMaster), 2) << "the match ended at different times";
    EXPECT_EQ(Match(other)->remainingTimeOfThisMatch, 0);
    EXPECT_EQ(master.Client().CurrentRoom()->properties.Text("Status"), "Over");
    EXPECT_TRUE(other.W().GetLog().HasPart("Player Left: "));
}

TEST_F(OnlineMatch, LosingFocusHandsTheMasterRoleToTheFirstOtherPlayerStillPlaying) {
    Player& a = Join("Anna");
    Player& b = Join("Bo");
    Player& c = Join("Cy");
    StartAll();
    if (HasFatalFailure()) return;
    auto focus = [&](Player& p, bool on) {
        p.W().Service<engine::Input>().ApplicationFocus(on);
        Step(3);
    };
    auto status = [&](Player& p) { return p.Client().LocalPlayerProperties().Text("Status"); };
    // A peer naming the focus operation of the master's controller changes nothing there.
    {
        auto use = c.Use();
        Match(c)->GetComponent<platform::rooms::NetworkView>()->Rpc("OnApplicationFocus", platform::rooms::Targets::Others, false);
    }
    Step(3);
    EXPECT_EQ(status(a), "Playing");
    EXPECT_TRUE(a.Client().IsMasterClient());
    // A player that is not the master: only its own status changes.
    focus(b, false);
    EXPECT_EQ(status(b), "LostFocus");
    EXPECT_TRUE(a.Client().IsMasterClient());
    // The master: Bo is first of the others but not playing, so Cy takes the role.
    focus(a, false);
    EXPECT_EQ(status(a), "LostFocus");
    ASSERT_TRUE(RunUntil([&] { return c.Client().IsMasterClient(); }, 60));
    EXPECT_FALSE(a.Client().IsMasterClient());
    EXPECT_TRUE(a.W().GetLog().HasPart("SetMasterClient: "));
    // Focus back: playing again, and the role stays where it went.
    focus(a, true);
    focus(b, true);
    EXPECT_EQ(status(a), "Playing");
    EXPECT_EQ(status(b), "Playing");
    Step(10);
    EXPECT_TRUE(c.Client().IsMasterClient());
    EXPECT_EQ(status(a), "Playing");
}

TEST_F(OnlineMatch, AMasterAloneThatLosesFocusStaysMaster) {
    Player& a = Join("Anna");
    StartAll();
    if (HasFatalFailure()) return;
    a.W().Service<engine::Input>().ApplicationFocus(false);
    Step(5);
    EXPECT_TRUE(a.Client().IsMasterClient());
    EXPECT_EQ(a.Client().LocalPlayerProperties().Text("Status"), "LostFocus");
    EXPECT_FALSE(a.W().GetLog().HasPart("SetMasterClient: "));
}

}  // namespace
