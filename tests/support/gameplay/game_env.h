#pragma once
// The game in tests: a recorder of published events; a fixture that starts Lua the way the game does
// (hooks, handlers, search path on the resource directory, the game's Lua class, the support module)
// and leaves the game reset, idle and empty afterwards; and one that starts the whole game on the
// offscreen context.

#include "core/event.h"
#include "gameplay/game.h"
#include "support/gl_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test {

/// Records every publication of one event: its text payload, or "<null>".
class EventRecorder {
public:
    explicit EventRecorder(const std::string& name);

    const std::vector<std::string>& texts() const { return m_texts; }
    std::size_t count() const { return m_texts.size(); }

private:
    static void record(void* user, void* payload);
    std::vector<std::string> m_texts;
    evt::Subscription m_subscription;
};

/// The game's hooks and handlers installed, searching only the resource directory.
void installGame();
/// The game as new: play stopped, level cleared, scores and HUD state back at their start, and the
/// services and the world reset.
void resetGame();

/// Exports "gamePublish(name, text)" to the scripts of the levels loaded after it: `zd2::publishEvent`,
/// as the game's own code publishes while a level's chunk or update runs (a level's "publishEvent"
/// reaches only the events a level may publish). It goes with the Lua state.
void exportGamePublish();

/// Lua started as the game starts it, with the game's class and the global `game`.
class GameLuaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs Lua text and answers the global `result` as text ("" when not a string or number).
    static std::string runForResult(const std::string& text);
    /// The global of the current level sandbox as text ("nil" when unset, "" when not a string, number
    /// or boolean): what level chunks, their update texts and "runScript" texts set.
    static std::string levelGlobal(const char* name);
};

/// The whole game started on the offscreen context as "initialize" starts it (textures, sounds, Lua,
/// ODE), Lua alerts recorded (test::LuaSession::alerts); reset and shut down after each test.
class GameGLTest : public GLFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace test
