#include "platform/audio/audio_decoder.h"

#include "platform/audio/audio_format.h"

#include <algorithm>
#include <new>
#include <sndfile.h>

namespace platform {

const char* audioDecodeStatusName(AudioDecodeStatus status) {
    switch (status) {
    case AudioDecodeStatus::Ok:
        return "ok";
    case AudioDecodeStatus::OpenFailed:
        return "open failed";
    case AudioDecodeStatus::TooManyChannels:
        return "too many channels";
    case AudioDecodeStatus::OutOfMemory:
        return "out of memory";
    case AudioDecodeStatus::ReadFailed:
        return "read failed";
    case AudioDecodeStatus::BadSampleRate:
        return "sample rate out of range";
    case AudioDecodeStatus::BadChannelCount:
        return "channel count out of range";
    case AudioDecodeStatus::TooLong:
        return "too long";
    }
    return "unknown";
}

namespace {

constexpr sf_count_t kChunkFrames = 4096;
// A header may claim any length; reserve no more than a minute of stereo up front and grow past it.
constexpr sf_count_t kMaxReservedFrames = 48000 * 60;

} // namespace

DecodedAudio decodeAudioFile(int fd, int maxChannels, std::size_t maxBytes) {
    DecodedAudio result;
    if (fd < 0) {
        result.error = SF_ERR_SYSTEM;
        return result;
    }
    SF_INFO info{};
    // Told to close the descriptor, libsndfile does so at sf_close and when the open fails.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        result.error = sf_error(nullptr);
        return result;
    }
    result.channels = info.channels;
    result.sampleRate = info.samplerate;
    const AudioFormat format{info.channels, info.samplerate, info.frames};
    const std::size_t maxSamples = maxBytes / sizeof(std::int16_t);
    const long long maxFrames = static_cast<long long>(maxSamples / std::max(info.channels, 1));
    result.status = checkAudioFormat(format, maxFrames);
    if (result.status == AudioDecodeStatus::Ok && maxChannels > 0 && info.channels > maxChannels) {
        result.status = AudioDecodeStatus::TooManyChannels;
    }
    if (result.status != AudioDecodeStatus::Ok) {
        if (result.status != AudioDecodeStatus::TooManyChannels) {
            result.refusal = describeRefusal(result.status, format, maxFrames);
        }
        sf_close(file);
        return result;
    }
    // Float files read as integers must be scaled, or every sample clips to the extremes.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    // Read chunk by chunk rather than trusting the header's length (compressed formats only estimate
    // it, and some do not know it), so the samples hold exactly what was decoded and nothing
    // uninitialised, and never more than maxBytes whatever the header said.
    bool tooLong = false;
    try {
        if (info.frames > 0) {
            result.samples.reserve(static_cast<std::size_t>(std::min({info.frames, kMaxReservedFrames,
                                                                      static_cast<sf_count_t>(maxFrames)})) *
                                   info.channels);
        }
        std::vector<short> chunk(static_cast<std::size_t>(kChunkFrames) * info.channels);
        for (;;) {
            sf_count_t got = sf_readf_short(file, chunk.data(), kChunkFrames);
            if (got <= 0) {
                break;
            }
            const std::size_t count = static_cast<std::size_t>(got) * info.channels;
            if (result.samples.size() + count > maxSamples) {
                tooLong = true;
                break;
            }
            result.samples.insert(result.samples.end(), chunk.begin(), chunk.begin() + count);
        }
    } catch (const std::bad_alloc&) {
        result.samples = {};
        result.status = AudioDecodeStatus::OutOfMemory;
        sf_close(file);
        return result;
    }
    if (tooLong) {
        result.samples = {};
        result.status = AudioDecodeStatus::TooLong;
        result.refusal = describeRefusal(result.status, format, maxFrames);
        sf_close(file);
        return result;
    }
    int readError = sf_error(file);
    sf_close(file);
    if (readError != SF_ERR_NO_ERROR && result.samples.empty()) {
        result.error = readError;
        result.status = AudioDecodeStatus::ReadFailed;
        return result;
    }
    result.status = AudioDecodeStatus::Ok;
    return result;
}

} // namespace platform
