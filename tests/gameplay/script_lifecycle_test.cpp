// The game's own life-cycle events published while a level's script runs: "initialize" (which would
// restart the game under the running chunk), a level that loads itself (loads that would nest without
// end) and "shutdown" from a body's update function. The game stays whole in each case. A level's own
// "publishEvent" refuses these events (hostile_level_test.cpp); the scripts here publish them through
// "gamePublish", as the game's code would.

#include "core/event.h"
#include "core/lua/lbl.h"
#include "support/gameplay/game_env.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/script_pass.h"
#include "services/globals.h"
#include "services/ode_init.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace zd2 {
namespace {

using test::EventRecorder;

// Three objects, which is where the body count of 3 in the tests comes from. Scripts appended to
// this text share its chunk, so they can use the local `s` too.
const char* const kLevel = "local s = support\n"
                           "s.ground('ground')\n"
                           "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                           "s.target('target', 300, 120, 96)\n";

class ScriptLifecycleTest : public ::test::GLFixture {
protected:
    void SetUp() override {
        ::test::GLFixture::SetUp();
        initODEForCurrentThread();
        evt::publish("initialize");
        // A fatal failure here ends SetUp and keeps the test body from running; TearDown still
        // runs.
        ASSERT_NE(lbl::L, nullptr);
        ::test::exportGamePublish();
    }
    // After the shutdown test the game is already down when these events go out, so they also run
    // with Lua closed and no objects left.
    void TearDown() override {
        evt::publish("stopSimulation");
        evt::publish("clearLevel");
        evt::publish("shutdown");
        (void)takeGLError();
        ::test::GLFixture::TearDown();
    }

    // The tests read the outcome as soon as this returns, so they count on the load running inside
    // the publish and not at the next frame.
    void load(const std::string& path) { evt::doPublish("loadLevelFromPath", const_cast<char*>(path.c_str())); }

    // Each frame hands the game exactly one ODE step of time, then runs the physics. The loop
    // doesn't stop when the game shuts down, which the last test relies on.
    void frames(int count) {
        const double dt = g_ode_step_size;
        for (int i = 0; i < count; ++i) {
            g_game.update(&dt);
            g_game.performPhysics();
        }
    }

    /// A number the level's scripts set in their sandbox.
    static double global(const char* name) {
        // -1 stands for a closed Lua state, while a global that was never set reads as 0, so
        // neither can pass for the 2 or 3 the tests expect.
        if (lbl::L == nullptr)
            return -1;
        lbl::PushSandbox(lbl::L);
        lua_getfield(lbl::L, -1, name);
        const double value = lua_tonumber(lbl::L, -1);
        // Takes off both the value and the sandbox table under it, leaving the stack as it was.
        lua_pop(lbl::L, 2);
        return value;
    }

    ::test::TempDir m_dir;
};

TEST_F(ScriptLifecycleTest, InitializeDuringALevelScriptLeavesTheRunningGameAlone) {
    const unsigned serial = lbl::g_stateSerial;
    // `after` becomes 2 only if the chunk goes on past the publish and still finds its own
    // `before`.
    const std::string path = m_dir.write("init.lvl", std::string("before = 1\n") + kLevel +
                                                         "gamePublish('initialize', '')\n"
                                                         "after = before + 1\n");
    load(path);
    EXPECT_EQ(lbl::g_stateSerial, serial) << "the Lua state was not restarted under the chunk";
    EXPECT_EQ(global("after"), 2);
    EXPECT_EQ(game_world::bodyCount(), 3u);
    evt::publish("startSimulation");
    frames(20);
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
    EXPECT_EQ(game_world::bodyCount(), 3u);

    // The same from an update function, in the middle of a frame.
    lbl::RunString("object_mgr:getObjectWithName('target'):setProperties({ update = "
                   "\"function() gamePublish('initialize', ''); updated = (updated or 0) + 1 end\" })");
    // One update per frame gives 3. The count is raised after the publish, so an error or a
    // restart there would keep it from getting that far.
    frames(3);
    EXPECT_EQ(global("updated"), 3);
    EXPECT_EQ(lbl::g_stateSerial, serial);
}

TEST_F(ScriptLifecycleTest, ALevelThatLoadsItselfReloadsOncePerFrameWithoutNesting) {
    for (const char* event : {"loadLevelFromPath", "loadLevel"}) {
        SCOPED_TRACE(event);
        EventRecorder loads("scriptLifecycleLoad");
        const std::string path = m_dir.file("again.lvl");
        m_dir.write("again.lvl", std::string(kLevel) + "gamePublish('scriptLifecycleLoad', 'again')\n" +
                                     "gamePublish('" + event + "', '" + path + "')\n");
        load(path);
        // The first chunk's request runs once that chunk is done, giving 2 loads; the second
        // chunk's request is held back as the pending one.
        EXPECT_EQ(loads.count(), 2u) << "the load asked for by the first chunk ran after it, once";
        EXPECT_EQ(ScriptPass::pendingCount(), 1u) << "the next one waits for the next frame";
        frames(10);
        // One load for each of the ten frames on top of the first two: 2 + 10 = 12.
        EXPECT_EQ(loads.count(), 12u);
        EXPECT_EQ(game_world::bodyCount(), 3u) << "each load replaced the last";
        EXPECT_EQ(ScriptPass::pendingCount(), 1u);
        // The waiting request names only the path, so the next frame loads this new text. It asks
        // for no further load, which ends the chain before the second event has its turn.
        m_dir.write("again.lvl", "gamePublish('scriptLifecycleLoad', 'last')\n");
        frames(1);
        EXPECT_EQ(loads.texts().back(), "last");
        EXPECT_EQ(ScriptPass::pendingCount(), 0u);
    }
}

TEST_F(ScriptLifecycleTest, ShutdownFromAnUpdateFunctionShutsTheGameDownOnceAfterThePass) {
    EventRecorder shutdowns("shutdown");
    const std::string path = m_dir.write(
        "quit.lvl", std::string(kLevel) + "local b = s.crate('quitter', 200, 200, 20, 20)\n"
                                          "b:setProperties({ update = \"function() gamePublish('shutdown', ''); "
                                          "quits = (quits or 0) + 1 end\" })\n");
    load(path);
    evt::publish("startSimulation");
    frames(1);
    EXPECT_EQ(shutdowns.count(), 1u);
    EXPECT_EQ(lbl::L, nullptr) << "Lua closed after the pass, not under it";
    EXPECT_EQ(game_world::objectCount(), 0u);
    // With Lua closed and the objects gone, frames must still run through, and the request already
    // carried out must not come up again.
    frames(20);
    EXPECT_EQ(shutdowns.count(), 1u);
}

} // namespace
} // namespace zd2
