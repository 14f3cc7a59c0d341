#include "core/lua/limits.h"
#include "gameplay/level_budget.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "recording_game.h"
#include "shell/physics_thread.h"
#include "support/gameplay/game_env.h"
#include "support/processor_work.h"

#include <GLES/gl.h>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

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
    EXPECT_EQ(log.calls(),
              (Calls{"makeCurrent", "bind", "update 0.02", "physics", "render", "present", "presented"}));
    ASSERT_EQ(game.physicsThreads().size(), 1u);
    EXPECT_EQ(game.physicsThreads()[0], std::this_thread::get_id());
}

TEST_F(GameFrameTest, WithThreadTheStepRunsThereAndEndsBeforeTheFrameReturns) {
    useThread(true);
    for (int frame = 0; frame < 20; ++frame) {
        log.clear();
        ASSERT_TRUE(runGameFrame(surface, game, 0.02));
        Calls calls = log.calls();
        // The step overlaps render and present, so only its place after the update is fixed; the frame
        // ends once both are over.
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + 3), (Calls{"makeCurrent", "bind", "update 0.02"}));
        EXPECT_EQ(calls.back(), "presented");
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
        EXPECT_EQ(log.calls(),
                  (Calls{"makeCurrent", "bind", "update 0.02", "render", "present", "presented"}));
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

/// Takes `seconds` of processor time on a thread of its own, as a GL driver's threads draw while the
/// main thread waits for them.
void workOnAnotherThread(double seconds) {
    std::thread([seconds] { test::takeProcessorTime(seconds); }).join();
}

/// Where a frame's work is; BetweenFrames is after its presentation, before the next update (a redraw,
/// a menu over the paused level, the sound mixer).
enum class FramePart { WorldStep, Drawing, Presentation, BetweenFrames };

/// The live game, with work of its own in one part of one frame.
class WorkingGame : public FrameGame {
public:
    std::optional<FramePart> workIn;
    double seconds = 0.0;

    bool isReady() const override { return liveGame().isReady(); }
    void update(double step) override { liveGame().update(step); }
    bool hasWorldStep() const override { return liveGame().hasWorldStep(); }
    void performPhysics() override {
        work(FramePart::WorldStep);
        liveGame().performPhysics();
    }
    void prepareRender(bool removed) override { liveGame().prepareRender(removed); }
    void render() override {
        liveGame().render();
        work(FramePart::Drawing);
    }
    void framePresented() override {
        liveGame().framePresented();
        work(FramePart::BetweenFrames);
    }

    void work(FramePart part) {
        if (workIn == part)
            workOnAnotherThread(seconds);
    }
};

/// The offscreen context's own framebuffer; its presentation takes the game's work in it, or sleeps.
class WorkingSurface : public FrameSurface {
public:
    WorkingSurface(WorkingGame& game) : m_game(game) {}
    double sleepSeconds = 0.0;

    bool makeCurrent() override { return true; }
    bool bindFramebuffer() override { return true; }
    void present() override {
        glFlush();
        m_game.work(FramePart::Presentation);
        std::this_thread::sleep_for(std::chrono::duration<double>(sleepSeconds));
    }
    void clear() override { glClear(GL_COLOR_BUFFER_BIT); }

private:
    WorkingGame& m_game;
};

/// A level played by the frame driver, the world stepped on a physics thread, under a frame time limit
/// of half a second of processor time.
class LevelFrameTimeTest : public test::GameGLTest {
protected:
    void SetUp() override {
        test::GameGLTest::SetUp();
        lbl::g_scriptLimits.seconds = 0.5;
        m_thread = std::make_unique<PhysicsThread>(m_start, m_done, [this] { m_game.performPhysics(); });
        g_physics_thread = m_thread.get();
        g_physics_start = &m_start;
        g_physics_done = &m_done;
    }

    /// Loads the level afresh and starts it: its intro, or play at once.
    static void start(zd2::Game::State state) {
        const std::string level =
            platform::resourceDir() + "/rooms/Tutorial.bundle/Contents/Resources/levels/First Shot.lvl";
        zd2::g_game.loadLevelFromPathEvent.publish(level.c_str());
        ASSERT_FALSE(zd2::g_game.levelLoadFailed());
        if (state == zd2::Game::LEVEL_INTRO)
            zd2::g_game.startLevelEvent.publish();
        else
            zd2::g_game.startSimulationEvent.publish();
    }

    void TearDown() override {
        g_physics_thread = nullptr;
        g_physics_start = g_physics_done = nullptr;
        m_thread.reset();
        lbl::g_scriptLimits = lbl::DefaultScriptLimits();
        test::GameGLTest::TearDown();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(runGameFrame(m_surface, m_game, 0.02));
    }

    WorkingGame m_game;
    WorkingSurface m_surface{m_game};

private:
    ThreadLock m_start, m_done;
    std::unique_ptr<PhysicsThread> m_thread;
};

// A frame's time is the whole process's processor time from its update to the end of its
// presentation, whichever thread takes it, in the level's intro as in its play: two frames in a row past
// the limit anywhere in them end the level at the next frame with the frame time's message. A frame that waits
// without working takes nothing, as a stopped process or a busy machine does not, and the work between
// two frames is none of the level's.
TEST_F(LevelFrameTimeTest, WorkAnywhereInAFrameCountsAndWaitingDoesNot) {
    const struct {
        const char* name;
        zd2::Game::State state;
        std::optional<FramePart> workIn;
        double sleepSeconds;
        bool ends;
    } cases[] = {
        {"the world step", zd2::Game::PLAYING, FramePart::WorldStep, 0.0, true},
        {"the drawing", zd2::Game::PLAYING, FramePart::Drawing, 0.0, true},
        {"the presentation", zd2::Game::PLAYING, FramePart::Presentation, 0.0, true},
        {"the drawing of an intro frame", zd2::Game::LEVEL_INTRO, FramePart::Drawing, 0.0, true},
        {"the presentation of an intro frame", zd2::Game::LEVEL_INTRO, FramePart::Presentation, 0.0, true},
        {"a presentation that waits", zd2::Game::PLAYING, std::nullopt, 1.5, false},
        {"work between frames", zd2::Game::PLAYING, FramePart::BetweenFrames, 0.0, false},
        {"work between intro frames", zd2::Game::LEVEL_INTRO, FramePart::BetweenFrames, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.state);
        test::EventRecorder failed("levelFailed");
        platform::LogCapture log;
        frames(3);
        ASSERT_EQ(failed.count(), 0u) << "frames of the level on their own";
        ASSERT_EQ(zd2::g_game.getState(), c.state);
        m_game.workIn = c.workIn;
        m_game.seconds = 1.0;
        m_surface.sleepSeconds = c.sleepSeconds;
        frames(2);
        m_game.workIn.reset();
        m_surface.sleepSeconds = 0.0;
        EXPECT_EQ(failed.count(), 0u) << "the frames themselves play out";
        frames(1);
        EXPECT_EQ(failed.count(), c.ends ? 1u : 0u);
        EXPECT_EQ(log.contains(zd2::LevelBudget::message(zd2::LevelBudget::Overrun::FrameTime)), c.ends);
        EXPECT_EQ(zd2::g_game.getState(), c.ends ? zd2::Game::IDLE : c.state);
    }
}

} // namespace
} // namespace shell_test
