// The HUD's fade factors and number pops, and the intro's fly-in geometry.

#include "gameplay/game.h"
#include "gameplay/hud.h"

#include <gtest/gtest.h>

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

TEST(FlyInTest, AGeomOnTheCentreTakesAFixedDirectionInsteadOfNaN) {
    const Game::TransAnim anim = Game::makeFlyIn(nullptr, {240.0f, 160.0f}, {240.0f, 160.0f}, 2.0f);
    EXPECT_NEAR(anim.from.x, 240.0f + 2.0f * 576.888f, 1e-2f);
    EXPECT_FLOAT_EQ(anim.from.y, 160.0f);
    EXPECT_GT(anim.duration, 0.0f);
}

} // namespace
} // namespace zd2
