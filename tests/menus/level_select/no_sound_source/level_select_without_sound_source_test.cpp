// When OpenAL has no source to spare, the level select's gears turn in silence: the sound takes no
// dead source and scrolling, fading and leaving never touch one. A program of its own, because it uses
// up every source of the process.
#include "../level_select_fixture.h"

#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "support/sound_file_writer.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace level_select_test;

class LevelSelectWithoutSoundSource : public ui_test::UiFixture {};

TEST_F(LevelSelectWithoutSoundSource, GearsTurnSilentlyAndNothingBreaks) {
    test_sound::useHeadlessAudio();
    std::vector<sound::SoundSource*> held;
    while (held.size() < 1000) {
        held.push_back(sound::SoundMgr::getSoundSource());
        if (held.back()->getSourceName() == 0)
            break;
    }
    ASSERT_EQ(held.back()->getSourceName(), 0u) << "OpenAL never ran out of sources";
    sound::SoundMgr::releaseSoundSource(held.back()); // a dead source waits in the pool
    held.pop_back();

    Stage stage(sixRooms());
    auto screen = stage.show();
    runUntil(1.0);
    LevelSelectGearSound& gears = screen->gearSound();
    EXPECT_EQ(gears.source(), nullptr);
    EXPECT_EQ(gears.buffer(), nullptr);

    // Scrolling the list: the gears move, no sound, no fade waiting.
    const float top = stage.table()->contentOffset().y;
    const float gearBefore = screen->leftGears().front()->center().y;
    for (int i = 1; i <= 10; ++i) {
        stage.table()->setContentOffset({0, top + 20.f * float(i)});
        step(0.02);
    }
    EXPECT_FLOAT_EQ(screen->leftGears().front()->center().y, gearBefore - 200);
    EXPECT_FALSE(gears.isFadePending());
    runUntil(clock.now() + 1.0);

    // Leaving and coming back asks again, still silently.
    stage.navigation->popViewController(false);
    EXPECT_EQ(gears.source(), nullptr);
    stage.navigation->pushViewController(screen, false);
    EXPECT_EQ(gears.source(), nullptr);

    for (sound::SoundSource* source : held)
        sound::SoundMgr::releaseSoundSource(source);
}

} // namespace
