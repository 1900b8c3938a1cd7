#include "engine/Assert.h"

#include <gtest/gtest.h>

#include "support/Harness.h"

#ifdef NDEBUG
TEST(Assert, IsOffInReleaseBuilds) {
    VEX_ASSERT(false, "never checked");
    SUCCEED();
}
#else
TEST(AssertDeathTest, StopsADebugBuildWithThePlaceAndTheMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VEX_ASSERT(1 + 1 == 3, "arithmetic broke"),
                 "AssertTest\\.cpp:[0-9]+: assertion failed: arithmetic broke \\(1 \\+ 1 == 3\\)");
    VEX_ASSERT(1 + 1 == 2, "holds");  // a holding condition lets the program go on

    // The engine's own rules: closing a batch that was never opened is a caller's mistake.
    vtest::TestWorld tw;
    EXPECT_DEATH(tw->EndBatch(), "EndBatch without BeginBatch");
}
#endif
