/*
 * Checks the integer and float generators of rnd for bounds, repeatability and extreme ranges.
 * Each test seeds first, so a failing run can be repeated.
 */
#include "core/random.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(Random, EqualBoundsGiveThatValue) {
    rnd::seed(7);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(rnd::randomi(3, 3), 3);
        EXPECT_EQ(rnd::randomf(2.5f, 2.5f), 2.5f);
    }
}

TEST(Random, ValuesStayWithinTheBounds) {
    rnd::seed(1);
    bool seen_low = false, seen_high = false;
    for (int i = 0; i < 2000; ++i) {
        int v = rnd::randomi(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen_low |= v == -2;
        seen_high |= v == 2;
        float f = rnd::randomf(-1.0f, 3.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 3.0f);
    }
    // Both ends are inclusive: among five possible values, 2000 draws should hit -2 and 2 many
    // times.
    EXPECT_TRUE(seen_low && seen_high);
}

TEST(Random, SeedingRepeatsTheSequence) {
    rnd::seed(99);
    int a = rnd::randomi(0, 1000000);
    float b = rnd::randomf(0.0f, 1.0f);
    // The draws after reseeding must come in the same order as before, integer first and then
    // float.
    rnd::seed(99);
    EXPECT_EQ(rnd::randomi(0, 1000000), a);
    EXPECT_EQ(rnd::randomf(0.0f, 1.0f), b);
}

TEST(Random, ReversedOrHugeRangesDoNotCrashOrLeaveTheRange) {
    rnd::seed(3);
    for (int i = 0; i < 500; ++i) {
        int v = rnd::randomi(5, 1); // reversed: taken as [1, 5]
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 5);
        // The span is 2^32 values. Every int lies in range, so only surviving the call is tested.
        int w = rnd::randomi(INT_MIN, INT_MAX); // b - a + 1 does not fit an int
        (void)w;
        int x = rnd::randomi(INT_MAX, INT_MIN);
        (void)x;
    }
}

} // namespace
