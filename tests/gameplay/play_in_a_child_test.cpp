// A case forked from a level in play (test::endsInAChild) finds the process quiet: the game's OpenAL device
// mixes nothing while the child runs, and the child fires the cannon (its ragdoll's scream stops a source,
// which takes the device's lock) and plays on to the end. Afterwards the game's sound mixes again.

#include "game_play_fixture.h"
#include "gameplay/game.h"
#include "media/sound/openal.h"
#include "support/device_clock.h"

#include <gtest/gtest.h>

namespace zd2 {
namespace {

using play_test::GamePlayTest;

class PlayInAChildTest : public GamePlayTest {
protected:
    /// Fires up and back, away from the target: the level stays in play shot after shot.
    void fireAway() {
        runUntil([] { return false; }, 1.0); // past the interval between two shots
        const Vector2<float> away(40.0f, 300.0f);
        touch("onTouchDown", away);
        runUntil([] { return false; }, 0.1);
        touch("onTouchUp", away);
    }
};

TEST_F(PlayInAChildTest, ACaseForkedFromALevelInPlayFiresWhileTheGamesSoundStandsStill) {
    startLevel();
    runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
    fireAway(); // the scream sets the game's sound up
    runUntil([] { return false; }, 0.2);
    ASSERT_EQ(g_game.m_ragdolls_fired, 1);
    ASSERT_EQ(g_game.getState(), Game::PLAYING);
    ASSERT_NE(sound::g_alc_device, nullptr) << "the game has its sound device";
    ASSERT_TRUE(alcIsExtensionPresent(sound::g_alc_device, "ALC_SOFT_device_clock"));
    ASSERT_TRUE(test::deviceClockMoves(sound::g_alc_device, 30.0));

    for (int shot = 2; shot <= 4; ++shot) {
        SCOPED_TRACE(shot);
        // Kept quiet around the helper's own fork, so that the device can be watched while the child runs.
        const test::QuietForFork quiet;
        const ALCint64SOFT before = test::deviceClock(sound::g_alc_device);
        const test::ChildEnd end = test::endsInAChild(
            [this, shot]() -> std::string {
                fireAway();
                runUntil([] { return false; }, 1.0);
                if (g_game.m_ragdolls_fired != shot)
                    return "fired " + std::to_string(g_game.m_ragdolls_fired) + " in all";
                return g_game.getState() == Game::PLAYING ? "" : "play stopped";
            },
            60);
        EXPECT_EQ(end, test::ChildEnd::Passed);
        EXPECT_EQ(test::deviceClock(sound::g_alc_device), before)
            << "the game's device mixed while the child ran";
        // The next child fires from where this process stands: one shot more than here.
        fireAway();
        runUntil([] { return false; }, 0.2);
    }
    EXPECT_TRUE(test::deviceClockMoves(sound::g_alc_device, 30.0)) << "the game's sound mixes again";
}

} // namespace
} // namespace zd2
