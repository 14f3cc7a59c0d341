#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Why a sound file could not be decoded; Ok when it was.
enum class AudioDecodeStatus { Ok, OpenFailed, TooManyChannels, OutOfMemory, ReadFailed };

/// The status as a short English text ("ok", "open failed", ...), for logs and tests.
const char* audioDecodeStatusName(AudioDecodeStatus status);

/// A sound file decoded to signed 16-bit PCM in native byte order.
struct DecodedAudio {
    AudioDecodeStatus status = AudioDecodeStatus::OpenFailed;
    long error = 0;                    ///< libsndfile's error code when opening or reading failed, else 0
    int channels = 0;                  ///< interleaved channels per frame
    int sampleRate = 0;                ///< frames per second
    std::vector<std::int16_t> samples; ///< exactly the frames that were read × channels

    /// Frames held in samples.
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    /// Bytes held in samples.
    std::size_t byteCount() const { return samples.size() * sizeof(std::int16_t); }
};

/// Decodes every frame of the file open at the descriptor (WAV, AIFF, CAF, FLAC, Ogg, MP3 through
/// libsndfile), which it takes and closes (-1: open failed). A file with more than maxChannels channels
/// is refused (0 accepts any count).
DecodedAudio decodeAudioFile(int fd, int maxChannels = 0);

} // namespace platform
