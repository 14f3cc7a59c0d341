// A small level played from load to "levelRemoved" the way the frame driver plays it: fixed 0.02 s
// updates with the physics step run inline, seeded random numbers, touches published as events.

#include "core/random.h"
#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua/limits.h"
#include "gameplay/zd2lua.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "support/gameplay/game_env.h"
#include "game_play_fixture.h"
#include "gameplay/game_world.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "services/particle_manager.h"
#include "services/render_manager.h"
#include "support/temp_dir.h"
#include "world/body.h"
#include "world/collision.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zd2 {
namespace {

using test::EventRecorder;

using play_test::GamePlayTest;
using play_test::kSmallLevel;

TEST_F(GamePlayTest, ASmallLevelPlaysFromLoadToLevelRemoved) {
    EventRecorder complete("levelComplete");
    EventRecorder removed("levelRemoved");
    EventRecorder fired("ragdollFired");
    startLevel();
    ASSERT_EQ(g_game.m_level_name, "Small");
    ASSERT_EQ(g_game.getState(), Game::LEVEL_INTRO);

    const int intro = runUntil([] { return g_game.getState() != Game::LEVEL_INTRO; }, 5.0);
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_NEAR(intro * g_ode_step_size, 2.5, 0.021);
    ASSERT_NE(game_world::activeCannon(), nullptr);

    fireAtTarget();
    EXPECT_EQ(fired.count(), 1u);
    runUntil([&] { return complete.count() > 0; }, 10.0);
    ASSERT_EQ(complete.count(), 1u) << "the ragdoll reached the target";
    EXPECT_EQ(g_game.m_ragdolls_fired, 1);
    EXPECT_EQ(g_game.m_best_score, 1);
    EXPECT_EQ(g_game.getState(), Game::LEVEL_OUTRO);

    const int outro = runUntil([&] { return removed.count() > 0; }, 15.0);
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_GE(outro * g_ode_step_size, 2.5 - 0.021) << "a RETRO outro lasts at least its 2.5 s";
    EXPECT_EQ(g_game.getState(), Game::IDLE);
    EXPECT_EQ(game_world::bodyCount(), 0u);
    EXPECT_FALSE(game_world::physicsWorldExists());
}

TEST_F(GamePlayTest, TwoReleasesWithinTheFireIntervalCountOneShot) {
    EventRecorder fired("ragdollFired");
    startLevel();
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    runUntil([] { return false; }, 0.1);
    const Vector2<float> target = Body::getPosition(g_object_mgr.getObjectWithName("target"));
    for (int i = 0; i < 2; ++i) {
        touch("onTouchDown", target);
        touch("onTouchUp", target);
        runUntil([] { return false; }, 0.04);
    }
    EXPECT_EQ(fired.count(), 1u);
    EXPECT_EQ(g_game.m_ragdolls_fired, 1);
}

TEST_F(GamePlayTest, ACancelledAimFiresNothingAndTheNextShotFires) {
    EventRecorder fired("ragdollFired");
    startLevel();
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    runUntil([] { return false; }, 0.1);
    const Vector2<float> target = Body::getPosition(g_object_mgr.getObjectWithName("target"));
    // Another finger took the touch (a tap on a button), or the game view left the window.
    touch("onTouchDown", target);
    touch("onTouchCancel", target);
    EXPECT_EQ(fired.count(), 0u);
    EXPECT_FALSE(g_game.getCrosshairActive());
    EXPECT_NEAR(g_game.getCrosshairPosition().x, target.x, 1.0f) << "the last aim stays drawn";
    runUntil([] { return false; }, 0.1);
    touch("onTouchDown", target);
    touch("onTouchUp", target);
    EXPECT_EQ(fired.count(), 1u);
}

TEST_F(GamePlayTest, EveryGeomFliesInAndArrivesWithinTheIntro) {
    startLevel();
    const std::vector<Game::TransAnim> anims = g_game.m_trans_anims;
    ASSERT_EQ(anims.size(), game_world::geoms().size());
    for (const Game::TransAnim& anim : anims) {
        EXPECT_EQ(game_world::geomPosition(anim.geom), anim.from) << "each geom starts outside";
        EXPECT_LE(anim.duration, g_level_intro_duration);
        EXPECT_FALSE(std::isnan(anim.from.x) || std::isnan(anim.from.y));
    }
    const int frames = runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    EXPECT_NEAR(frames * g_ode_step_size, g_level_intro_duration, 0.021) << "the intro lasts 2.5 s";
    EXPECT_TRUE(g_game.m_trans_anims.empty());
}

TEST_F(GamePlayTest, PlaysTheSameWayEveryTime) {
    auto play = [this] {
        EventRecorder complete("levelComplete");
        rnd::seed(7);
        startLevel();
        runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
        fireAtTarget();
        const int frames = runUntil([&] { return complete.count() > 0; }, 10.0);
        const Vector2<float> camera = getCameraPosition();
        runUntil([] { return g_game.getState() == Game::IDLE; }, 15.0);
        return std::tuple(frames, camera.x, camera.y, g_simulation_steps_performed);
    };
    const auto first = play();
    const auto second = play();
    EXPECT_EQ(first, second);
    EXPECT_LT(std::get<0>(first), 500) << "the target was hit";
}

TEST_F(GamePlayTest, AnOutroThatCannotEndByItsRuleEndsAfterTenSeconds) {
    EventRecorder removed("levelRemoved");
    startLevel();
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    game_world::setKillRadius(1.0e30f); // nothing is ever far enough away to be released
    g_game.m_best_score = 3;
    fireAtTarget();
    runUntil([] { return g_game.getState() == Game::LEVEL_OUTRO; }, 10.0);
    ASSERT_EQ(g_game.getState(), Game::LEVEL_OUTRO);
    EXPECT_TRUE(g_game.m_new_best);
    EXPECT_EQ(g_game.m_best_score, 1);

    const int outro = runUntil([&] { return removed.count() > 0; }, 20.0);
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_NEAR(outro * g_ode_step_size, g_level_outro_timeout, 0.05);
    EXPECT_EQ(g_game.getState(), Game::IDLE);
    EXPECT_EQ(game_world::objectCount(), 0u) << "what was left is released";
}

TEST_F(GamePlayTest, TheResetPathSkipsTheIntroAndPutsTheCameraAtTheCannon) {
    startLevel();
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    fireAtTarget();
    evt::publish("stopSimulation");
    evt::publish("clearLevel");
    evt::doPublish("loadLevelFromPath", m_level.data());
    evt::publish("startSimulation");
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_EQ(g_game.m_ragdolls_fired, 0);
    Object* cannon = game_world::activeCannon();
    ASSERT_NE(cannon, nullptr);
    EXPECT_EQ(getCameraPosition().x, game_world::cannonCameraPosition(cannon).x);
    EXPECT_EQ(getCameraPosition().y, game_world::cannonCameraPosition(cannon).y);
}

// The game's own code publishing a teardown event while a body's update runs (levels may not publish
// them themselves: hostile_level_test.cpp).
TEST_F(GamePlayTest, TeardownFromABodyUpdateWaitsForTheEndOfThePass) {
    test::exportGamePublish();
    // What the update sees goes out on an event: the level's globals go with it.
    test::EventRecorder seen("seenName");
    const std::string level = std::string(kSmallLevel) +
                              "local b = s.crate('stopper', 200, 200, 20, 20)\n"
                              "b:setProperties({ update = \"function(body, info, dt) "
                              "gamePublish('clearLevel', ''); gamePublish('seenName', game:getLevelName()) end\" })\n";
    const std::string path = m_dir.write("stopper.lvl", level);
    evt::doPublish("loadLevelFromPath", const_cast<char*>(path.c_str()));
    evt::publish("startSimulation");
    runUntil([] { return false; }, 0.02);
    ASSERT_FALSE(seen.texts().empty());
    EXPECT_EQ(seen.texts().front(), "Small") << "the level was whole while bodies updated";
    EXPECT_EQ(g_game.m_level_name, "Untitled") << "and cleared after the pass";
    EXPECT_EQ(game_world::objectCount(), 0u);
}

/// A level that goes past one of its limits while it plays, with the limit lowered so that a small level
/// reaches it, and the message its ending gives.
struct PastItsLimits {
    const char* name;
    const char* level; ///< added to the small level
    std::function<void()> lowerTheLimit;
    std::function<std::string()> message; ///< once the limit is lowered
};

void PrintTo(const PastItsLimits& c, std::ostream* os) {
    *os << c.name;
}

class GameLevelPastItsLimitsTest : public GamePlayTest, public ::testing::WithParamInterface<PastItsLimits> {
protected:
    void TearDown() override {
        g_collision_budget = defaultCollisionBudget();
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        g_render_mgr.setScreensBound(RenderManager::kDefaultScreensBound);
        GamePlayTest::TearDown();
    }
};

// The level ends with its own limit's message in the debug log, the one place that tells a level's maker
// why it ended.
TEST_P(GameLevelPastItsLimitsTest, TheLevelEndsWithItsOwnLimitsMessage) {
    const PastItsLimits& c = GetParam();
    const std::string path = m_dir.write("limits.lvl", std::string(kSmallLevel) + c.level);
    evt::doPublish("loadLevelFromPath", const_cast<char*>(path.c_str()));
    ASSERT_FALSE(g_game.levelLoadFailed());
    c.lowerTheLimit();
    EventRecorder failed("levelFailed");
    platform::LogCapture log;
    evt::publish("startSimulation");
    runUntil([&] { return failed.count() > 0; }, 0.2);
    ASSERT_EQ(failed.count(), 1u);
    EXPECT_TRUE(log.contains("Error: " + c.message() + ": the level ends"))
        << ::testing::PrintToString(log.messages());
    EXPECT_EQ(log.count(": the level ends"), 1);
    EXPECT_TRUE(g_game.levelLoadFailed());
}

INSTANTIATE_TEST_SUITE_P(
    Limits, GameLevelPastItsLimitsTest,
    ::testing::Values(
        PastItsLimits{"ContactsOfAHeap", "for i = 1, 12 do s.crate('crate' .. i, 200, 200, 20, 20) end\n",
                      [] { g_collision_budget.contacts = 8; },
                      [] { return std::string(collisionBudgetMessage()); }},
        PastItsLimits{"InstructionsOfAnUpdate",
                      "s.crate('spinner', 200, 200, 20, 20):setProperty('update', "
                      "'function() for i = 1, 1e9 do end end')\n",
                      [] { lbl::g_scriptLimits.instructions = 100'000; },
                      [] { return std::string(lbl::FaultMessage(lbl::ScriptFault::Instructions)); }},
        // Geoms of a point for collisions drawn far larger than the screen: each a whole screen.
        PastItsLimits{"ScreensOfADrawing",
                      "for i = 1, 6 do s.wall('veil' .. i, 240, 160, 1, 1, nil, 0, "
                      "{ geom = { size_visible = { x = 6000, y = 6000 } } }) end\n",
                      [] { g_render_mgr.setScreensBound(4); },
                      [] { return std::string(g_render_mgr.screensBoundMessage()); }}),
    [](const ::testing::TestParamInfo<PastItsLimits>& info) { return std::string(info.param.name); });

class GameWellOutroTest : public GamePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(GameWellOutroTest, TheTransitionWellGrowsUntilTheLevelHasGone) {
    EventRecorder removed("levelRemoved");
    startLevel();
    g_game.setLevelTransition(GetParam());
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    fireAtTarget();
    runUntil([] { return g_game.getState() == Game::LEVEL_OUTRO; }, 10.0);
    ASSERT_EQ(g_game.getState(), Game::LEVEL_OUTRO);
    Object* well = g_game.m_transition_well;
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(Body::getType(well), Body::GRAVITY_WELL);

    // The well's own rule (every body gone) ends the outro, well before the cap that ends any outro.
    runUntil([&] { return removed.count() > 0; }, g_level_outro_timeout - 1.0);
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_LT(g_game.m_outro_elapsed, g_level_outro_timeout - 1.0) << "ended by the cap, not by its rule";
    EXPECT_EQ(g_game.getState(), Game::IDLE);
    EXPECT_EQ(g_game.m_transition_well, nullptr);
    EXPECT_EQ(game_world::bodyCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transitions, GameWellOutroTest, ::testing::Values(Game::IMPLOSION, Game::EXPLOSION));

class GameOutroSmokeTest : public GamePlayTest, public ::testing::WithParamInterface<int> {};

// While everything tumbles off, the cannon's smoke must not float on where the cannon stood: it keeps its
// place at the cannon (rising as smoke does) until the cannon has gone, and then it is gone too.
TEST_P(GameOutroSmokeTest, TheSmokeGoesWithItsCannonUntilTheCannonHasGone) {
    startLevel();
    g_game.setLevelTransition(GetParam());
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    fireAtTarget();
    runUntil([] { return g_game.getState() == Game::LEVEL_OUTRO; }, 10.0);
    ASSERT_EQ(g_game.getState(), Game::LEVEL_OUTRO);
    Object* cannon = game_world::activeCannon();
    ASSERT_NE(cannon, nullptr);

    // One puff just risen from the cannon, lasting the whole outro, whatever the random spawns did.
    ParticleManager::reset();
    Particle& puff = ParticleManager::m_cannon_puffs[0];
    puff.life = 2.0f * g_level_outro_timeout;
    puff.velocity = Vector2<float>(0.0f, 20.0f);
    Vector2<float> offset(3.0f, 12.0f);
    const Vector2<float> start = game_world::cannonPosition(cannon);
    puff.position = start + offset;

    float travelled = 0.0f;
    int frames = 0;
    runUntil(
        [&] {
            if (game_world::activeCannon() != cannon || g_game.getState() != Game::LEVEL_OUTRO) {
                return true;
            }
            if (frames++ > 0) {
                offset += puff.velocity * static_cast<float>(g_ode_step_size);
            }
            const Vector2<float> at = game_world::cannonPosition(cannon);
            travelled = std::max(travelled, std::hypot(at.x - start.x, at.y - start.y));
            EXPECT_NEAR(puff.position.x - at.x, offset.x, 0.05f) << "frame " << frames;
            EXPECT_NEAR(puff.position.y - at.y, offset.y, 0.05f) << "frame " << frames;
            return false;
        },
        g_level_outro_timeout);
    EXPECT_GT(travelled, 100.0f) << "the cannon went off with the level";
    // Under RETRO and IMPLOSION the cannon goes while the rest of the level still tumbles; the explosion
    // blows it out last, with the outro's end.
    EXPECT_NE(game_world::activeCannon(), cannon);
    EXPECT_LE(puff.life, 0.0f) << "its smoke went with it";
    EXPECT_LE(puff.color.w, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Transitions, GameOutroSmokeTest,
                         ::testing::Values(Game::RETRO, Game::IMPLOSION, Game::EXPLOSION));

TEST_F(GamePlayTest, ClearLevelDuringTheOutroDropsTheGamesPointersIntoTheLevel) {
    startLevel();
    g_game.setLevelTransition(Game::IMPLOSION);
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    fireAtTarget();
    runUntil([] { return g_game.getState() == Game::LEVEL_OUTRO; }, 10.0);
    ASSERT_NE(g_game.m_transition_well, nullptr);
    evt::publish("clearLevel");
    EXPECT_EQ(g_game.m_transition_well, nullptr);
    EXPECT_TRUE(g_game.m_trans_anims.empty());
    EXPECT_EQ(g_game.m_pending_cannon, nullptr);
    runUntil([] { return g_game.getState() == Game::IDLE; }, g_level_outro_timeout + 0.1);
    EXPECT_EQ(g_game.getState(), Game::IDLE) << "the outro of an emptied level still ends";
}

/// A level whose objects hold numbers past the finite ones (what a level line such as `0/0` makes).
struct UnboundedNumbers {
    const char* name;
    const char* level; ///< added to the small level
    /// Whether every outro still ends by its own rule; otherwise some bodies are never far enough off to go
    /// (a kill radius or camera at NaN, a view past the floats) and the outro's cap may end it.
    bool outroByItsRule;
};

void PrintTo(const UnboundedNumbers& c, std::ostream* os) {
    *os << c.name;
}

const UnboundedNumbers kUnboundedNumbers[] = {
    {"AGeomAtNaN", "s.wall('odd', 0/0, 0/0, 40, 40)\n", true},
    {"AGeomAtInfinity", "s.wall('odd', 1/0, 0, 40, 40)\n", true},
    {"AGeomFarOut", "s.wall('odd', 1e38, 1e38, 40, 40)\n", true},
    {"AGeomOfNaNSizeAndRotation", "s.wall('odd', 240, 160, 0/0, 0/0, nil, 0/0)\n", true},
    {"ACrateAtNaN", "s.crate('odd', 0/0, 0/0, 40, 40)\n", true},
    {"AWellAtNaN", "s.well('odd', 0/0, 0/0, 40, 1)\n", true},
    {"FortyEightGeomsOfExtremeNumbers",
     "local v = { 0/0, 1/0, -1/0, 1e38, -1e38, 0 }\n"
     "for i = 1, 48 do s.wall('odd' .. i, v[i % 6 + 1], v[(i * 5) % 6 + 1], v[(i * 3) % 6 + 1], "
     "v[(i * 2) % 6 + 1], nil, v[(i * 7) % 6 + 1]) end\n",
     true},
    {"ACameraAtNaN",
     "object_mgr:getObjectWithName('cannon'):setProperties({ camera_position = { x = 0/0, y = 0/0 } })\n",
     false},
    {"AZoomOfNaN", "object_mgr:getObjectWithName('cannon'):setProperties({ camera_zoom = 0/0 })\n", true},
    {"AZoomOfZero", "object_mgr:getObjectWithName('cannon'):setProperties({ camera_zoom = 0 })\n", true},
    {"AZoomPastTheFloats", "object_mgr:getObjectWithName('cannon'):setProperties({ camera_zoom = 1e38 })\n",
     false},
    {"AKillRadiusOfNaN", "object_mgr:setKillRadius(0/0)\n", false},
};

class GameUnboundedNumbersTest : public GamePlayTest {
protected:
    void startUnboundedLevel(const UnboundedNumbers& c) {
        m_level = m_dir.write("unbounded.lvl", std::string(kSmallLevel) + c.level);
        startLevel();
        ASSERT_FALSE(g_game.levelLoadFailed());
        ASSERT_EQ(g_game.getState(), Game::LEVEL_INTRO);
    }
};

class GameUnboundedIntroTest : public GameUnboundedNumbersTest,
                               public ::testing::WithParamInterface<UnboundedNumbers> {};

// The menu button does nothing during the intro: an intro that never ended would hold the player in the
// level for good. A geom with no finite way in waits in place; every other geom flies in as ever.
TEST_P(GameUnboundedIntroTest, TheIntroEndsOnTimeWithEveryGeomInPlace) {
    startUnboundedLevel(GetParam());
    const std::vector<Game::TransAnim> anims = g_game.m_trans_anims;
    ASSERT_EQ(anims.size(), game_world::geoms().size());
    const int frames =
        runUntil([] { return g_game.getState() != Game::LEVEL_INTRO; }, 2.0 * g_level_intro_duration);
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_NEAR(frames * g_ode_step_size, g_level_intro_duration, 0.021) << "the intro lasts 2.5 s";
    EXPECT_TRUE(g_game.m_trans_anims.empty());
    for (const Game::TransAnim& anim : anims) {
        const Vector2<float> at = game_world::geomPosition(anim.geom);
        if (std::isfinite(anim.to.x) && std::isfinite(anim.to.y)) {
            EXPECT_EQ(at, anim.to) << "a geom of the level ends the intro where the level put it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GameUnboundedIntroTest, ::testing::ValuesIn(kUnboundedNumbers),
                         [](const ::testing::TestParamInfo<UnboundedNumbers>& info) {
                             return std::string(info.param.name);
                         });

class GameUnboundedOutroTest : public GameUnboundedNumbersTest,
                               public ::testing::WithParamInterface<std::tuple<UnboundedNumbers, int>> {};

TEST_P(GameUnboundedOutroTest, TheOutroEnds) {
    const auto& [c, transition] = GetParam();
    EventRecorder removed("levelRemoved");
    startUnboundedLevel(c);
    g_game.setLevelTransition(transition);
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 2.0 * g_level_intro_duration);
    ASSERT_EQ(g_game.getState(), Game::PLAYING);
    // Won, however the ragdoll got there (a camera at NaN leaves no way to aim).
    g_game.m_ragdolls_fired = 1;
    evt::publish("targetHit");
    runUntil([] { return g_game.getState() == Game::LEVEL_OUTRO; }, 0.1);
    ASSERT_EQ(g_game.getState(), Game::LEVEL_OUTRO);

    runUntil([&] { return removed.count() > 0; }, g_level_outro_timeout + 1.0);
    EXPECT_EQ(removed.count(), 1u);
    EXPECT_LE(g_game.m_outro_elapsed, g_level_outro_timeout + 0.021);
    if (c.outroByItsRule) {
        EXPECT_LT(g_game.m_outro_elapsed, g_level_outro_timeout - 1.0) << "ended by the cap, not by its rule";
    }
    EXPECT_EQ(g_game.getState(), Game::IDLE);
    EXPECT_EQ(game_world::bodyCount(), 0u);
}

std::string unboundedOutroName(const ::testing::TestParamInfo<std::tuple<UnboundedNumbers, int>>& info) {
    static const char* const transitions[] = {"Retro", "Implosion", "Explosion"};
    return std::string(std::get<0>(info.param).name) + transitions[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Levels, GameUnboundedOutroTest,
                         ::testing::Combine(::testing::ValuesIn(kUnboundedNumbers),
                                            ::testing::Values(Game::RETRO, Game::IMPLOSION, Game::EXPLOSION)),
                         unboundedOutroName);

} // namespace
} // namespace zd2
