// While a test::QuietForFork lives no thread of the process holds a lock a forked child may need, and
// afterwards the process goes on as before: OpenAL mixes again, the system players have their output
// back, the GL context is current again and the file writer takes new writes.

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_player.h"
#include "platform/private_file.h"
#include "support/device_clock.h"
#include "support/ends_in_a_child.h"
#include "support/gl_fixture.h"
#include "support/quiet_for_fork.h"
#include "support/sound_file_writer.h"
#include "support/temp_dir.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <GLES/gl.h>
#include <SDL.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

using test::ChildEnd;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The writer's worker of this process is not the child's: the child's writes are done by a worker of its
// own, and this process's writes go on afterwards.
TEST(QuietForFork, AChildWritesFilesSoonAfterThisProcessDid) {
    const test::TempDir dir;
    platform::writeFileAtomicallySoon(dir.file("before"), "parent");
    const ChildEnd end = test::endsInAChild(
        [&]() -> std::string {
            platform::writeFileAtomicallySoon(dir.file("child"), "child");
            platform::finishPendingWrites();
            return readText(dir.file("child")) == "child" ? "" : "the write never reached the disk";
        },
        30);
    EXPECT_EQ(end, ChildEnd::Passed);
    platform::writeFileAtomicallySoon(dir.file("after"), "parent");
    platform::finishPendingWrites();
    EXPECT_EQ(readText(dir.file("before")), "parent");
    EXPECT_EQ(readText(dir.file("after")), "parent");
}

/// OpenAL on its silent backend, a context of the test's own current, a source looping on it: its mixing
/// thread is busy with the source, taking the device's lock for every update.
class QuietForForkOpenALTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_sound::useHeadlessAudio();
        m_previous = alcGetCurrentContext();
        m_device = alcOpenDevice(nullptr);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(alcIsExtensionPresent(m_device, "ALC_SOFT_device_clock"));
        m_context = alcCreateContext(m_device, nullptr);
        ASSERT_NE(m_context, nullptr);
        alcMakeContextCurrent(m_context);
        const std::vector<short> silence(4410, 0);
        alGenBuffers(1, &m_buffer);
        alBufferData(m_buffer, AL_FORMAT_MONO16, silence.data(), ALsizei(silence.size() * sizeof(short)),
                     44100);
        alGenSources(1, &m_source);
        alSourcei(m_source, AL_BUFFER, ALint(m_buffer));
        alSourcei(m_source, AL_LOOPING, AL_TRUE);
        alSourcePlay(m_source);
        ASSERT_EQ(alGetError(), AL_NO_ERROR);
    }

    void TearDown() override {
        if (m_context != nullptr) {
            alDeleteSources(1, &m_source);
            alDeleteBuffers(1, &m_buffer);
            alcMakeContextCurrent(m_previous);
            alcDestroyContext(m_context);
        }
        if (m_device != nullptr)
            alcCloseDevice(m_device);
    }

    ALCcontext* m_previous = nullptr;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    ALuint m_buffer = 0;
    ALuint m_source = 0;
};

TEST_F(QuietForForkOpenALTest, NothingMixesWhileQuietAndAChildStopsTheSource) {
    ASSERT_TRUE(test::deviceClockMoves(m_device, 30.0)) << "OpenAL mixes before";
    {
        const test::QuietForFork quiet;
        const ALCint64SOFT start = test::deviceClock(m_device);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(test::deviceClock(m_device), start) << "a thread mixed while the process was quiet";
        const ChildEnd end = test::endsInAChild(
            [this]() -> std::string {
                alSourceStop(m_source);
                ALint state = 0;
                alGetSourcei(m_source, AL_SOURCE_STATE, &state);
                return state == AL_STOPPED ? "" : "the source did not stop";
            },
            30);
        EXPECT_EQ(end, ChildEnd::Passed);
    }
    EXPECT_TRUE(test::deviceClockMoves(m_device, 30.0)) << "OpenAL mixes again after";
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING) << "the child's stop is the child's";
}

/// SDL audio devices open in this process (SDL numbers them from 1).
int openAudioDevices() {
    int open = 0;
    for (SDL_AudioDeviceID id = 1; id <= 64; ++id)
        open += SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED ? 1 : 0;
    return open;
}

// The system players' mixer mixes on SDL's device thread under its lock, which every player's call takes.
TEST(QuietForFork, TheSystemPlayersHaveNoDeviceWhileQuietAndTheirOutputAfter) {
    test_sound::useHeadlessAudio();
    platform::AudioMixer& mixer = platform::AudioMixer::shared();
    const platform::AudioMixer::Output output = mixer.output();
    mixer.setOutput(platform::AudioMixer::Output::Device);
    const test::TempDir dir;
    const std::string path = dir.file("hum.wav");
    ASSERT_TRUE(test_sound::writeConstant(path, 1, platform::AudioMixer::kSampleRate, 4410, 0.25f));
    std::unique_ptr<platform::AudioPlayer> player =
        platform::AudioPlayer::create(test_sound::openForReading(path), path);
    ASSERT_NE(player, nullptr);
    player->setNumberOfLoops(-1);
    ASSERT_TRUE(player->play());
    ASSERT_EQ(openAudioDevices(), 1) << "the player plays through SDL's device";
    {
        const test::QuietForFork quiet;
        EXPECT_EQ(openAudioDevices(), 0);
        const ChildEnd end = test::endsInAChild(
            [&]() -> std::string {
                player->pause();
                mixer.poll();
                return player->play() && player->isPlaying() ? "" : "the player did not play";
            },
            30);
        EXPECT_EQ(end, ChildEnd::Passed);
    }
    EXPECT_EQ(mixer.output(), platform::AudioMixer::Output::Device);
    EXPECT_TRUE(player->isPlaying());
    player.reset();
    mixer.setOutput(output);
}

class QuietForForkGLTest : public test::GLFixture {};

TEST_F(QuietForForkGLTest, NoContextIsCurrentWhileQuietAndTheSameOneAfter) {
    const SDL_GLContext current = SDL_GL_GetCurrentContext();
    ASSERT_NE(current, nullptr);
    {
        const test::QuietForFork quiet;
        EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
        const ChildEnd end = test::endsInAChild(
            []() -> std::string {
                return SDL_GL_GetCurrentContext() == nullptr ? "" : "a GL context is current in the child";
            },
            30);
        EXPECT_EQ(end, ChildEnd::Passed);
    }
    EXPECT_EQ(SDL_GL_GetCurrentContext(), current);
    clear(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(pixelAt(1, 1), (std::array<int, 4>{255, 0, 0, 255})) << "the context draws again";
}

} // namespace
