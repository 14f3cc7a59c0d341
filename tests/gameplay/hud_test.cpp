// The HUD's fade factors and number pops, and the intro's fly-in geometry.

#include "gameplay/game.h"
#include "gameplay/hud.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zd2 {
namespace {

struct FadeCase {
    int state;
    float timer;
    float buttons;
    float score;
};

TEST(HudFadeTest, FollowsTheStateAndTheTransitionTimer) {
    const FadeCase cases[] = {
        {Game::IDLE, 0.0f, 0.0f, 0.0f},
        {Game::LEVEL_INTRO, 2.5f, 0.0f, 0.0f}, // start: nothing shows
        {Game::LEVEL_INTRO, 2.0f, 0.0f, 0.6f}, // score side fades in first
        {Game::LEVEL_INTRO, 1.25f, 0.0f, 1.0f},
        {Game::LEVEL_INTRO, 0.5f, 0.4f, 1.0f}, // buttons in the last third
        {Game::LEVEL_INTRO, 0.0f, 1.0f, 1.0f},
        {Game::PLAYING, 0.0f, 1.0f, 1.0f},
        {Game::LEVEL_COMPLETE, -1.0f, 1.0f, 1.0f},
        {Game::LEVEL_OUTRO, 2.5f, 1.0f, 1.0f},
        {Game::LEVEL_OUTRO, 2.0f, 0.4f, 1.0f},   // buttons go in the first third
        {Game::LEVEL_OUTRO, 0.5f, 0.0f, 0.6f},   // score in the last
        {Game::LEVEL_OUTRO, -0.5f, 0.0f, -0.6f}, // past the end: nothing draws
    };
    for (const FadeCase& c : cases) {
        const HudFade fade = hudFade(c.state, c.timer);
        EXPECT_NEAR(fade.buttons, c.buttons, 1e-5f) << "state " << c.state << " timer " << c.timer;
        EXPECT_NEAR(fade.score, c.score, 1e-5f) << "state " << c.state << " timer " << c.timer;
    }
}

TEST(HudPopTest, GrowsShrinksAndReturnsOverASixthOfASecond) {
    EXPECT_NEAR(hudPopScale(0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(hudPopScale(1.0f / 6.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(hudPopScale(0.125f), 1.75f, 1e-4f); // a quarter into the pop
    EXPECT_NEAR(hudPopScale(1.0f / 24.0f), 0.625f, 1e-4f);
}

struct FlyInCase {
    Vector2<float> to;
    Vector2<float> from;
    float duration;
};

TEST(FlyInTest, StartsOutsideTheScreenAndArrivesInProportionToDistance) {
    const Vector2<float> centre(240.0f, 160.0f);
    const FlyInCase cases[] = {
        {{240.0f, 460.0f}, {240.0f, 460.0f + 576.888f}, 2.5f},
        {{340.0f, 160.0f}, {916.888f, 160.0f}, 0.8667f},
        {{240.0f, 160.5f}, {240.0f, 160.5f + 576.888f}, 2.5f / 288.444f}, // nearer than 1 counts as 1
        {{1e38f, 1e38f}, {1e38f, 1e38f}, 2.5f}, // far out, yet finite: the whole intro, as ever
    };
    for (const FlyInCase& c : cases) {
        const Game::TransAnim anim = Game::makeFlyIn(nullptr, c.to, centre, 1.0f);
        EXPECT_NEAR(anim.from.x, c.from.x, 1e-2f);
        EXPECT_NEAR(anim.from.y, c.from.y, 1e-2f);
        EXPECT_NEAR(anim.duration, c.duration, 1e-3f);
        EXPECT_EQ(anim.time_left, anim.duration);
        EXPECT_EQ(anim.to, c.to);
    }
}

struct NoPathCase {
    const char* what;
    Vector2<float> to;
    Vector2<float> centre;
    float scale;
};

bool samePoint(Vector2<float> a, Vector2<float> b) {
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.x, b.x) && same(a.y, b.y);
}

// A fly-in without a finite distance, start or duration would hold the intro for good (a NaN time never
// runs out): the geom waits where the level put it instead.
TEST(FlyInTest, WithoutAFinitePathAGeomWaitsInPlace) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector2<float> centre(240.0f, 160.0f);
    const NoPathCase cases[] = {
        {"a geom at NaN", {nan, nan}, centre, 1.0f},
        {"a geom at NaN on one axis", {300.0f, nan}, centre, 1.0f},
        {"a geom at infinity", {inf, 0.0f}, centre, 1.0f},
        {"a geom at minus infinity", {0.0f, -inf}, centre, 1.0f},
        {"a camera at NaN", {300.0f, 100.0f}, {nan, nan}, 1.0f},
        {"a zoom that throws the start past the floats", {300.0f, 100.0f}, centre, 1e38f},
        {"a distance past the floats", {3e38f, 3e38f}, {-3e38f, -3e38f}, 1.0f},
    };
    for (const NoPathCase& c : cases) {
        const Game::TransAnim anim = Game::makeFlyIn(nullptr, c.to, c.centre, c.scale);
        EXPECT_TRUE(samePoint(anim.from, c.to)) << c.what << ": from " << anim.from.x << ", " << anim.from.y;
        EXPECT_TRUE(samePoint(anim.to, c.to)) << c.what;
        EXPECT_EQ(anim.duration, 0.0f) << c.what;
        EXPECT_EQ(anim.time_left, 0.0f) << c.what;
    }
}

TEST(FlyInTest, AGeomOnTheCentreTakesAFixedDirectionInsteadOfNaN) {
    const Game::TransAnim anim = Game::makeFlyIn(nullptr, {240.0f, 160.0f}, {240.0f, 160.0f}, 2.0f);
    EXPECT_NEAR(anim.from.x, 240.0f + 2.0f * 576.888f, 1e-2f);
    EXPECT_FLOAT_EQ(anim.from.y, 160.0f);
    EXPECT_GT(anim.duration, 0.0f);
}

} // namespace
} // namespace zd2
