#include "media/sound/sound_effect.h"
#include "platform/audio/audio_player.h"
#include "sound_test_fixture.h"

namespace {

using sound::getSoundEffect;
using sound::releaseSoundEffect;

class SoundEffectTest : public test_sound::SoundTest {};

TEST_F(SoundEffectTest, PlayersAreAddedForOverlapsAndReused) {
    std::string path = constant("menu_click.wav", 441);
    SoundEffect* effect = getSoundEffect(path, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPlayerCount(), 0);
    EXPECT_EQ(effect->play(), 0);
    EXPECT_EQ(effect->play(), 1);
    EXPECT_EQ(effect->play(), 2);
    EXPECT_EQ(effect->getPlayerCount(), 3);
    EXPECT_NEAR(renderPlayers(10)[0], 1.5f, 1e-3) << "three overlapping plays";

    effect->setVolume(0.5f);
    renderPlayers(1000); // all three end; their callbacks prime them again
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(effect->getPlayerWithIndex(i), nullptr);
        EXPECT_FALSE(effect->getPlayerWithIndex(i)->isPlaying());
        EXPECT_EQ(effect->getPlayerWithIndex(i)->volume(), 0.5f) << "idle players take the volume too";
    }
    EXPECT_EQ(effect->play(), 0);
    EXPECT_EQ(effect->getPlayerWithIndex(0)->volume(), 1.0f);
    EXPECT_EQ(effect->getPlayerCount(), 3);
    releaseSoundEffect(path, false);
}

TEST_F(SoundEffectTest, LoopingPlayersPlayWithoutEnd) {
    std::string path = constant("loop_effect.wav", 100);
    SoundEffect* effect = getSoundEffect(path, true);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->getLoops());
    effect->play();
    effect->play();
    ASSERT_EQ(effect->getPlayerCount(), 2);
    renderPlayers(5000);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(effect->getPlayerWithIndex(i)->numberOfLoops(), -1);
        EXPECT_TRUE(effect->getPlayerWithIndex(i)->isPlaying());
    }
    releaseSoundEffect(path, true);
}

TEST_F(SoundEffectTest, StopPausesByIndexAndVolumeTargetsOnePlayer) {
    std::string path = constant("stop_effect.wav", 44100);
    SoundEffect* effect = getSoundEffect(path, false);
    effect->play();
    effect->play();
    renderPlayers(100);

    effect->stop(effect->getPlayerCount()); // out of range: nothing
    effect->stop(-2);
    EXPECT_TRUE(effect->getPlayerWithIndex(0)->isPlaying());
    effect->stop(0);
    EXPECT_FALSE(effect->getPlayerWithIndex(0)->isPlaying());
    EXPECT_TRUE(effect->getPlayerWithIndex(1)->isPlaying());

    effect->setVolume(0.25f, 1);
    effect->setVolume(0.75f, 7);
    EXPECT_EQ(effect->getPlayerWithIndex(0)->volume(), 1.0f);
    EXPECT_EQ(effect->getPlayerWithIndex(1)->volume(), 0.25f);
    EXPECT_EQ(effect->getPlayerWithIndex(-1), nullptr);
    EXPECT_EQ(effect->getPlayerWithIndex(2), nullptr);

    // The paused player is idle: the next play resumes it where it was.
    EXPECT_EQ(effect->play(), 0);
    EXPECT_NEAR(effect->getPlayerWithIndex(0)->currentTime(), 100.0 / platform::AudioMixer::kSampleRate,
                1e-4);
    effect->stop();
    EXPECT_FALSE(effect->getPlayerWithIndex(0)->isPlaying());
    EXPECT_FALSE(effect->getPlayerWithIndex(1)->isPlaying());
    releaseSoundEffect(path, false);
}

TEST_F(SoundEffectTest, RegistryKeysByAbsolutePathAndMode) {
    std::string path = constant("snd/registry_effect.wav", 10);
    SoundEffect* once = getSoundEffect("snd/registry_effect.wav", false);
    SoundEffect* looping = getSoundEffect(path, true);
    ASSERT_TRUE(once && looping);
    EXPECT_NE(once, looping);
    EXPECT_EQ(getSoundEffect(path, false), once) << "relative and absolute paths reach one effect";
    EXPECT_EQ(once->getPath(), path);
    EXPECT_EQ(sound::g_sounds.count(path + "_DOESNT_LOOP"), 1u);
    EXPECT_EQ(sound::g_sounds.count(path + "_LOOPS"), 1u);

    EXPECT_EQ(getSoundEffect("snd/no_such_effect.wav", false), nullptr);
    releaseSoundEffect("snd/no_such_effect.wav", false); // nothing to release
    releaseSoundEffect(path, false);
    EXPECT_EQ(sound::g_sounds.count(path + "_DOESNT_LOOP"), 0u);
    EXPECT_EQ(sound::findSoundEffect(path, true), looping);
    releaseSoundEffect(path, true);
    EXPECT_EQ(sound::findSoundEffect(path, true), nullptr);
}

TEST_F(SoundEffectTest, AFileThatCannotPlayStaysSilent) {
    std::string path = dir.write("not_audio.wav", "plain text");
    SoundEffect* effect = getSoundEffect(path, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->play(), 0);
    EXPECT_EQ(effect->play(), 0) << "a player that could not be made is never busy";
    effect->prepare();
    effect->setVolume(0.5f);
    effect->stop();
    EXPECT_EQ(effect->getPlayerCount(), 1);
    EXPECT_EQ(effect->getPlayerWithIndex(0), nullptr);
    releaseSoundEffect(path, false);
}

TEST_F(SoundEffectTest, InitWithSoundFindsTheFileThroughSearchPaths) {
    std::string path = constant("snd/named_effect.caf", 10);
    std::unique_ptr<SoundEffect> effect = SoundEffect::initWithSound("named_effect", "caf", "snd", false);
    EXPECT_EQ(effect->getPath(), path);
    EXPECT_EQ(effect->play(), 0);
    EXPECT_NE(effect->getPlayerWithIndex(0), nullptr);
}

} // namespace
