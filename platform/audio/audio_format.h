#pragma once
// What the mixer and OpenAL are given to play. A header may claim anything; every route that opens a
// sound file refuses one outside these ranges, so that no header can make the audio thread step
// millions of source frames for each frame it mixes, nor the decoder hold more than it should.

#include "platform/audio/audio_decoder.h"

#include <cstddef>
#include <string>

namespace platform {

/// Far wider than any real file: telephone-quality 8 kHz down to 1 kHz, studio 192 kHz up to 384 kHz.
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 384000;
/// 7.1 sound; the mixer hears the first two channels of a file with more than two.
inline constexpr int kMaxChannels = 8;
/// The longest a streamed file may say it plays: music loops last minutes.
inline constexpr long long kMaxStreamedSeconds = 6 * 60 * 60;

/// A sound file's format as its header states it.
struct AudioFormat {
    int channels = 0;
    int sampleRate = 0;
    long long frames = 0; ///< a length the header does not know is given as the largest count
};

/// Ok, or why a file of this format is not played: BadSampleRate, BadChannelCount, or TooLong when it
/// claims more than maxFrames frames (an unknown length is not a claim: it is bounded as it is read).
AudioDecodeStatus checkAudioFormat(const AudioFormat& format, long long maxFrames);

/// Why the file is refused, in words for the log ("its sample rate 2147483647 Hz is outside ...").
std::string describeRefusal(AudioDecodeStatus status, const AudioFormat& format, long long maxFrames);

/// The most file names remembered as logged; past them a refused file is not logged at all, so that
/// names without end cannot grow the memory.
inline constexpr std::size_t kMaxLoggedRefusals = 256;
/// What the log shows of a name, and what is remembered of it.
inline constexpr std::size_t kLoggedRefusalNameBytes = 256;

/// Logs "audio: refused sound file NAME: WHY" as a warning, the first time the name is refused: a level
/// may ask for the same file at every frame. Thread-safe.
void logRefusedAudioFile(const std::string& name, const std::string& why);

} // namespace platform
