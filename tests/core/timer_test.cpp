/*
 * Checks that the timer gives seconds since timer::init(), cut down to whole milliseconds, on a
 * manual clock and on the real one.
 */
#include "core/timer.h"
#include "support/manual_clock.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Timer, CountsWholeMillisecondsSinceInit) {
    test::ManualClock clock(100.0);
    clock.replacePlatformClock();
    timer::init();
    EXPECT_EQ(timer::getTime(), 0.0);
    // 20.9 ms must read as 20, so the fraction is dropped, not rounded.
    clock.advance(0.0209);
    EXPECT_DOUBLE_EQ(timer::getTime(), 0.020);
    clock.advance(1.0);
    EXPECT_DOUBLE_EQ(timer::getTime(), 1.020);
    timer::init(); // restarts from zero
    EXPECT_EQ(timer::getTime(), 0.0);
}

TEST(Timer, DoesNotWrapAfterFiftyDays) {
    test::ManualClock clock(5.0);
    clock.replacePlatformClock();
    timer::init();
    // 4,320,000 s are 4,320,000,000 ms, past the 4,294,967,296 where 32 bits wrap.
    const double fifty_days = 50.0 * 24 * 3600; // beyond 2^32 ms
    clock.advance(fifty_days);
    EXPECT_DOUBLE_EQ(timer::getTime(), fifty_days);
}

TEST(Timer, RealClockStartsNearZeroInMilliseconds) {
    timer::init();
    double t = timer::getTime();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 0.5);
    EXPECT_DOUBLE_EQ(std::round(t * 1000.0) / 1000.0, t);
}

} // namespace
