#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Why a sound file could not be decoded; Ok when it was.
/// BadSampleRate, BadChannelCount and TooLong: the header states a format outside what is played (see
/// audio_format.h); TooManyChannels: more than the caller takes, though within it.
enum class AudioDecodeStatus {
    Ok,
    OpenFailed,
    TooManyChannels,
    OutOfMemory,
    ReadFailed,
    BadSampleRate,
    BadChannelCount,
    TooLong,
};

/// The status as a short English text ("ok", "open failed", ...), for logs and tests.
const char* audioDecodeStatusName(AudioDecodeStatus status);

/// A sound file decoded to signed 16-bit PCM in native byte order.
struct DecodedAudio {
    AudioDecodeStatus status = AudioDecodeStatus::OpenFailed;
    long error = 0;                    ///< libsndfile's error code when opening or reading failed, else 0
    int channels = 0;                  ///< interleaved channels per frame
    int sampleRate = 0;                ///< frames per second
    std::vector<std::int16_t> samples; ///< exactly the frames that were read × channels
    std::string refusal;               ///< why a format outside what is played was refused, for the log

    /// Frames held in samples.
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    /// Bytes held in samples.
    std::size_t byteCount() const { return samples.size() * sizeof(std::int16_t); }
};

/// The most a decoded file may hold: minutes of stereo, where the game's effects last seconds.
inline constexpr std::size_t kMaxDecodedBytes = std::size_t(64) << 20;

/// Decodes every frame of the file open at the descriptor (WAV, AIFF, CAF, FLAC, Ogg, MP3 through
/// libsndfile), which it takes and closes (-1: open failed). A file with more than maxChannels channels
/// is refused (0 accepts any count the mixer plays), as is one whose rate or channels are outside what
/// is played, or that claims or decodes to more than maxBytes of samples.
DecodedAudio decodeAudioFile(int fd, int maxChannels = 0, std::size_t maxBytes = kMaxDecodedBytes);

} // namespace platform
