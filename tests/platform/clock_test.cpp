#include "platform/clock.h"
#include "platform/ui/run_loop.h"
#include "support/manual_clock.h"
#include "support/processor_work.h"

#include <gtest/gtest.h>
#include <thread>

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

// Limits on work read these: a hand-set clock (a headless run's stands still through a frame) must not
// lift them, and the work of the game's other threads is not the limited thread's.
TEST(Clock, TheClocksOfWorkAreTheRealOnesAndTheCallingThreadsOwn) {
    test::ManualClock clock(2.0);
    clock.replacePlatformClock();
    const double steady = platform::steadySeconds();
    const double processor = platform::threadProcessorSeconds();
    test::takeProcessorTime(0.02);
    EXPECT_GE(platform::steadySeconds() - steady, 0.02) << "the real clock, not the hand-set one";
    EXPECT_EQ(platform::clockSeconds(), 2.0);

    const double before = platform::threadProcessorSeconds();
    EXPECT_GE(before - processor, 0.02);
    std::thread([] { test::takeProcessorTime(0.2); }).join();
    EXPECT_LT(platform::threadProcessorSeconds() - before, 0.1)
        << "another thread's work is not the calling thread's";
    EXPECT_GE(platform::processProcessorSeconds() - before, 0.2) << "the process's is";
}

} // namespace
