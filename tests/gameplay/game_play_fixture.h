#pragma once
// A small level played the way the frame driver plays it: fixed 0.02 s updates with the physics step
// run inline, seeded random numbers, touches published as events.
//
// Cases that may never end or may crash (a frame that loops, a Lua native given arguments no level
// gives it) run in a child process forked from this one as it stands, the level loaded and played here
// once: call test::endsInAChild(body, seconds) once a case (support/ends_in_a_child.h, included here),
// never ::fork. It forks while the process is quiet (support/quiet_for_fork.h), so the child finds no
// lock held by a thread it does not have, whatever ran before in this program: OpenAL's mixer (a
// cannon's shot stops a scream's source), SDL's audio thread, the file writer or Mesa. In the child the
// game plays on with no GL context current (drawing does nothing, as in these tests run alone) and its
// sounds stand still: sources and players take every call but never advance or end. The child ends with
// _exit inside the helper; the body answers "" when all went well, else what went wrong.

#include "core/event.h"
#include "core/random.h"
#include "gameplay/game.h"
#include "gameplay/touch.h"
#include "services/camera.h"
#include "services/globals.h"
#include "support/ends_in_a_child.h"
#include "support/gameplay/game_env.h"
#include "support/temp_dir.h"
#include "world/body.h"
#include "world/object_manager.h"

#include <string>

namespace zd2 {
namespace play_test {

inline const char* const kSmallLevel = "-- title=Small\n"
                                       "local s = support\n"
                                       "game:setLevelName('Small')\n"
                                       "s.ground('ground')\n"
                                       "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                                       "s.target('target', 300, 120, 96)\n";

class GamePlayTest : public test::GameLuaTest {
protected:
    void SetUp() override {
        test::GameLuaTest::SetUp();
        rnd::seed(1);
        m_level = m_dir.write("small.lvl", kSmallLevel);
    }

    /// Runs frames until the condition holds or the seconds run out; answers the frames run.
    template <class Condition> int runUntil(Condition done, double seconds) {
        const double dt = g_ode_step_size;
        int frames = 0;
        while (!done() && frames * dt < seconds) {
            g_game.update(&dt);
            g_game.performPhysics();
            ++frames;
        }
        return frames;
    }

    void touch(const char* event, Vector2<float> game) {
        const Vector2<float> screen = calcScreenCoord(game);
        Touch t{screen.x, screen.y, 1};
        evt::doPublish(event, &t);
    }

    /// What the game screen publishes to start a level.
    void startLevel() {
        evt::publish("stopSimulation");
        evt::doPublish("loadLevelFromPath", m_level.data());
        evt::publish("startLevel");
    }

    /// Fires once at the target (after the two frames in which play ignores touches).
    void fireAtTarget() {
        runUntil([] { return false; }, 0.1);
        const Vector2<float> target = Body::getPosition(g_object_mgr.getObjectWithName("target"));
        touch("onTouchDown", target);
        runUntil([] { return false; }, 0.1);
        touch("onTouchUp", target);
    }

    ::test::TempDir m_dir;
    std::string m_level;
};

} // namespace play_test
} // namespace zd2
