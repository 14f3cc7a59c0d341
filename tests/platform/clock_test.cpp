#include "platform/clock.h"
#include "platform/ui/run_loop.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, RealClockIsMonotonic) {
    EXPECT_FALSE(platform::hasClockHook());
    double last = platform::clockSeconds();
    std::uint64_t last_ns = platform::clockNanoseconds();
    for (int i = 0; i < 1000; ++i) {
        double now = platform::clockSeconds();
        std::uint64_t now_ns = platform::clockNanoseconds();
        ASSERT_GE(now, last);
        ASSERT_GE(now_ns, last_ns);
        last = now;
        last_ns = now_ns;
    }
}

TEST(Clock, ManualClockSetsTheTimeByHandAndRestoresTheRealOne) {
    {
        test::ManualClock clock(2.0);
        EXPECT_FALSE(platform::hasClockHook()) << "only when asked";
        clock.replacePlatformClock();
        EXPECT_TRUE(platform::hasClockHook());
        EXPECT_EQ(platform::clockSeconds(), 2.0);
        EXPECT_EQ(platform::clockNanoseconds(), 2000000000u);
        clock.advance(0.02);
        EXPECT_EQ(platform::clockNanoseconds(), 2020000000u);
        clock.set(-1.0); // before the origin: nanoseconds stay at zero
        EXPECT_EQ(platform::clockNanoseconds(), 0u);
    }
    EXPECT_FALSE(platform::hasClockHook());
    EXPECT_GT(platform::clockSeconds(), 0.0);
}

// A test that needs the game's time and the toolkit's moves one clock: the run loop and the platform
// clock read the same time, and a loop kept after the clock has gone still reads a time.
TEST(Clock, OneManualClockServesTheRunLoopAndThePlatformClockAlike) {
    platform::ui::RunLoop loop;
    bool fired = false;
    {
        test::ManualClock clock(3.0);
        clock.replacePlatformClock();
        loop.setClock(clock.reader());
        loop.performAfter(1.0, [&] { fired = true; });
        clock.advance(0.5);
        loop.runPass();
        EXPECT_FALSE(fired);
        clock.advance(0.5);
        loop.runPass();
        EXPECT_TRUE(fired);
        EXPECT_EQ(loop.now(), 4.0);
        EXPECT_EQ(platform::clockSeconds(), 4.0);
    }
    EXPECT_EQ(loop.now(), 4.0);
    EXPECT_FALSE(platform::hasClockHook());
}

} // namespace
