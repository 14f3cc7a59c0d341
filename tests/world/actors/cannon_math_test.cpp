// The arithmetic of aiming and firing: the shot clock, the aim range and its angle wrap, the launch
// vector and its cap, the recoil's decay and the firing sound by distance.

#include "services/globals.h"
#include "support/ends_in_a_child.h"
#include "world/cannon.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace actors_test {
namespace {

using zd2::Cannon;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDiagonal = 576.888f;

/// Simulation seconds after n frames, as the game's clock counts them.
double stepTime(int n) {
    return n * static_cast<double>(zd2::g_ode_step_size);
}

TEST(CannonMathTest, ShotClock) {
    struct Case {
        const char* what;
        double last;
        double now;
        bool passed;
        double last_after; ///< the clock after the test (reset when it went back)
    };
    const double interval = static_cast<double>(0.2f);
    const Case cases[] = {
        {"never fired, time 0", -1.0, 0.0, true, -1.0},
        {"10 steps after a shot", stepTime(37), stepTime(47), false, stepTime(37)},
        {"11 steps after a shot", stepTime(37), stepTime(48), true, stepTime(37)},
        {"10 steps after a shot at 0", 0.0, stepTime(10), false, 0.0},
        {"11 steps after a shot at 0", 0.0, stepTime(11), true, 0.0},
        {"clock restarted, time 0", stepTime(400), 0.0, false, -interval},
        {"clock restarted, one step", stepTime(400), stepTime(1), true, -interval},
    };
    for (const Case& c : cases) {
        double last = c.last;
        EXPECT_EQ(Cannon::intervalPassed(c.now, last), c.passed) << c.what;
        EXPECT_EQ(last, c.last_after) << c.what;
    }
    EXPECT_EQ(Cannon::shortestInterval(), interval);
    EXPECT_LT(stepTime(10), Cannon::shortestInterval()) << "ten steps fall short of 0.2 s in float steps";
}

TEST(CannonMathTest, AimAngleTowardTheTarget) {
    struct Case {
        Vector2<float> d;
        float current;
        float expected;
    };
    const Case cases[] = {
        {{10, 0}, 1.0f, 0.0f},
        {{0, 10}, 1.0f, kPi / 2},
        {{0, -10}, 1.0f, -kPi / 2},
        {{-10, 0}, 1.0f, kPi},
        {{-5, -5}, 1.0f, -3 * kPi / 4},
        {{0, 0}, 1.25f, 1.25f}, // no direction: the aim stays
        // Past where a float holds the squares, and below it.
        {{1e20f, 1e20f}, 1.0f, kPi / 4},
        {{FLT_MAX, -FLT_MAX}, 1.0f, -kPi / 4},
        {{-FLT_MAX, 0}, 1.0f, kPi},
        {{3e38f, 3e37f}, 1.0f, 0.09966865f},
        {{1e-30f, 2e-30f}, 1.0f, 1.10714872f},
        {{0, -1e-40f}, 1.0f, -kPi / 2},
        {{-FLT_TRUE_MIN, FLT_TRUE_MIN}, 1.0f, 3 * kPi / 4},
        {{1e-20f, -1e-20f}, 1.0f, -kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Cannon::aimAngle(c.d, c.current), c.expected, 1e-6) << c.d.x << "," << c.d.y;
}

TEST(CannonMathTest, AimHeldWithinTheRangeAroundUp) {
    const float limit = 135.0f * kPi / 180.0f;
    const float deg = kPi / 180.0f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float rotation;
        float base;
        float limit;
        float expected;
    };
    const Case cases[] = {
        {"straight up", 90 * deg, 0, limit, 90 * deg},
        {"along +x", 0, 0, limit, 0},
        {"-45 is the edge", -45 * deg, 0, limit, -45 * deg},
        {"225 is the other edge", -135 * deg, 0, limit, -135 * deg},
        {"straight down clamps to -45", -kPi / 2, 0, limit, -45 * deg},
        {"just right of down clamps to -45", -80 * deg, 0, limit, -45 * deg},
        {"just left of down clamps to 225", -100 * deg, 0, limit, -135 * deg},
        {"a cannon turned by 90 degrees", -30 * deg, 90 * deg, 45 * deg, -135 * deg},
        {"the other side of a turned cannon", 100 * deg, 90 * deg, 45 * deg, 135 * deg},
        {"within a turned range", 160 * deg, 90 * deg, 45 * deg, 160 * deg},
        {"no range at all: straight up", 10 * deg, 0, 0, 90 * deg},
        // A level's range of no number holds nothing: the cannon aims, and fires, where it is told.
        {"a range not a number: straight down", -kPi / 2, 0, nan, -kPi / 2},
        {"an infinite range: straight down", -kPi / 2, 0, inf, -kPi / 2},
        // Every aim exceeds it: clamped to infinity, the aim is no direction to fire in.
        {"a range of minus infinity", -kPi / 2, 0, -inf, inf},
        {"a range of minus infinity, aimed up", kPi / 2, 0, -inf, -inf},
    };
    for (const Case& c : cases) {
        const float r = Cannon::clampAim(c.rotation, c.base, c.limit);
        if (std::isinf(c.expected))
            EXPECT_EQ(r, c.expected) << c.what;
        else
            EXPECT_NEAR(r, c.expected, 1e-5) << c.what;
    }
}

TEST(CannonMathTest, LaunchVectorGrowsWithDistanceUpToTheDiagonal) {
    struct Case {
        float rotation;
        float distance;
        Vector2<float> expected;
    };
    const Case cases[] = {
        {0, 0, {0, 0}},        {0, 100, {100, 0}},       {kPi / 2, 300, {0, 300}},
        {kPi, 576, {-576, 0}}, {0, 577, {kDiagonal, 0}}, {kPi / 2, 5000, {0, kDiagonal}},
    };
    for (const Case& c : cases) {
        Vector2<float> v = Cannon::launchVector(c.rotation, c.distance);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3) << c.distance;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3) << c.distance;
    }
    EXPECT_NEAR(Cannon::launchSpeed(1e9f), kDiagonal, 1e-3);
}

TEST(CannonMathTest, ShakeDecays) {
    struct Case {
        float shake;
        double dt;
        float expected;
    };
    const Case cases[] = {
        {30, 0.02, 24},                   // 0.8 per frame at the fixed step
        {24, 0.02, 19.2f}, {10, 0.0, 10}, // no time, no decay
        {10, 0.05, 5},                    // k = 1: halved
        {10, 1.0, 5},                     // k held at 1
        {10, -0.1, 10},                   // k held at 0
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Cannon::decayShake(c.shake, c.dt), c.expected, 1e-4) << c.shake << " " << c.dt;
    float shake = 30;
    for (int i = 0; i < 50; ++i)
        shake = Cannon::decayShake(shake, 0.02);
    EXPECT_LT(shake, 0.001f);
}

TEST(CannonMathTest, FiringSoundByDistance) {
    struct Case {
        float distance;
        int index;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0, 0},    {192, 0},  {193, 1},   {384, 1}, {385, 2},  {576, 2},
                          {5000, 2}, {-100, 0}, {1e38f, 2}, {inf, 2}, {-inf, 0}, {nan, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Cannon::soundIndex(c.distance), c.index) << c.distance;
}

TEST(CannonMathTest, AngleWrap) {
    EXPECT_FLOAT_EQ(Cannon::wrapAngle(-kPi), -kPi);
    EXPECT_FLOAT_EQ(Cannon::wrapAngle(kPi), kPi);
    EXPECT_NEAR(Cannon::wrapAngle(3 * kPi / 2), -kPi / 2, 1e-6);
    EXPECT_NEAR(Cannon::wrapAngle(-7 * kPi / 2), kPi / 2, 1e-5);
}

/// The wrap as levels have always had it, for angles where it ends.
float plainWrap(float angle) {
    if (!std::isfinite(angle))
        return angle;
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Angles within a few thousand turns keep the loop's own rounding, bit for bit: the aim of every
// recorded solution depends on it.
TEST(CannonMathTest, AngleWrapKeepsTheLoopsResultsWithinThousandsOfTurns) {
    const float turns[] = {0, 1, 2, 3, 7, 10, 100, 999, 1000, 2047, 4000, 4095};
    const float offsets[] = {0,      kPi,         -kPi,         kPi / 2, -kPi / 2, 0.1f, -0.1f, 1e-6f,
                             -1e-6f, kPi - 1e-6f, -kPi + 1e-6f, 2.5f,    -2.5f,    3.0f, -3.0f};
    for (float n : turns)
        for (float sign : {1.0f, -1.0f})
            for (float offset : offsets) {
                const float angle = sign * n * kTwoPi + offset;
                for (float a : {angle, std::nextafter(angle, 0.0f), std::nextafter(angle, 1e9f)})
                    EXPECT_TRUE(sameBits(Cannon::wrapAngle(a), plainWrap(a)))
                        << a << ": " << Cannon::wrapAngle(a) << " against " << plainWrap(a);
            }
    // Exactly 4,096 turns is the last angle the loop keeps (the float past it: AngleWrapEndsForAnyAngle).
    for (float bound : {4096 * kTwoPi, -4096 * kTwoPi})
        for (float a : {bound, std::nextafter(bound, 0.0f)})
            EXPECT_TRUE(sameBits(Cannon::wrapAngle(a), plainWrap(a)))
                << a << ": " << Cannon::wrapAngle(a) << " against " << plainWrap(a);
    // A sweep across the whole range where the loop is kept, on no particular grid.
    for (float a = -25700.0f; a < 25700.0f; a += 2.9391f)
        ASSERT_TRUE(sameBits(Cannon::wrapAngle(a), plainWrap(a))) << a;
}

// Any other angle ends the wrap at once (the loop alone never ends past about 1e8: adding 2π no longer
// changes the float) and lands within [-π, π], on the same direction as the angle itself; what is not a
// number, or infinite, passes through.
TEST(CannonMathTest, AngleWrapEndsForAnyAngle) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float past = std::nextafter(4096 * kTwoPi, FLT_MAX); // the first float the loop is not kept for
    const float finite[] = {1e38f,         -1e38f,         FLT_MAX,     -FLT_MAX,    1e10f,
                            -1e10f,        1e8f,           -1e8f,       16777216.0f, -16777216.0f,
                            4097 * kTwoPi, -4097 * kTwoPi, 123456.789f, -0.0f,       FLT_TRUE_MIN,
                            -FLT_TRUE_MIN, FLT_MIN * 0.5f, -FLT_MIN,    past,        -past};
    const auto check = [&]() -> std::string {
        for (float a : finite) {
            const float w = Cannon::wrapAngle(a);
            if (!(-kPi <= w && w <= kPi))
                return std::to_string(a) + " wraps to " + std::to_string(w);
            const double turn = std::remainder(static_cast<double>(a), static_cast<double>(kTwoPi));
            if (std::fabs(w - turn) > 1e-6)
                return std::to_string(a) + " wraps to " + std::to_string(w) + ", not " + std::to_string(turn);
        }
        for (float a : {-0.0f, FLT_TRUE_MIN, -FLT_MIN, inf, -inf})
            if (!sameBits(Cannon::wrapAngle(a), a))
                return std::to_string(a) + " is not passed through";
        if (!std::isnan(Cannon::wrapAngle(nan)))
            return "NaN is not passed through";
        return "";
    };
    EXPECT_EQ(test::endsInAChild(check), test::ChildEnd::Passed);
}

// The aim range of a level of any number: the wrap inside it ends too.
TEST(CannonMathTest, AimRangeOfAnyNumberEnds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {nan, inf, -inf, 1e38f, -1e38f, 1e10f, -1e10f, -0.0f, 0.5f};
    const auto check = [&]() -> std::string {
        for (float rotation : values)
            for (float base : values)
                for (float limit : values) {
                    const float r = Cannon::clampAim(rotation, base, limit);
                    // A limit the aim exceeds gives base ± limit, wrapped: within a turn when finite.
                    if (std::isfinite(base) && std::isfinite(limit) && std::isfinite(rotation) &&
                        !(-kPi <= r && r <= kPi) && r != rotation)
                        return "clampAim(" + std::to_string(rotation) + ", " + std::to_string(base) + ", " +
                               std::to_string(limit) + ") = " + std::to_string(r);
                }
        return "";
    };
    EXPECT_EQ(test::endsInAChild(check), test::ChildEnd::Passed);
}

} // namespace
} // namespace actors_test
