#pragma once
// Writes small sound files for tests with libsndfile, so that each test shows the exact samples it
// plays or decodes.

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_sound {

/// A folder for a test's sound files under the test output directory (or /tmp), created empty. Its
/// name carries the process id: tests run in parallel processes and must not empty each other's folder.
inline std::string freshDir(const std::string& name) {
    const char* base = std::getenv("ZD_TEST_OUTPUT_DIR");
    std::filesystem::path dir =
        std::filesystem::path(base ? base : "/tmp") / "sound" / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

/// Writes interleaved samples in [-1, 1]; format defaults to 16-bit WAV. True on success.
inline bool writeSamples(const std::string& path, int channels, int rate, const std::vector<float>& samples,
                         int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

/// The file opened for reading by its name, as a decoder takes it: the descriptor, or -1.
inline int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

/// `frames` frames of one value on every channel.
inline bool writeConstant(const std::string& path, int channels, int rate, int frames, float value) {
    return writeSamples(path, channels, rate,
                        std::vector<float>(static_cast<std::size_t>(frames) * channels, value));
}

/// A mono sine tone.
inline bool writeTone(const std::string& path, int rate, int frames, float hz = 440.0f,
                      float amplitude = 0.5f) {
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) {
        samples[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * i / rate);
    }
    return writeSamples(path, 1, rate, samples);
}

/// A committed fixture of tests/fixtures/sound; found beside this header when the test runs without
/// the usual environment.
inline std::string fixture(const std::string& name) {
    if (const char* dir = std::getenv("ZD_TEST_FIXTURES_DIR")) {
        return std::string(dir) + "/sound/" + name;
    }
    return (std::filesystem::path(__FILE__).parent_path() / "../../fixtures/sound" / name).lexically_normal();
}

/// Headless sound even when a test program runs outside ctest: OpenAL Soft's null backend and SDL's
/// dummy audio driver, unless the caller chose otherwise.
inline void useHeadlessAudio() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

} // namespace test_sound
