// The game screen's music, heard: the mix of the game's audio output is captured while a level plays
// and saved as test-output/sound/game-music-<pid>/game_screen_music.wav for a person to listen to.

#include "game_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "services/background_music.h"
#include "support/sound_file_writer.h"

#include <cmath>

namespace game_test {
namespace {

/// Root mean square of interleaved samples.
double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples)
        sum += double(s) * double(s);
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

class GameMusicTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // Whatever earlier tests of this program left playing stops first.
        evt::publish("releaseBackgroundMusic");
        platform::AudioMixer::shared().setOutput(platform::AudioMixer::Output::Manual);
    }
    void TearDown() override {
        evt::publish("releaseBackgroundMusic");
        GameScreenTest::TearDown();
    }
    /// `seconds` of the mix: frames of the game while the mixer renders the same stretch of sound.
    std::vector<float> listen(double seconds) {
        std::vector<float> all;
        const int framesPerStep = int(platform::AudioMixer::kSampleRate * 0.025);
        for (double t = 0; t < seconds; t += 0.025) {
            std::vector<float> chunk(std::size_t(framesPerStep) * 2);
            platform::AudioMixer::shared().render(chunk.data(), framesPerStep);
            all.insert(all.end(), chunk.begin(), chunk.end());
            pass();
        }
        return all;
    }
};

TEST_F(GameMusicTest, ALevelPlaysItsRoomsTrackAloud) {
    const std::vector<float> before = listen(0.5);
    auto game = pushGame(0);
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), "music/zd2-main-theme.mp3");
    ASSERT_TRUE(zd2::backgroundMusicEnabled()) << "music is on by default";
    listen(1.0); // the track fades in
    const std::vector<float> during = listen(3.0);
    const std::string dir = test_sound::freshDir("game-music");
    EXPECT_TRUE(test_sound::writeSamples(dir + "/game_screen_music.wav", 2, platform::AudioMixer::kSampleRate, during));
    EXPECT_LT(rms(before), 0.001) << "silence before the game";
    EXPECT_GT(rms(during), 0.01) << "the room's music is heard";
}

} // namespace
} // namespace game_test
