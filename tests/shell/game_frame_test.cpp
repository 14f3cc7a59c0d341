#include "recording_game.h"
#include "shell/physics_thread.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace shell_test {
namespace {

using Calls = std::vector<std::string>;

class RecordingSurface : public FrameSurface {
public:
    explicit RecordingSurface(CallLog& log) : m_log(log) {}
    bool current = true;
    bool bindable = true;
    bool makeCurrent() override {
        m_log.add("makeCurrent");
        return current;
    }
    bool bindFramebuffer() override {
        m_log.add("bind");
        return bindable;
    }
    void present() override { m_log.add("present"); }
    void clear() override { m_log.add("clear"); }

private:
    CallLog& m_log;
};

class GameFrameTest : public ::testing::Test {
protected:
    void TearDown() override { useThread(false); }

    /// Installs a physics thread that steps `game` as the game view does, or removes it.
    void useThread(bool on) {
        m_thread.reset();
        g_physics_thread = nullptr;
        g_physics_start = g_physics_done = nullptr;
        if (on) {
            m_thread = std::make_unique<PhysicsThread>(m_start, m_done, [this] { game.performPhysics(); });
            g_physics_thread = m_thread.get();
            g_physics_start = &m_start;
            g_physics_done = &m_done;
        }
    }

    CallLog log;
    RecordingGame game{log};
    RecordingSurface surface{log};

private:
    ThreadLock m_start, m_done;
    std::unique_ptr<PhysicsThread> m_thread;
};

TEST_F(GameFrameTest, WithoutThreadUpdatePhysicsAndRenderRunInOrder) {
    ASSERT_TRUE(runGameFrame(surface, game, 0.02));
    EXPECT_EQ(log.calls(), (Calls{"makeCurrent", "bind", "update 0.02", "physics", "render", "present"}));
    ASSERT_EQ(game.physicsThreads().size(), 1u);
    EXPECT_EQ(game.physicsThreads()[0], std::this_thread::get_id());
}

TEST_F(GameFrameTest, WithThreadTheStepRunsThereAndEndsBeforeTheFrameReturns) {
    useThread(true);
    for (int frame = 0; frame < 20; ++frame) {
        log.clear();
        ASSERT_TRUE(runGameFrame(surface, game, 0.02));
        Calls calls = log.calls();
        // The step overlaps render and present, so only its place after the update is fixed.
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), (Calls{"makeCurrent", "bind", "update 0.02"}));
        auto at = [&](const std::string& call) {
            return std::find(calls.begin(), calls.end(), call) - calls.begin();
        };
        EXPECT_LT(at("render"), at("present"));
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "physics"), 1)
            << "finished before the frame returned";
    }
    for (std::thread::id id : game.physicsThreads())
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(GameFrameTest, WithoutAWorldStepNoThreadIsWokenAndNothingSteps) {
    game.worldStep = false;
    for (bool thread : {false, true}) {
        useThread(thread);
        log.clear();
        ASSERT_TRUE(runGameFrame(surface, game, 0.02));
        EXPECT_EQ(log.calls(), (Calls{"makeCurrent", "bind", "update 0.02", "render", "present"}));
    }
    EXPECT_TRUE(game.physicsThreads().empty());
    // The next frame that has a step makes it as usual.
    game.worldStep = true;
    log.clear();
    ASSERT_TRUE(runGameFrame(surface, game, 0.02));
    const Calls calls = log.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "physics"), 1);
}

TEST_F(GameFrameTest, BeforeTheGameIsReadyAFrameOnlyClears) {
    game.ready = false;
    useThread(true);
    ASSERT_TRUE(runGameFrame(surface, game, 0.02));
    ASSERT_TRUE(redrawGameFrame(surface, game, true));
    EXPECT_EQ(log.calls(),
              (Calls{"makeCurrent", "bind", "clear", "present", "makeCurrent", "bind", "clear", "present"}));
}

TEST_F(GameFrameTest, RedrawAdvancesNothing) {
    useThread(true);
    ASSERT_TRUE(redrawGameFrame(surface, game, false));
    EXPECT_EQ(log.calls(), (Calls{"makeCurrent", "bind", "prepareRender false", "render"}));
    log.clear();
    ASSERT_TRUE(redrawGameFrame(surface, game, true));
    EXPECT_EQ(log.calls(), (Calls{"makeCurrent", "bind", "prepareRender false", "render", "present"}));
}

TEST_F(GameFrameTest, NoSurfaceNoGameCalls) {
    surface.bindable = false;
    EXPECT_FALSE(runGameFrame(surface, game, 0.02));
    EXPECT_FALSE(redrawGameFrame(surface, game, true));
    surface.bindable = true;
    surface.current = false;
    EXPECT_FALSE(runGameFrame(surface, game, 0.02));
    EXPECT_EQ(log.calls(), (Calls{"makeCurrent", "bind", "makeCurrent", "bind", "makeCurrent"}));
}

} // namespace
} // namespace shell_test
