// Frames of a shipped level drawn on the offscreen context and saved as pictures: the intro with its
// fly-ins and title, aiming with the laser sight, a ragdoll in flight and the outro with the new-best
// firework. The checks here are coarse (the HUD's icons and buttons where they belong); the pictures are
// for looking at.

#include "core/random.h"
#include "gameplay/game.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"

#include <gtest/gtest.h>

namespace zd2 {
namespace {

class GameFramesTest : public ::test::GameGLTest {
protected:
    void SetUp() override {
        ::test::GameGLTest::SetUp();
        rnd::seed(3);
    }

    void run(double seconds) {
        const double dt = g_ode_step_size;
        for (int i = 0; i * dt < seconds; ++i) {
            g_game.update(&dt);
            g_game.performPhysics();
            // As the frame driver does: every prepared frame is drawn, which hands its items back.
            g_game.render();
        }
    }

    void touch(const char* event, Vector2<float> screen) {
        Touch t{screen.x, screen.y, 1};
        evt::doPublish(event, &t);
    }

    std::string draw(const std::string& name) { return savePNG(name); }
};

TEST_F(GameFramesTest, AShippedLevelFromIntroToOutro) {
    std::string path =
        platform::resourceDir() + "/rooms/Tutorial.bundle/Contents/Resources/levels/Handle With Care.lvl";
    evt::publish("stopSimulation");
    evt::doPublish("loadLevelFromPath", path.data());
    evt::publish("startLevel");
    ASSERT_EQ(g_game.getState(), Game::LEVEL_INTRO);
    EXPECT_FALSE(g_game.m_trans_anims.empty()) << "every geom flies in";

    run(0.6);
    draw("frames_intro_early");
    run(0.7);
    draw("frames_intro_middle");
    run(1.4);
    ASSERT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_TRUE(g_game.m_trans_anims.empty());

    g_laser_sight_enabled = true;
    const Vector2<float> aim(360.0f, 220.0f);
    touch("onTouchDown", aim);
    run(0.1);
    touch("onTouchMoved", aim);
    run(0.04);
    draw("frames_aiming");
    // The HUD row along the bottom (GL rows count from the bottom): the score panel's ragdoll icon on
    // the left, the reset and menu buttons on the right, and the level's ground showing between them.
    const std::array<int, 4> cream{251, 242, 222, 255};
    EXPECT_TRUE(::test::pixelNear(pixelAt(20, 17), {232, 116, 58, 255}, 40)) << "score icon";
    EXPECT_TRUE(::test::pixelNear(pixelAt(360, 17), cream, 24)) << "reset button";
    EXPECT_TRUE(::test::pixelNear(pixelAt(410, 17), cream, 24)) << "menu button";
    EXPECT_FALSE(::test::pixelNear(pixelAt(240, 17), cream, 60)) << "no HUD between the panels";

    touch("onTouchUp", aim);
    run(0.5);
    draw("frames_flight");

    // The outro of a new best, the firework started just before (as the update starts it).
    g_game.m_new_best = true;
    g_game.m_state = Game::LEVEL_OUTRO;
    g_game.m_transition_timer = g_level_outro_duration;
    g_game.m_best_animation_timer = 0.05f;
    run(0.5);
    ASSERT_EQ(g_game.getState(), Game::LEVEL_OUTRO);
    draw("frames_outro_new_best");
}

} // namespace
} // namespace zd2
