#pragma once
// The sample level (test::kSampleLevel: an object of every kind a binding takes, each in a global of its
// sandbox) in play, its objects in the world: what the tests of every native function a level reaches
// call them on.

#include "game_play_fixture.h"
#include "support/gameplay/level_natives.h"

namespace zd2 {
namespace play_test {

class SampleLevelTest : public GamePlayTest {
protected:
    void SetUp() override {
        GamePlayTest::SetUp();
        m_level = m_dir.write("samples.lvl", test::kSampleLevel);
        startLevel();
        runUntil([] { return g_game.getState() == Game::PLAYING; }, 5.0);
        ASSERT_EQ(g_game.getState(), Game::PLAYING) << "the sample level plays: its objects are in the world";
        ASSERT_NE(g_object_mgr.getObjectWithName("region"), nullptr);
    }
};

} // namespace play_test
} // namespace zd2
