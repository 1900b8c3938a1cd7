// Countdowns read the backend's time advanced by the real time since it was read, so one read
// twice a second apart drops by a second, and a screen built again later never starts over.
#include <gtest/gtest.h>

#include "game/backend/ServerClock.h"
#include "game/backend/StatsDataController.h"
#include <chrono>
#include "support/GameFixture.h"

using game::ServerClock;
using game::StatsDataController;

TEST(ServerClock, TheLastReadAdvancesByTheRealTimeSinceAndANewReadStartsAgain) {
    vtest::SignedInGame s;
    auto use = s.Use();
    StatsDataController::Instance()->serverTime.reset();
    EXPECT_FALSE(ServerClock::Now()) << "no read, no time";
    ServerClock::Read(vtest::At("03/10/2026 09:00:00"));
    StatsDataController::Instance()->serverTime = vtest::At("03/10/2026 09:00:00");
    EXPECT_EQ(*ServerClock::Now(), vtest::At("03/10/2026 09:00:00"));
    // A paused game does not stop the backend's clock.
    s.W()->GetTime().timeScale = 0;
    s.W().StepSeconds(2.5f);
    s.W()->GetTime().timeScale = 1;
    const auto later = *ServerClock::Now() - vtest::At("03/10/2026 09:00:00");
    EXPECT_NEAR(std::chrono::duration<double>(later).count(), 2.5, 0.05);
    // A new read: the advance counts from it.
    StatsDataController::Instance()->serverTime = vtest::At("03/10/2026 08:00:00");
    EXPECT_EQ(*ServerClock::Now(), vtest::At("03/10/2026 08:00:00"));
}
