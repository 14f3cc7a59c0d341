/*
 * Exercises the playing of a random sound out of the files that match a pattern, and the picking
 * of a source to reuse. Tests write small WAV files below a temporary folder that is registered as
 * a search path, then compare what plays with a prediction made from the same seed. The file list
 * found for a pattern stays in a global map across tests, so each test has a folder name of its
 * own. Sources come from a shared pool and are handed back by recycle.
 */
#include "core/file_mgr.h"
#include "core/random.h"
#include "services/random_sound.h"
#include "media/sound/openal.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"
#include "platform/audio/audio_mixer.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zd2;

// A short mono 16-bit WAV of a constant level.
void writeWav(const std::string& path, int frames) {
    const int rate = 22050;
    // Two bytes per mono 16-bit frame: 64 frames give 128 bytes.
    const std::uint32_t data_bytes = std::uint32_t(frames) * 2;
    std::ofstream out(path, std::ios::binary);
    // Both writers copy the number's bytes as they lie in memory, which gives WAV's little-endian
    // fields on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte start: a 44-byte header less 8 is 36, so 128 data
    // bytes give 164.
    u32(36 + data_bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data_bytes);
    for (int i = 0; i < frames; ++i) {
        u16(8000);
    }
}

// Sources on OpenAL's loopback device play until rendered, so "playing" holds still while a test looks.
class RandomSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(sound::initOpenALLoopback(22050));
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Manual);
    }

    void SetUp() override { file::FileMgr::addPath(m_dir.path()); }

    /// Stops every sound started by playSound and hands its source back to the pool.
    static void recycle() {
        // Stopping comes first because the update hands back sources that have ended. The update
        // runs after the loop, so the list is not changed while it is walked.
        for (sound::SoundSource* s : sound::g_temporary_sound_sources) {
            s->stop();
        }
        sound::SoundMgr::update(0.0);
    }

    /// The file a returned source plays, without its folder.
    static std::string nameOf(sound::SoundSource* source) {
        // The empty name stands for "no sound", the same value the prediction uses for a call that
        // plays nothing.
        if (source == nullptr || source->getBuffer() == nullptr) {
            return "";
        }
        const std::string& path = source->getBuffer()->getPath();
        // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is
        // returned.
        return path.substr(path.rfind('/') + 1);
    }

    test::TempDir m_dir;
};

// The choice table of a seeded game: the draws decide, call by call, whether a sound plays and which.
TEST_F(RandomSoundTest, ChoicesFollowTheSeededGenerator) {
    m_dir.mkdir("rs_a");
    // The fourth file does not match "boom_*" and must not turn up among the choices.
    for (const char* name : {"boom_01.wav", "boom_02.wav", "boom_03.wav", "other.wav"}) {
        writeWav(m_dir.file(std::string("rs_a/") + name), 64);
    }
    const char* names[] = {"boom_01.wav", "boom_02.wav", "boom_03.wav"};
    struct Case {
        float probability;
        unsigned seed;
    };
    for (const Case& c : {Case{1.0f, 3}, Case{0.3f, 11}, Case{0.0f, 5}}) {
        rnd::seed(c.seed);
        std::vector<std::string> expected;
        for (int i = 0; i < 300; ++i) {
            // Probability 1 skips this draw, so such a call uses one number, for the choice. At 0
            // the draw is made and always fails, as no number from 0 up is less than 0.
            if (c.probability != 1.0f && !(rnd::randomf(0.0f, 1.0f) < c.probability)) {
                expected.push_back("");
                continue;
            }
            // A draw of 0.5 gives int(1.5) = 1, the second name. A draw of exactly 1.0 would give
            // 3, so min holds it at 2. The names must stand in the order in which the scan lists
            // the files.
            expected.push_back(names[std::min(int(rnd::randomf(0.0f, 1.0f) * 3.0f), 2)]);
        }
        rnd::seed(c.seed);
        std::vector<std::string> actual;
        std::map<std::string, int> counts;
        for (int i = 0; i < 300; ++i) {
            sound::SoundSource* s = playSoundWithProbability("rs_a", "boom_*", c.probability);
            actual.push_back(nameOf(s));
            ++counts[actual.back()];
            if (s != nullptr) {
                EXPECT_TRUE(s->isPlaying());
                EXPECT_FALSE(s->getLoops());
            }
            // Done on each round, or up to 300 playing sources would pile up.
            recycle();
        }
        // Comparing the whole sequence also checks how many numbers each call draws: one too many
        // or too few would shift the choices after it.
        EXPECT_EQ(actual, expected) << "probability " << c.probability;
        // Indexing the map adds a zero entry when no call was silent, so played is then 300.
        const int played = 300 - counts[""];
        if (c.probability == 1.0f) {
            EXPECT_EQ(played, 300);
            for (const char* n : names) {
                EXPECT_NEAR(counts[n], 100, 30) << n; // about a third each
            }
        } else if (c.probability == 0.0f) {
            EXPECT_EQ(played, 0);
        } else {
            EXPECT_NEAR(played, 90, 25); // about 30 %
        }
    }
}

TEST_F(RandomSoundTest, FilesArePlayedByTheirFullPathAndKept) {
    m_dir.mkdir("rs_full");
    writeWav(m_dir.file("rs_full/only_sound.wav"), 64);
    sound::SoundSource* s = playSoundWithProbability("rs_full", "only_*", 1.0f);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->getBuffer(), nullptr) << "the file was not found by the sound manager";
    EXPECT_EQ(s->getBuffer()->getPath(), m_dir.file("rs_full/only_sound.wav"));
    EXPECT_NE(s->getBuffer()->getBufferName(), 0u);
    EXPECT_TRUE(s->getBuffer()->isPreloaded());
    // The key is the folder, a slash and the pattern; the value holds full paths.
    ASSERT_EQ(g_pattern_to_fnames.count("rs_full/only_*"), 1u);
    EXPECT_EQ(g_pattern_to_fnames["rs_full/only_*"],
              std::vector<std::string>{m_dir.file("rs_full/only_sound.wav")});
    recycle();
}

TEST_F(RandomSoundTest, FolderIsScannedOncePerPatternEvenWhenNothingMatched) {
    m_dir.mkdir("rs_late");
    // The empty result is stored too, so the file written below stays unseen under this key.
    // "late_0*" makes a different key and triggers a new scan that finds it.
    EXPECT_EQ(playSoundWithProbability("rs_late", "late_*", 1.0f), nullptr);
    EXPECT_EQ(playSoundWithProbability("rs_missing_folder", "x*", 1.0f), nullptr);
    writeWav(m_dir.file("rs_late/late_01.wav"), 64);
    EXPECT_EQ(playSoundWithProbability("rs_late", "late_*", 1.0f), nullptr)
        << "files added later are not seen";
    sound::SoundSource* s = playSoundWithProbability("rs_late", "late_0*", 1.0f); // another key scans anew
    EXPECT_EQ(nameOf(s), "late_01.wav");
    EXPECT_EQ(playSoundWithProbability(nullptr, "x*", 1.0f), nullptr);
    recycle();
}

TEST_F(RandomSoundTest, IdleOrQuietestSource) {
    m_dir.mkdir("rs_loop");
    writeWav(m_dir.file("rs_loop/loop.wav"), 2205);
    std::vector<sound::SoundSource*> sources;
    for (int i = 0; i < 3; ++i) {
        sources.push_back(sound::SoundMgr::playSound(m_dir.file("rs_loop/loop.wav"), true, false));
        ASSERT_NE(sources.back(), nullptr);
    }
    struct Case {
        float gains[3];
        int stopped; ///< -1: all playing
        int expected;
        bool idle;
    };
    // A stopped source wins whatever the volumes: in the last row source 2 is taken although
    // source 0 is quieter. With all playing the lowest gain wins, and on a tie the first index, as
    // with 0.2 and 0.2.
    const Case cases[] = {{{1, 1, 1}, 1, 1, true},
                          {{0.8f, 0.2f, 0.5f}, -1, 1, false},
                          {{0.2f, 0.2f, 0.5f}, -1, 0, false},
                          {{0.9f, 0.9f, 0.1f}, -1, 2, false},
                          {{0.1f, 0.9f, 0.9f}, 2, 2, true}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            sources[std::size_t(i)]->setVolume(c.gains[i]);
            // Also restarts the source that the case before had stopped.
            sources[std::size_t(i)]->play();
        }
        if (c.stopped >= 0) {
            sources[std::size_t(c.stopped)]->stop();
        }
        // Starts as the opposite of the expected answer, so a call that leaves the flag alone
        // fails.
        bool idle = !c.idle;
        EXPECT_EQ(getIdleOrMostSilentSource(sources.data(), 3, idle), sources[std::size_t(c.expected)]);
        EXPECT_EQ(idle, c.idle);
    }
    // With no sources the result is null, and the flag must be set to false rather than keep this
    // true.
    bool idle = true;
    EXPECT_EQ(getIdleOrMostSilentSource(sources.data(), 0, idle), nullptr);
    EXPECT_FALSE(idle);
    recycle();
}

} // namespace
