// The gears' sound on a hand-stepped clock: its pitch follows the scroll speed, it keeps playing at 0.8
// while the list moves and fades out in four steps once it stands still.
#include "core/file_mgr.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "menus/level_select/level_select_gear_sound.h"
#include "platform/paths.h"
#include "support/ui_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(LevelSelectGearSoundPitch, FollowsTheScrollSpeedBetweenItsLimits) {
    struct Case {
        double from, to, height, pitch;
    };
    const std::vector<Case> cases{
        {0, 0, 320, 0.65},            // standing still
        {100, 110, 320, 0.65 + 10.0 / (320.0 / 6) / 2},
        {500, 450, 320, 0.65 + 50.0 / (320.0 / 6) / 2}, // either direction
        {0, 106, 320, 0.65 + 106.0 / (320.0 / 6) / 2},
        {0, 107, 320, 1.65},          // a third of the table or more: the top
        {0, 5000, 320, 1.65},
        {0, 30, 160, 0.65 + 30.0 / (160.0 / 6) / 2},
        {0, 0, 0, 0.65},              // a table without height never divides by zero
        {0, 1, 0, 1.65},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LevelSelectGearSound::pitchForScroll(c.to, c.from, c.height), c.pitch, 1e-5)
            << c.from << " -> " << c.to << " in " << c.height;
}

TEST(LevelSelectGearSoundPitch, FadeStepsLowerTheVolumeToSilence) {
    EXPECT_FLOAT_EQ(LevelSelectGearSound::fadeVolume(4), 0.6f);
    EXPECT_NEAR(LevelSelectGearSound::fadeVolume(3), 0.5333333f, 1e-6);
    EXPECT_FLOAT_EQ(LevelSelectGearSound::fadeVolume(2), 0.4f);
    EXPECT_FLOAT_EQ(LevelSelectGearSound::fadeVolume(1), 0.0f);
    EXPECT_FLOAT_EQ(LevelSelectGearSound::fadeVolume(0), 0.0f);
}

class LevelSelectGearSoundTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        file::FileMgr::addPath(platform::resourceDir());
    }
    LevelSelectGearSound gears;
};

TEST_F(LevelSelectGearSoundTest, PlaysWhileMovingAndFadesInFourStepsAfterwards) {
    gears.initSound();
    ASSERT_NE(gears.buffer(), nullptr) << LevelSelectGearSound::kSoundPath << " did not load";
    sound::SoundSource* source = gears.source();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->getLoops());
    EXPECT_FALSE(source->isPlaying());

    gears.playTableScrollSound(240, 200, 320);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->getPitch(), 0.65 + 40.0 / (320.0 / 6) / 2, 1e-5);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.8f);

    // Still moving every 0.03 s: no fade step comes, the volume stays.
    for (int i = 0; i < 5; ++i) {
        step(0.03);
        gears.playTableScrollSound(240 + 10 * i, 230 + 10 * i, 320);
        EXPECT_FLOAT_EQ(source->getVolume(), 0.8f);
    }
    EXPECT_NEAR(source->getPitch(), 0.65 + 10.0 / (320.0 / 6) / 2, 1e-5);

    // Standing still: 0.05 s, then every 0.1 s, the volume steps down and the sound stops 0.45 s after
    // the last movement.
    const double last = clock.now();
    struct Step {
        double at;
        float volume;
        bool playing;
    };
    const std::vector<Step> steps{{0.048, 0.8f, true},  {0.052, 0.6f, true}, {0.148, 0.6f, true},
                                  {0.152, 0.8f - 0.8f / 3, true}, {0.248, 0.8f - 0.8f / 3, true},
                                  {0.252, 0.4f, true}, {0.352, 0.0f, true}, {0.448, 0.0f, true},
                                  {0.452, 0.0f, false}};
    for (const Step& s : steps) {
        runUntil(last + s.at, 0.001);
        EXPECT_NEAR(source->getVolume(), s.volume, 1e-5) << "at " << s.at;
        EXPECT_EQ(source->isPlaying(), s.playing) << "at " << s.at;
    }
    EXPECT_FALSE(gears.isFadePending());

    // Moving again starts over at full volume; a move during the fade cancels the rest of it.
    gears.playTableScrollSound(0, 200, 320);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->getPitch(), 1.65f);
    step(0.06);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.6f);
    gears.playTableScrollSound(10, 0, 320);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.8f);
    step(0.04);
    EXPECT_FLOAT_EQ(source->getVolume(), 0.8f);
}

TEST_F(LevelSelectGearSoundTest, OverriddenOrReleasedItMakesNoSound) {
    gears.initSound();
    sound::SoundSource* source = gears.source();
    ASSERT_NE(source, nullptr);
    gears.setOverridden(true);
    gears.playTableScrollSound(500, 200, 320);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(gears.isFadePending());
    gears.setOverridden(false);

    gears.playTableScrollSound(210, 200, 320);
    EXPECT_TRUE(source->isPlaying());
    gears.deallocSound();
    EXPECT_EQ(gears.buffer(), nullptr);
    EXPECT_EQ(gears.source(), nullptr);
    EXPECT_FALSE(gears.isFadePending());
    EXPECT_FALSE(source->isPlaying()); // stopped as it went back to the pool
    gears.playTableScrollSound(400, 200, 320); // nothing to play on
    step(1.0);

    // Taken again on the next appearance; a second init keeps what it has.
    gears.initSound();
    sound::SoundSource* again = gears.source();
    ASSERT_NE(again, nullptr);
    gears.initSound();
    EXPECT_EQ(gears.source(), again);
}

TEST_F(LevelSelectGearSoundTest, WithoutItsFileScrollingIsSilent) {
    LevelSelectGearSound gears("snd/no_such_gears.wav");
    gears.initSound();
    EXPECT_EQ(gears.buffer(), nullptr);
    EXPECT_EQ(gears.source(), nullptr);
    gears.playTableScrollSound(400, 200, 320);
    gears.fadeOutSound(4);
    step(1.0);
    EXPECT_FALSE(gears.isFadePending());
}

} // namespace
