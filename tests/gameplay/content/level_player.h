#pragma once
// Plays a shipped level the way the game screen does, in fixed steps on the offscreen GL context: the
// game is initialised once per program, then each level is loaded from its path, its intro played and
// touches delivered between frames. Log messages and Lua alerts are collected while it runs.

#include "core/event.h"
#include "core/lua/state.h"
#include "core/random.h"
#include "gameplay/game.h"
#include "gameplay/played_game.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "gameplay/touch.h"
#include "platform/log.h"
#include "recorded_solutions.h"
#include "world/object_manager.h"
#include "support/core/lua_session.h"
#include "support/gl_fixture.h"

#include <GLES/gl.h>
#include <memory>
#include <string>
#include <vector>

namespace content_test {

/// Counts the publications of one event while it lives.
class EventCounter {
public:
    explicit EventCounter(const std::string& name)
        : m_subscription(name, evt::Callback::fromFunction(&EventCounter::onEvent, this)) {}
    int count() const { return m_count; }

private:
    static void onEvent(void* self, void*) { ++static_cast<EventCounter*>(self)->m_count; }
    int m_count = 0;
    evt::Subscription m_subscription;
};

class LevelPlayer : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        // The game starts once per program, as in the application: textures, sounds, Lua and ODE.
        static bool initialized = false;
        if (!initialized) {
            zd2::g_game.initializeEvent.publish();
            initialized = true;
        }
        lbl::pfnAlert = &test::LuaSession::recordAlert;
        test::LuaSession::alerts().clear();
        m_log = std::make_unique<platform::LogCapture>();
        m_complete = std::make_unique<EventCounter>("levelComplete");
        m_metadata = std::make_unique<EventCounter>("onLevelMetadata");
    }

    void TearDown() override {
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        m_complete.reset();
        m_metadata.reset();
        m_log.reset();
        test::GLFixture::TearDown();
    }

    /// Loads the level as the game screen does (stop, clear, load from path, no best score) and starts
    /// its intro. The random source is seeded first, so that a replay takes the same course every run.
    static void startLevel(const std::string& path) {
        rnd::seed(zd2::kHeadlessLevelSeed);
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        zd2::g_game.loadLevelFromPathEvent.publish(path.c_str());
        zd2::g_game.m_best_score = 0;
        zd2::g_game.startLevelEvent.publish();
    }

    /// Frames of the game at the fixed step: update, the world step and the drawing, which also
    /// empties the render queue that the update filled.
    static void frames(int count) {
        const double dt = zd2::g_ode_step_size;
        for (int i = 0; i < count; ++i) {
            zd2::g_game.update(&dt);
            zd2::g_game.performPhysics();
            zd2::g_game.render();
        }
    }

    /// Frames as above without the drawing, for the many replays of a search: the render queue that the
    /// update filled is emptied instead. The world takes the same course; only the pictures are skipped.
    static void quickFrames(int count) {
        const double dt = zd2::g_ode_step_size;
        for (int i = 0; i < count; ++i) {
            zd2::g_game.update(&dt);
            zd2::g_game.performPhysics();
            zd2::g_render_mgr.clear();
        }
    }

    /// Frames until the intro has ended and the game plays, at most `limit`; false when it never did.
    static bool playIntro(int limit = 400, bool draw = true) {
        for (int i = 0; i < limit && zd2::g_game.getState() != zd2::Game::PLAYING; ++i)
            draw ? frames(1) : quickFrames(1);
        return zd2::g_game.getState() == zd2::Game::PLAYING;
    }

    /// A press and release at a point of the 480 x 320 screen, origin bottom left.
    static void tap(float x, float y) {
        zd2::Touch touch{x, y, 1};
        evt::doPublish("onTouchDown", &touch);
        evt::doPublish("onTouchUp", &touch);
    }

    /// The first of the solution's recorded alternatives that wins, or null when none does.
    const std::vector<Tap>* firstWinningAlternative(const std::string& path, const Solution& solution) {
        for (const std::vector<Tap>& taps : solution.alternatives)
            if (wins(path, taps, solution.budget))
                return &taps;
        return nullptr;
    }

    /// Plays the level from its start with the taps and answers whether it was won with exactly that
    /// many shots, within `budget` frames of the last tap and not before it. The objects named in
    /// `removed` are taken out of the level once its intro has ended.
    bool wins(const std::string& path, const std::vector<Tap>& taps, int budget,
              const std::vector<std::string>& removed = {}) {
        EventCounter complete("levelComplete");
        startLevel(path);
        if (!playIntro(400, false))
            return false;
        for (const std::string& name : removed)
            removeObjectsNamed(name);
        int frame = 0;
        for (const Tap& shot : taps) {
            quickFrames(shot.frame - frame);
            frame = shot.frame;
            if (complete.count() != 0)
                return false;
            tap(shot.x, shot.y);
        }
        for (int i = 0; i < budget && complete.count() == 0; ++i)
            quickFrames(1);
        return complete.count() == 1 && zd2::g_game.m_ragdolls_fired == static_cast<int>(taps.size());
    }

    /// Releases every object of the level with the name; false when there is none.
    static bool removeObjectsNamed(const std::string& name) {
        std::vector<zd2::Object*> found;
        for (const std::vector<zd2::Object*>& list : zd2::g_object_mgr.m_objects)
            for (zd2::Object* object : list)
                if (object->getName() == name)
                    found.push_back(object);
        for (zd2::Object* object : found)
            if (zd2::g_object_mgr.isListed(object))
                zd2::g_object_mgr.releaseObject(object);
        return !found.empty();
    }

    /// Runs one more frame drawn on a clear screen and saves it as <test output>/<name>.png.
    void snapshot(const std::string& name) const {
        clear(0, 0, 0);
        frames(1);
        glFinish();
        savePNG(name);
    }

    /// The Lua alerts and the log messages so far that report a problem.
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (const std::string& alert : test::LuaSession::alerts())
            out.push_back("Lua: " + alert);
        for (const std::string& message : m_log->messages())
            if (message.find("rror") != std::string::npos || message.find("not found") != std::string::npos ||
                message.find("WARNING") != std::string::npos)
                out.push_back(message);
        return out;
    }

    std::unique_ptr<platform::LogCapture> m_log;
    std::unique_ptr<EventCounter> m_complete;
    std::unique_ptr<EventCounter> m_metadata;
};

} // namespace content_test
