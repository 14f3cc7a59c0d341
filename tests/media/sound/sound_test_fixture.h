#pragma once
// Shared set-up of the sound tests: OpenAL on a loopback device that renders only when asked, the
// system players on a mixer that moves only when rendered, and the sound manager started once.
// Sound state is process-wide, so each test uses file names of its own and leaves the manager
// running, resumed, with effects on and no music.

#include "core/event.h"
#include "core/file_mgr.h"
#include "media/sound/openal.h"
#include "media/sound/sound_mgr.h"
#include "platform/audio/audio_mixer.h"
#include "support/sound_file_writer.h"
#include "platform/audio/vibration.h"
#include "support/temp_dir.h"

#include <AL/al.h>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace test_sound {

constexpr int kLoopbackRate = 44100;

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        useHeadlessAudio();
        // Vibration is only subscribed on devices that can vibrate; claim one so "vibrate" is tested.
        platform::setDeviceModelForTesting("iPhone (test)");
        ASSERT_TRUE(sound::initOpenALLoopback(kLoopbackRate));
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Manual);
        sound::SoundMgr::init();
    }

    void SetUp() override { file::FileMgr::addPath(dir.path()); }

    void TearDown() override {
        evt::publish("releaseBackgroundMusic");
        evt::publish("enableSound");
        sound::SoundMgr::resume();
        sound::iPod_music_is_playing = false;
        sound::g_music_volume = 1.0f;
    }

    /// Writes a mono 16-bit WAV of `frames` frames of one value under the test's folder; returns its
    /// absolute path.
    std::string constant(const std::string& relative, int frames, float value = 0.5f,
                         int rate = kLoopbackRate) {
        std::string path = dir.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(writeConstant(path, 1, rate, frames, value));
        return path;
    }

    /// Renders OpenAL's loopback output (interleaved stereo).
    static std::vector<std::int16_t> renderOpenAL(int frames) {
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames));
        EXPECT_TRUE(sound::renderOpenALLoopback(out.data(), frames));
        return out;
    }

    /// Renders the system players' mix (interleaved stereo) and delivers their finished callbacks.
    static std::vector<float> renderPlayers(int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames));
        platform::AudioMixer::shared().render(out.data(), frames);
        platform::AudioMixer::shared().poll();
        return out;
    }

    /// Root mean square of samples from `from` on.
    template <class T> static double rms(const std::vector<T>& samples, std::size_t from = 0) {
        double sum = 0.0;
        for (std::size_t i = from; i < samples.size(); ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        return samples.size() > from ? std::sqrt(sum / (samples.size() - from)) : 0.0;
    }

    test::TempDir dir;
};

} // namespace test_sound
