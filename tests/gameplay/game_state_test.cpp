/*
 * Drives the state machine of the global g_game with no level loaded, from idle through intro,
 * play and outro back to idle. Events or direct calls ask for a change of state, and step() then
 * lets time pass, since the timers and the moves out of intro and outro advance only in update.
 * Scores, fly-ins and transitions are written straight into g_game where a test needs a situation
 * that a real level would take many frames to reach. Because that object outlives each test, the
 * fixture resets it on both sides.
 */
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "gameplay/zd2lua.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "gameplay/game_world.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "world/physics_simul.h"

#include <gtest/gtest.h>
#include <limits>

namespace zd2 {
namespace {

using test::EventRecorder;

/// The game idle and empty, with ODE started; every step is the fixed 0.02 s.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::installGame();
        test::resetGame();
    }
    void TearDown() override { test::resetGame(); }
    // Update comes before physics, both on the calling thread, so the number of steps is exactly
    // the game time in units of 0.02 s and nothing runs on between two checks.
    void step(int frames = 1) {
        const double dt = g_ode_step_size;
        for (int i = 0; i < frames; ++i) {
            g_game.update(&dt);
            g_game.performPhysics();
        }
    }
    Game::State state() const { return g_game.getState(); }
};

TEST_F(GameStateTest, ALevelRunsFromIntroThroughOutroToIdle) {
    EventRecorder complete("levelComplete");
    EventRecorder stopped("stopSimulation");
    EventRecorder removed("levelRemoved");

    evt::publish("startLevel");
    EXPECT_EQ(state(), Game::LEVEL_INTRO);
    EXPECT_FALSE(game_world::physicsWorldExists());
    int frames = 0;
    // The bound of 1000 frames turns an intro that never ends into a failed check instead of a
    // hung test. 2.5 s at 0.02 s is 125 frames, and one more is allowed for rounding in the
    // countdown.
    while (state() == Game::LEVEL_INTRO && frames < 1000) {
        step();
        ++frames;
    }
    EXPECT_EQ(state(), Game::PLAYING);
    EXPECT_GE(frames, 125) << "the intro lasts 2.5 s";
    EXPECT_LE(frames, 126);
    EXPECT_TRUE(game_world::physicsWorldExists());

    // The step counter is compared by difference, so steps counted earlier do not matter.
    const uint64_t stepsBefore = g_simulation_steps_performed;
    step(3);
    EXPECT_EQ(g_simulation_steps_performed, stepsBefore + 3) << "one step per update while playing";

    // With no cannon to fire, the shot count is set by hand. The hit itself only records the score
    // and the state; the next update publishes levelComplete and enters the outro.
    g_game.m_ragdolls_fired = 1;
    evt::publish("targetHit");
    EXPECT_EQ(state(), Game::LEVEL_COMPLETE);
    EXPECT_EQ(g_game.m_best_score, 1);
    EXPECT_EQ(complete.count(), 0u);
    step();
    EXPECT_EQ(state(), Game::LEVEL_OUTRO);
    EXPECT_EQ(complete.count(), 1u);

    frames = 0;
    while (state() == Game::LEVEL_OUTRO && frames < 1000) {
        step();
        ++frames;
    }
    EXPECT_EQ(state(), Game::IDLE);
    EXPECT_GE(frames, 125) << "a RETRO outro lasts its 2.5 s";
    EXPECT_LE(frames, 126);
    EXPECT_EQ(stopped.count(), 1u);
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_FALSE(game_world::physicsWorldExists());
}

// The menu button does nothing during the intro: an intro that outlasted its length would hold the player
// in the level. Fly-ins left running when it is over (whatever their times hold) end with it.
TEST_F(GameStateTest, TheIntroEndsOnTimeWhateverItsFlyInsHold) {
    evt::publish("startLevel");
    ASSERT_EQ(state(), Game::LEVEL_INTRO);
    // None of these times runs out within the intro: NaN stays NaN, infinity and 1e30 do not
    // change when 0.02 is subtracted, and the last is 5 s against 2.5 s.
    for (const float time : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             1.0e30f, 2.0f * g_level_intro_duration}) {
        Game::TransAnim anim;
        anim.duration = anim.time_left = time;
        g_game.m_trans_anims.push_back(anim);
    }
    int frames = 0;
    while (state() == Game::LEVEL_INTRO && frames < 1000) {
        step();
        ++frames;
    }
    EXPECT_EQ(state(), Game::PLAYING);
    EXPECT_GE(frames, 125) << "the intro lasts 2.5 s";
    EXPECT_LE(frames, 126);
    EXPECT_TRUE(g_game.m_trans_anims.empty());
}

TEST_F(GameStateTest, TargetHitCountsOnlyWhilePlaying) {
    // Two shots would beat a best of 4, so a hit wrongly accepted while idle or in the intro would
    // show as a best score of 2.
    g_game.m_best_score = 4;
    g_game.m_ragdolls_fired = 2;
    g_game.targetHit();
    EXPECT_EQ(state(), Game::IDLE);
    g_game.startLevel();
    g_game.targetHit();
    EXPECT_EQ(state(), Game::LEVEL_INTRO);
    EXPECT_EQ(g_game.m_best_score, 4);
}

// A best of 0 means no score yet. A first score therefore flashes without being a new best, while
// 3 against 5 does both, and an equal or higher count does neither.
struct BestCase {
    int best;
    int fired;
    int expectedBest;
    bool newBest;
    bool flash;
};

void PrintTo(const BestCase& c, std::ostream* os) {
    *os << "best " << c.best << ", fired " << c.fired;
}

class BestScoreTest : public GameStateTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScoreTest, CompletionKeepsTheLowerScore) {
    const BestCase& c = GetParam();
    // The start comes before the scores are written because the shot count goes back to 0 when a
    // simulation starts anew, as the reset path below shows.
    g_game.startSimulation();
    g_game.m_best_score = c.best;
    g_game.m_ragdolls_fired = c.fired;
    g_game.targetHit();
    EXPECT_EQ(state(), Game::LEVEL_COMPLETE);
    EXPECT_EQ(g_game.m_best_score, c.expectedBest);
    EXPECT_EQ(g_game.m_new_best, c.newBest);
    EXPECT_FLOAT_EQ(g_game.m_best_animation_timer, c.newBest ? 1.25f : 0.0f);
    EXPECT_EQ(g_game.m_best_flash_timer > 0.0f, c.flash);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestScoreTest,
                         ::testing::Values(BestCase{0, 3, 3, false, true}, BestCase{5, 3, 3, true, true},
                                           BestCase{5, 5, 5, false, false}, BestCase{2, 3, 2, false, false}));

TEST(HudNumberTest, ScoresAreCappedAndANoneBestShowsADash) {
    EXPECT_EQ(Game::hudNumberText(1000, false), "999");
    EXPECT_EQ(Game::hudNumberText(999, false), "999");
    EXPECT_EQ(Game::hudNumberText(0, false), "0");
    EXPECT_EQ(Game::hudNumberText(0, true), "-");
    EXPECT_EQ(Game::hudNumberText(12345, true), "999");
    EXPECT_EQ(Game::hudNumberText(7, true), "7");
}

TEST_F(GameStateTest, HudNumbersFollowTheScoresOnTheNextUpdate) {
    g_game.m_ragdolls_fired = 1000;
    g_game.m_best_score = 0;
    // The shown values keep the raw 1000; the cap at 999 belongs to the text alone.
    step();
    EXPECT_EQ(g_game.m_shown_ragdolls_fired, 1000);
    EXPECT_EQ(g_game.m_shown_best_score, 0);
}

TEST_F(GameStateTest, ResetPathStartsPlayingAtOnceAndIgnoresTwoFramesOfTouches) {
    g_game.m_ragdolls_fired = 4;
    evt::publish("stopSimulation");
    evt::publish("clearLevel");
    evt::publish("startSimulation");
    EXPECT_EQ(state(), Game::PLAYING);
    EXPECT_EQ(g_game.m_ragdolls_fired, 0);

    const Touch touch{200.0f, 100.0f, 1};
    // Each touch comes before its frame's step, so the first two are refused and the third, after
    // two updates, is taken.
    for (int frame = 0; frame < 2; ++frame) {
        evt::doPublish("onTouchDown", const_cast<Touch*>(&touch));
        EXPECT_FALSE(g_game.getCrosshairActive()) << "frame " << frame;
        step();
    }
    evt::doPublish("onTouchDown", const_cast<Touch*>(&touch));
    EXPECT_TRUE(g_game.getCrosshairActive());
    evt::doPublish("onTouchUp", const_cast<Touch*>(&touch));
    EXPECT_FALSE(g_game.getCrosshairActive());
    EXPECT_EQ(g_game.m_ragdolls_fired, 0) << "no active cannon, nothing fired";
}

TEST_F(GameStateTest, NoActiveCannonRecommendsAResetOnce) {
    g_game.startSimulation();
    step();
    EXPECT_TRUE(g_game.m_reset_recommended);
    EXPECT_EQ(g_game.m_reset_pulse_phase, 0.0);
    // The recommendation still holds here, and setting it again would put the phase back to 0.
    step();
    EXPECT_LT(g_game.m_reset_pulse_phase, 0.0) << "the pulse runs on instead of starting again";
    g_game.stopSimulation();
    EXPECT_FALSE(g_game.m_reset_recommended);
}

TEST_F(GameStateTest, AnUnknownTransitionEndsTheOutroAtOnce) {
    g_game.setLevelTransition(9);
    EventRecorder removed("levelRemoved");
    g_game.startSimulation();
    g_game.targetHit();
    // The first step leaves LEVEL_COMPLETE, the second ends the outro.
    step(2);
    EXPECT_EQ(state(), Game::IDLE);
    EXPECT_EQ(removed.count(), 1u);
}

TEST_F(GameStateTest, PhysicsStepsOnlyInThePlayingStates) {
    g_game.startLevel();
    const uint64_t before = g_simulation_steps_performed;
    // Five steps are 0.1 s, well inside the intro.
    step(5);
    EXPECT_EQ(g_simulation_steps_performed, before) << "no steps during the intro";
}

} // namespace
} // namespace zd2

namespace zd2 {
namespace {

// Where keeps_angle is false the resulting angle is left unchecked.
struct RetroCase {
    float force;
    float angle;
    float expected_force;
    bool keeps_angle;
};

TEST_F(GameStateTest, ARetroOutroFallsWithAtLeastForceOne) {
    const RetroCase cases[] = {
        {0.1f, 1.0f, 1.0f, false}, // too weak to have a direction worth keeping
        {0.5f, 1.0f, 1.0f, true},
        {2.0f, 1.0f, 2.0f, true},
    };
    for (const RetroCase& c : cases) {
        g_game.m_level_transition = Game::RETRO;
        g_game.setGravity(c.angle, c.force);
        g_game.startLevelEndTranstion();
        EXPECT_NEAR(g_game.getGravityForce(), c.expected_force, 1e-5f) << "force " << c.force;
        if (c.keeps_angle) {
            EXPECT_NEAR(g_game.getGravityAngle(), c.angle, 1e-5f) << "force " << c.force;
        }
        EXPECT_EQ(g_game.m_transition_timer, g_level_outro_duration);
    }
    // Gravity is shared through g_game, so the cases' last value must not stay behind.
    g_game.setGravity(static_cast<float>(-M_PI / 2), 1.0f);
}

} // namespace
} // namespace zd2
