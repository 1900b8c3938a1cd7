/*
 * Steps a new world three times and checks its frame count.
 */
#include <gtest/gtest.h>

#include "support/Harness.h"

TEST(WorldSmoke, RunsFrames) {
    vtest::TestWorld tw;
    tw.Step(3);
    EXPECT_EQ(tw->GetTime().frameCount, 3);
}
