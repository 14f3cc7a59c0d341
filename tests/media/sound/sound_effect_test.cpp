#include "media/sound/missing_sounds.h"
#include "media/sound/sound_effect.h"
#include "platform/audio/audio_player.h"
#include "platform/log.h"
#include "sound_test_fixture.h"
#include "support/ends_in_a_child.h"
#include "support/fresh_process_death_test.h"

#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using sound::getSoundEffect;
using sound::releaseSoundEffect;

class SoundEffectTest : public test_sound::SoundTest {};

/// How a play of the effect ends in a child process: Passed when it played nothing, Failed when it played
/// (or the child left early), Hung when it waited (on a FIFO) until the alarm ended the child.
test::ChildEnd playsNothingInAChild(SoundEffect& effect) {
    return test::endsInAChild(
        [&]() -> std::string {
            return effect.getPlayerWithIndex(effect.play()) != nullptr ? "it played" : "";
        },
        10);
}

/// Bytes the allocator has handed out and not had back.
long long heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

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

// A level's sound is checked when it is asked for and opened when it plays. What is put in its place
// between the two is not played and never waited on: a link to a FIFO or to a sound outside the data, a
// FIFO, or its folder replaced by a link to a folder outside holding a sound of the same name.
TEST_F(SoundEffectTest, AFileReplacedAfterItsRequestIsNotPlayed) {
    test::TempDir outside;
    const std::string away = outside.file("snd/victim.wav");
    std::filesystem::create_directories(outside.file("snd"));
    ASSERT_TRUE(test_sound::writeConstant(away, 1, test_sound::kLoopbackRate, 441, 0.5f));
    ASSERT_EQ(::mkfifo(outside.file("pipe.wav").c_str(), 0600), 0);
    const std::string victim = constant("swapped/snd/victim.wav", 441);
    const std::string folder = dir.file("swapped/snd");
    const auto replace = [](const std::string& path, const std::function<int(const char*)>& make) {
        return [path, make] {
            std::filesystem::rename(path, path + ".kept");
            return make(path.c_str()) == 0;
        };
    };
    const auto linkTo = [](const std::string& target) {
        return [target](const char* path) { return ::symlink(target.c_str(), path); };
    };
    const struct {
        const char* name;
        std::string replaced;
        std::function<bool()> swap;
    } swaps[] = {
        {"a link to a FIFO outside", victim, replace(victim, linkTo(outside.file("pipe.wav")))},
        {"a link to a sound outside", victim, replace(victim, linkTo(away))},
        {"a FIFO", victim, replace(victim, [](const char* path) { return ::mkfifo(path, 0600); })},
        {"its folder, a link to a folder outside", folder, replace(folder, linkTo(outside.file("snd")))},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.name);
        SoundEffect* effect = getSoundEffect(victim, false);
        ASSERT_NE(effect, nullptr);
        ASSERT_TRUE(swap.swap());
        EXPECT_EQ(playsNothingInAChild(*effect), test::ChildEnd::Passed);
        std::filesystem::remove(swap.replaced);
        std::filesystem::rename(swap.replaced + ".kept", swap.replaced);
        releaseSoundEffect(victim, false);
    }
    // Left as it was checked, it plays.
    SoundEffect* effect = getSoundEffect(victim, false);
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->getPlayerWithIndex(effect->play()), nullptr);
    releaseSoundEffect(victim, false);
}

// An effect the game made is the level's too once a level asks for it: from then on it is opened as a
// level's sound, and a link put in the file's place is not followed.
TEST_F(SoundEffectTest, AGameEffectALevelAskedForIsOpenedAsALevels) {
    test::TempDir outside;
    const std::string away = outside.file("away.wav");
    ASSERT_TRUE(test_sound::writeConstant(away, 1, test_sound::kLoopbackRate, 441, 0.5f));
    const std::string path = constant("snd/shared_effect.wav", 441);
    SoundEffect* effect = getSoundEffect("snd/shared_effect.wav", false, sound::SoundOrigin::Game);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(getSoundEffect("snd/shared_effect.wav", false), effect);
    std::filesystem::rename(path, path + ".kept");
    ASSERT_EQ(::symlink(away.c_str(), path.c_str()), 0);
    EXPECT_EQ(playsNothingInAChild(*effect), test::ChildEnd::Passed);
    std::filesystem::remove(path);
    std::filesystem::rename(path + ".kept", path);
    releaseSoundEffect("snd/shared_effect.wav", false, sound::SoundOrigin::Game);
}

// The game's own sounds follow the links of the installed data, but a FIFO there, or a link to one, is
// no sound either: it plays nothing and is never waited on.
TEST_F(SoundEffectTest, TheGamesOwnSoundsNeverWaitOnAFifo) {
    test::TempDir store;
    ASSERT_EQ(::mkfifo(store.file("pipe.wav").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("snd"));
    ASSERT_EQ(::mkfifo(dir.file("snd/screen_pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(store.file("pipe.wav").c_str(), dir.file("snd/screen_link.wav").c_str()), 0);
    for (const char* path : {"snd/screen_pipe.wav", "snd/screen_link.wav"}) {
        SCOPED_TRACE(path);
        SoundEffect* effect = getSoundEffect(path, false, sound::SoundOrigin::Game);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(playsNothingInAChild(*effect), test::ChildEnd::Passed);
        releaseSoundEffect(path, false, sound::SoundOrigin::Game);
    }
}

// A level's loop whose header lies (2^31 - 1 frames a second, 1,000 frames) gets no player: it plays
// nothing, costs the mixer nothing, and is logged once however often the level asks for it.
TEST_F(SoundEffectTest, ALevelLoopWhoseHeaderLiesIsSilentAndLoggedOnce) {
    platform::LogCapture log;
    const std::string path = dir.file("liar_loop.wav");
    ASSERT_TRUE(test_sound::writeBytes(path, test_sound::wavBytes(2147483647, 1, 1000)));
    std::string played;
    for (int i = 0; i < 3; ++i) {
        SoundEffect* effect = getSoundEffect(path, true);
        ASSERT_NE(effect, nullptr);
        played = effect->getPath();
        EXPECT_EQ(effect->play(), 0);
        EXPECT_EQ(effect->getPlayerWithIndex(0), nullptr);
        EXPECT_FALSE(effect->isPlaying());
        EXPECT_EQ(rms(renderPlayers(1024)), 0.0);
        releaseSoundEffect(path, true);
    }
    EXPECT_EQ(log.count("audio: refused sound file " + played + ": its sample rate 2147483647 Hz"), 1);
}

// A sound the game asks for and cannot find is logged once, however often it is asked for, with at most
// 256 bytes of its name. A level's missing path is the level's own warning (level events), not this.
TEST_F(SoundEffectTest, AGameSoundThatCannotBeFoundIsLoggedOnce) {
    platform::LogCapture log;
    const std::string longName = "snd/" + std::string(5000, 'x') + ".wav";
    for (int i = 0; i < 3; ++i) {
        for (bool loops : {false, true}) {
            EXPECT_EQ(getSoundEffect("snd/missing_screen.wav", loops, sound::SoundOrigin::Game), nullptr);
            EXPECT_EQ(getSoundEffect(longName, loops, sound::SoundOrigin::Game), nullptr);
            EXPECT_EQ(getSoundEffect("snd/missing_level.wav", loops), nullptr);
        }
    }
    EXPECT_EQ(log.count("Cannot find sound file: snd/missing_screen.wav"), 1);
    EXPECT_EQ(log.count("Cannot find sound file: " + longName.substr(0, sound::kLoggedSoundNameBytes)), 1);
    EXPECT_EQ(log.count(longName.substr(0, sound::kLoggedSoundNameBytes + 1)), 0);
    EXPECT_EQ(log.count("missing_level"), 0);
}

// Missing names without end are logged and remembered only up to the bound: the log and the memory stay
// small. In a fresh process, so that names logged by other tests count for nothing.
TEST_F(SoundEffectTest, MissingSoundsWithoutEndAreLoggedOnlyUpToTheBound) {
    test::FreshProcessDeathTest fresh;
    EXPECT_EXIT(
        {
            platform::LogCapture log;
            const long long held = heapInUse();
            for (int i = 0; i < 20000; ++i)
                getSoundEffect("snd/" + std::to_string(i) + std::string(200, 'x'), false,
                               sound::SoundOrigin::Game);
            const bool bounded =
                log.count("Cannot find sound file: ") == int(sound::kMaxLoggedMissingSounds) &&
                heapInUse() - held < (1 << 20);
            std::_Exit(bounded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
