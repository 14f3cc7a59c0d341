#include "platform/audio/audio_player.h"
#include "platform/audio/audio_voice.h"
#include "platform/log.h"
#include "support/manual_clock.h"
#include "support/sound_file_writer.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::AudioMixer;
using platform::AudioPlayer;

constexpr int kRate = AudioMixer::kSampleRate;

/// A mixer that only moves when the test renders, and the files the test plays through it.
class AudioPlayerTest : public ::testing::Test {
protected:
    std::vector<float> render(int frames) {
        std::vector<float> out(2 * static_cast<std::size_t>(frames), -9.0f);
        mixer.render(out.data(), frames);
        return out;
    }
    std::unique_ptr<AudioPlayer> constant(const std::string& name, int frames, float value,
                                          int rate = kRate) {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(test_sound::writeConstant(path, 1, rate, frames, value));
        return AudioPlayer::create(test_sound::openForReading(path), path, mixer);
    }

    AudioMixer mixer{AudioMixer::Output::Manual};
    std::string dir = test_sound::freshDir("player");
};

TEST_F(AudioPlayerTest, PlaysToItsEndAndReportsOnceOnPoll) {
    auto player = constant("short.wav", 441, 0.5f);
    ASSERT_TRUE(player);
    int finished = 0;
    player->setFinishedCallback([&](AudioPlayer& p, bool ok) {
        EXPECT_EQ(&p, player.get());
        EXPECT_TRUE(ok);
        ++finished;
    });
    EXPECT_NEAR(player->duration(), 0.01, 1e-9);

    EXPECT_EQ(render(10)[0], 0.0f) << "nothing plays before play()";
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    std::vector<float> out = render(1000);
    EXPECT_NEAR(out[0], 0.5f, 1e-3);
    EXPECT_NEAR(out[2 * 439 + 1], 0.5f, 1e-3); // mono reaches both channels
    EXPECT_EQ(out[2 * 600], 0.0f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(finished, 0) << "callbacks wait for the main thread";
    mixer.poll();
    EXPECT_EQ(finished, 1);
    mixer.poll();
    EXPECT_EQ(finished, 1);

    // After the end the player starts again from the beginning.
    player->play();
    EXPECT_NEAR(render(10)[0], 0.5f, 1e-3);
}

TEST_F(AudioPlayerTest, PauseKeepsThePosition) {
    std::string path = dir + "/ramp.wav";
    std::vector<float> ramp(1000);
    for (int i = 0; i < 1000; ++i) {
        ramp[i] = i / 1000.0f;
    }
    ASSERT_TRUE(test_sound::writeSamples(path, 1, kRate, ramp));
    auto player = AudioPlayer::create(test_sound::openForReading(path), path, mixer);
    ASSERT_TRUE(player);
    player->play();
    render(100);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(render(50)[0], 0.0f);
    EXPECT_NEAR(player->currentTime(), 100.0 / kRate, 1.5 / kRate);
    player->play();
    EXPECT_NEAR(render(1)[0], 0.1f, 2e-3);
    player->stop();
    EXPECT_EQ(render(1)[0], 0.0f);
    player->play();
    EXPECT_NEAR(render(1)[0], 0.101f, 2e-3);
}

TEST_F(AudioPlayerTest, LoopsAsManyTimesAsAsked) {
    auto endless = constant("loop.wav", 100, 0.25f);
    auto twice = constant("twice.wav", 100, 0.25f);
    ASSERT_TRUE(endless && twice);
    endless->setNumberOfLoops(-1);
    twice->setNumberOfLoops(1);
    EXPECT_EQ(endless->numberOfLoops(), -1);
    endless->play();
    twice->play();
    std::vector<float> out = render(1000);
    EXPECT_NEAR(out[2 * 150], 0.5f, 1e-3);  // both playing
    EXPECT_NEAR(out[2 * 199], 0.5f, 1e-3);  // second pass of `twice`
    EXPECT_NEAR(out[2 * 250], 0.25f, 1e-3); // only the endless one
    EXPECT_NEAR(out[2 * 999], 0.25f, 1e-3);
    EXPECT_TRUE(endless->isPlaying());
    EXPECT_FALSE(twice->isPlaying());

    // A finished looping player plays all its passes again.
    twice->play();
    out = render(300);
    EXPECT_NEAR(out[2 * 150], 0.5f, 1e-3);
    EXPECT_NEAR(out[2 * 250], 0.25f, 1e-3);
}

/// The frames of a sound file as libsndfile reads them, interleaved stereo.
std::vector<float> framesOf(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return {};
    }
    std::vector<float> frames(2 * static_cast<std::size_t>(info.frames));
    frames.resize(2 * static_cast<std::size_t>(sf_readf_float(file, frames.data(), info.frames)));
    sf_close(file);
    return frames;
}

/// The first of `count` mixed frames that is not frame i modulo the pass of `pass`, or -1.
int firstWrongFrame(const std::vector<float>& mixed, const std::vector<float>& pass, int count) {
    const int passFrames = static_cast<int>(pass.size() / 2);
    for (int i = 0; i < count; ++i) {
        const int j = i % passFrames;
        if (mixed[2 * i] != pass[2 * j] || mixed[2 * i + 1] != pass[2 * j + 1]) {
            return i;
        }
    }
    return -1;
}

// A looping sound replays every frame of its file in order, pass after pass, whether its pass fits the
// voice's read-ahead or takes several reads of it (the music does), and again when played after its end.
TEST_F(AudioPlayerTest, EveryPassPlaysEveryFrameOfTheFile) {
    for (const int frames : {1000, 2047, 2048, 2049, 4096, 5000}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        // A stereo ramp each way: no two frames alike.
        std::vector<float> samples;
        for (int i = 0; i < frames; ++i) {
            const float up = 0.9f * static_cast<float>(i + 1) / static_cast<float>(frames + 1);
            samples.insert(samples.end(), {up, -up});
        }
        const std::string path = dir + "/ramp" + std::to_string(frames) + ".wav";
        ASSERT_TRUE(test_sound::writeSamples(path, 2, kRate, samples));
        const std::vector<float> pass = framesOf(path);
        ASSERT_EQ(pass.size(), samples.size());
        auto player = AudioPlayer::create(test_sound::openForReading(path), path, mixer);
        ASSERT_TRUE(player);
        player->setNumberOfLoops(1);
        for (const char* round : {"first play", "played again after its end"}) {
            SCOPED_TRACE(round);
            player->play();
            // In pieces, as a device asks for them: most passes end within a piece.
            std::vector<float> out;
            while (static_cast<int>(out.size()) < 2 * (2 * frames + 500)) {
                const std::vector<float> piece = render(1000);
                out.insert(out.end(), piece.begin(), piece.end());
            }
            EXPECT_EQ(firstWrongFrame(out, pass, 2 * frames), -1) << "the first frame mixed wrong";
            EXPECT_EQ(out[4 * frames], 0.0f) << "two passes, then silence";
            EXPECT_FALSE(player->isPlaying());
        }
    }
}

TEST_F(AudioPlayerTest, PlayersMixAtTheirOwnVolume) {
    auto a = constant("a.wav", 500, 0.25f);
    auto b = constant("b.wav", 500, 0.25f);
    ASSERT_TRUE(a && b);
    b->setVolume(0.5f);
    EXPECT_EQ(b->volume(), 0.5f);
    a->play();
    b->play();
    EXPECT_NEAR(render(10)[4], 0.375f, 1e-3);
    a->setVolume(0.0f);
    EXPECT_NEAR(render(10)[4], 0.125f, 1e-3);
}

TEST_F(AudioPlayerTest, ResamplesToTheMixRate) {
    auto player = constant("slow.wav", 441, 0.5f, kRate / 2);
    ASSERT_TRUE(player);
    player->play();
    std::vector<float> out = render(1000);
    EXPECT_NEAR(out[2 * 875], 0.5f, 1e-3);
    EXPECT_EQ(out[2 * 890], 0.0f);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(AudioPlayerTest, CallbacksOfDestroyedPlayersAreDropped) {
    auto a = constant("a.wav", 10, 0.5f);
    auto b = constant("b.wav", 10, 0.5f);
    auto c = constant("c.wav", 10, 0.5f);
    ASSERT_TRUE(a && b && c);
    int calls = 0;
    // a's callback destroys b, whose end is waiting too; c was destroyed before the poll.
    a->setFinishedCallback([&](AudioPlayer&, bool) {
        ++calls;
        b.reset();
    });
    b->setFinishedCallback([&](AudioPlayer&, bool) { ++calls; });
    c->setFinishedCallback([&](AudioPlayer&, bool) { ++calls; });
    a->play();
    b->play();
    c->play();
    render(100);
    c.reset();
    mixer.poll();
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioPlayerTest, RefusesFilesItCannotOpen) {
    for (const std::string& path : {dir + "/missing.wav", dir}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AudioPlayer::create(test_sound::openForReading(path), path, mixer), nullptr);
    }
}

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// A player takes the descriptor it is given: it holds it while it lives and closes it with itself. A
// file it cannot decode has its descriptor closed at once.
TEST_F(AudioPlayerTest, TakesTheDescriptorItIsGiven) {
    const std::string garbage = dir + "/garbage.wav";
    std::ofstream(garbage) << "not a sound at all";
    for (const std::string& path : {garbage, dir}) {
        SCOPED_TRACE(path);
        const int fd = test_sound::openForReading(path);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(AudioPlayer::create(fd, path, mixer), nullptr);
        EXPECT_FALSE(isOpen(fd));
    }
    const std::string path = dir + "/held.wav";
    ASSERT_TRUE(test_sound::writeConstant(path, 1, kRate, 441, 0.5f));
    const int fd = test_sound::openForReading(path);
    auto player = AudioPlayer::create(fd, path, mixer);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->path(), path);
    EXPECT_TRUE(isOpen(fd));
    player.reset();
    EXPECT_FALSE(isOpen(fd));
}

// A file whose header states a format the mixer does not play is refused as its player is made, and
// logged once by name however often it is asked for; its descriptor is closed. A real file still
// plays, and one of six channels plays its first two, as it always has.
TEST_F(AudioPlayerTest, RefusesHeadersThatLieAndLogsEachOnce) {
    using test_sound::wavBytes;
    platform::LogCapture log;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes; ///< empty: a FLAC that claims 2^36 - 1 frames
        const char* reason;
    };
    const Case cases[] = {
        {"rate1.wav", wavBytes(1, 1, 1000), "sample rate 1 Hz"},
        {"rate_max.wav", wavBytes(2147483647, 1, 1000), "sample rate 2147483647 Hz"},
        {"channels9.wav", wavBytes(kRate, 9, 100), "9 channels"},
        {"channels255.wav", wavBytes(kRate, 255, 10), "255 channels"},
        {"claims_2^36.flac", {}, "its header claims 68719476735"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(c.bytes.empty() ? test_sound::writeFlacClaiming(path, 1000, (std::uint64_t(1) << 36) - 1)
                                    : test_sound::writeBytes(path, c.bytes));
        for (int i = 0; i < 3; ++i) {
            const int fd = test_sound::openForReading(path);
            EXPECT_EQ(AudioPlayer::create(fd, path, mixer), nullptr);
            EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "left open";
        }
        EXPECT_EQ(log.count("audio: refused sound file " + path + ": "), 1);
        EXPECT_EQ(log.count(c.reason), 1);
    }

    auto honest = constant("honest.wav", 441, 0.5f);
    const std::string six = dir + "/six.wav";
    std::vector<float> frames;
    for (int i = 0; i < 100; ++i)
        frames.insert(frames.end(), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    ASSERT_TRUE(test_sound::writeSamples(six, 6, kRate, frames));
    auto surround = AudioPlayer::create(test_sound::openForReading(six), six, mixer);
    ASSERT_TRUE(honest && surround);
    honest->play();
    std::vector<float> out = render(10);
    EXPECT_NEAR(out[4], 0.5f, 1e-3);
    honest->pause();
    surround->play();
    out = render(10);
    EXPECT_NEAR(out[4], 0.1f, 1e-3);
    EXPECT_NEAR(out[5], 0.2f, 1e-3);
    EXPECT_EQ(log.count("refused"), int(std::size(cases)));
}

/// A sound file in memory, opened through libsndfile's virtual I/O, that counts the bytes read from it
/// and the seeks.
class CountingFile {
public:
    explicit CountingFile(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    /// The file opened for reading (null on failure); the header's reading is not counted.
    SNDFILE* open(SF_INFO& info) {
        SF_VIRTUAL_IO io{&length, &seek, &read, &write, &tell};
        SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, this);
        bytesRead = seeks = 0;
        return file;
    }

    long long bytesRead = 0;
    long long seeks = 0;

private:
    static CountingFile& self(void* user) { return *static_cast<CountingFile*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(self(user).m_bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user) {
        CountingFile& f = self(user);
        ++f.seeks;
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.m_at : length(user);
        f.m_at = std::clamp<sf_count_t>(base + offset, 0, length(user));
        return f.m_at;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user) {
        CountingFile& f = self(user);
        const sf_count_t n = std::min(count, length(user) - f.m_at);
        std::memcpy(out, f.m_bytes.data() + f.m_at, std::size_t(n));
        f.m_at += n;
        f.bytesRead += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return self(user).m_at; }

    std::vector<unsigned char> m_bytes;
    sf_count_t m_at = 0;
};

// However fast a voice claims to be, one callback's mix reads a bounded number of frames and seeks a
// bounded number of times, and a short loop plays from memory rather than by a seek per pass: a voice
// at 2^31 - 1 Hz would otherwise step 48,700 frames (49 passes of a 1,000-frame file, each a seek)
// for every frame mixed, and a long sound at that rate would be over within a frame. Whatever the
// rate, the sound keeps sounding.
TEST(AudioVoice, MixesABoundedAmountWhateverItsRateClaims) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint32_t frames;
        int loops;
    };
    const Case cases[] = {
        {"2^31 - 1 Hz, 1000 frames, looped", 2147483647, 1000, -1},
        {"2^31 - 1 Hz, 40000 frames, once", 2147483647, 40000, 0},
        {"384 kHz, 1 frame, looped", 384000, 1, -1},
        {"384 kHz, 3000 frames, looped", 384000, 3000, -1},
        {"44.1 kHz, 1 frame, looped", kRate, 1, -1},
    };
    constexpr int kCallback = 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFile file(test_sound::wavBytes(c.rate, 1, c.frames, 16384));
        SF_INFO info{};
        SNDFILE* sf = file.open(info);
        ASSERT_NE(sf, nullptr);
        platform::AudioVoice voice(sf, info.channels, info.samplerate, info.frames);
        voice.numberOfLoops = voice.loopsLeft = c.loops;
        std::vector<float> out(2 * kCallback, 0.0f);
        ASSERT_TRUE(voice.mixInto(out.data(), kCallback, kRate)); // the first pass is read here
        file.bytesRead = file.seeks = 0;
        std::fill(out.begin(), out.end(), 0.0f);
        ASSERT_TRUE(voice.mixInto(out.data(), kCallback, kRate));
        EXPECT_LE(file.bytesRead / 2, 16 * kCallback) << "frames read";
        EXPECT_LE(file.seeks, 8);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0.5f), 2 * kCallback) << "the sound sounds throughout";
    }
}

TEST(AudioMixerClock, AdvancesPlayersWithoutADevice) {
    test::ManualClock clock(10.0);
    clock.replacePlatformClock();
    AudioMixer mixer(AudioMixer::Output::Clock);
    std::string path = test_sound::freshDir("clock") + "/tiny.wav";
    ASSERT_TRUE(test_sound::writeConstant(path, 1, kRate, kRate / 10, 0.5f));
    auto player = AudioPlayer::create(test_sound::openForReading(path), path, mixer);
    ASSERT_TRUE(player);
    bool finished = false;
    player->setFinishedCallback([&](AudioPlayer&, bool) { finished = true; });
    player->play();
    clock.advance(0.05);
    mixer.poll();
    EXPECT_TRUE(player->isPlaying());
    clock.advance(0.06);
    mixer.poll();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(finished);
}

} // namespace

namespace {

TEST(AudioMixerDevice, OpensTheDeviceOnTheFirstPlay) {
    test_sound::useHeadlessAudio();
    platform::AudioMixer mixer(platform::AudioMixer::Output::Device);
    std::string path = test_sound::freshDir("device") + "/device.wav";
    ASSERT_TRUE(test_sound::writeConstant(path, 2, 22050, 2205, 0.5f));
    auto player = platform::AudioPlayer::create(test_sound::openForReading(path), path, mixer);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->play());
    EXPECT_EQ(mixer.output(), platform::AudioMixer::Output::Device) << "SDL's dummy driver opens";
    player->pause();
    mixer.setOutput(platform::AudioMixer::Output::Manual); // closes the device
    EXPECT_EQ(mixer.output(), platform::AudioMixer::Output::Manual);
}

} // namespace

namespace {

/// Everything the process writes to its standard error while alive, libraries' own lines included.
class StderrCapture {
public:
    StderrCapture() : m_file(std::tmpfile()), m_saved(::dup(2)) {
        std::fflush(stderr);
        ::dup2(::fileno(m_file), 2);
    }
    ~StderrCapture() {
        restore();
        std::fclose(m_file);
    }
    std::string text() {
        restore();
        std::string out;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            out += char(c);
        return out;
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    std::FILE* m_file;
    int m_saved;
};

TEST(AudioMixerDevice, WithoutAnySoundOutputPlaysSilentlyAndQuietly) {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/snd", ec) && !std::filesystem::is_empty("/dev/snd", ec))
        GTEST_SKIP() << "this machine has a sound card";
    // No sound server either, and no driver chosen: the machine of a player without sound.
    test::TempDir runtime;
    const std::string savedDriver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    const std::string savedRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("PULSE_SERVER");
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);

    std::string written;
    platform::LogCapture log;
    {
        StderrCapture capture;
        AudioMixer mixer(AudioMixer::Output::Device);
        std::string path = test_sound::freshDir("silent") + "/silent.wav";
        ASSERT_TRUE(test_sound::writeConstant(path, 1, kRate, kRate / 10, 0.5f));
        auto player = AudioPlayer::create(test_sound::openForReading(path), path, mixer);
        ASSERT_TRUE(player);
        EXPECT_TRUE(player->play());
        EXPECT_EQ(mixer.output(), AudioMixer::Output::Clock) << "time still moves, so sounds still end";
        written = capture.text();
    }
    EXPECT_EQ(written.find("ALSA"), std::string::npos) << "no probe of the sound libraries: " << written;
    EXPECT_FALSE(log.contains("no output device")) << "the game has said once already that it plays silently";

    if (savedDriver.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    if (savedRuntime.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

} // namespace
