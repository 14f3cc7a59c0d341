#include "platform/audio/audio_decoder.h"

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
    }
    return "unknown";
}

namespace {

constexpr sf_count_t kChunkFrames = 4096;
// A header may claim any length; reserve no more than a minute of stereo up front and grow past it.
constexpr sf_count_t kMaxReservedFrames = 48000 * 60;

} // namespace

DecodedAudio decodeAudioFile(int fd, int maxChannels) {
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
    if (info.channels <= 0 || (maxChannels > 0 && info.channels > maxChannels)) {
        result.status = AudioDecodeStatus::TooManyChannels;
        sf_close(file);
        return result;
    }
    // Float files read as integers must be scaled, or every sample clips to the extremes.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

    // Read chunk by chunk rather than trusting the header's length (compressed formats only estimate
    // it), so the samples hold exactly what was decoded and nothing uninitialised.
    try {
        if (info.frames > 0) {
            result.samples.reserve(static_cast<std::size_t>(std::min(info.frames, kMaxReservedFrames)) *
                                   info.channels);
        }
        std::vector<short> chunk(static_cast<std::size_t>(kChunkFrames) * info.channels);
        for (;;) {
            sf_count_t got = sf_readf_short(file, chunk.data(), kChunkFrames);
            if (got <= 0) {
                break;
            }
            result.samples.insert(result.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        }
    } catch (const std::bad_alloc&) {
        result.samples = {};
        result.status = AudioDecodeStatus::OutOfMemory;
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
