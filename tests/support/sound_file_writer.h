#pragma once
// Writes small sound files for tests with libsndfile, so that each test shows the exact samples it
// plays or decodes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

/// The bytes of a 16-bit PCM WAV made byte by byte, so that its header may state what no encoder
/// writes: any rate and channel count, and a data length other than that of the frames that follow
/// (`claimedDataBytes`, by default the truth). Every sample is `sample`.
inline std::vector<unsigned char> wavBytes(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames,
                                           std::int16_t sample = 16384, std::int64_t claimedDataBytes = -1) {
    const std::uint32_t dataBytes = frames * channels * 2u;
    const std::uint32_t claimed =
        claimedDataBytes < 0 ? dataBytes : static_cast<std::uint32_t>(claimedDataBytes);
    std::vector<unsigned char> out;
    out.reserve(44 + std::size_t(frames) * channels * 2);
    auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(four[i]));
    };
    auto le = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    text("RIFF");
    le(36u + claimed, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2); // PCM
    le(channels, 2);
    le(rate, 4);
    le(std::uint64_t(rate) * channels * 2u, 4); // bytes a second, as wrong as the rate
    le(channels * 2u, 2);
    le(16, 2);
    text("data");
    le(claimed, 4);
    for (std::uint64_t i = 0; i < std::uint64_t(frames) * channels; ++i)
        le(static_cast<std::uint16_t>(sample), 2);
    return out;
}

/// Writes the bytes as the file at path. True on success.
inline bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

/// A mono 16-bit FLAC of `frames` frames of one value whose stream header claims `claimedFrames`
/// instead (0: a length the header does not know, as a streaming encoder leaves it). True on success.
inline bool writeFlacClaiming(const std::string& path, int frames, std::uint64_t claimedFrames,
                              int rate = 44100) {
    if (!writeSamples(path, 1, rate, std::vector<float>(frames, 0.5f), SF_FORMAT_FLAC | SF_FORMAT_PCM_16)) {
        return false;
    }
    // "fLaC", the first block's 4-byte header, then STREAMINFO: the total is its 36 bits from the low
    // half of byte 13 on.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char info[26];
    if (!file.read(reinterpret_cast<char*>(info), sizeof info)) {
        return false;
    }
    info[21] = static_cast<unsigned char>((info[21] & 0xf0) | ((claimedFrames >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        info[22 + i] = static_cast<unsigned char>(claimedFrames >> (8 * (3 - i)));
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(info), sizeof info);
    return bool(file);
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
