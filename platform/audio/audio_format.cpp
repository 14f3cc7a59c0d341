/*
 * Judges a sound file's stated format against the limits and words a refusal for the log. A caller
 * passes the header's numbers and its own frame limit to the check, hands a failing status with
 * the same arguments to the describer, and gives that text to the logger. Only the logger keeps
 * state: a set of names shared by the process behind a mutex.
 */
#include "platform/audio/audio_format.h"

#include "platform/log.h"

#include <limits>
#include <mutex>
#include <set>

namespace platform {

namespace {

constexpr long long kUnknownLength = std::numeric_limits<long long>::max();

} // namespace

AudioDecodeStatus checkAudioFormat(const AudioFormat& format, long long maxFrames) {
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate) {
        return AudioDecodeStatus::BadSampleRate;
    }
    if (format.channels < 1 || format.channels > kMaxChannels) {
        return AudioDecodeStatus::BadChannelCount;
    }
    // The unknown-length marker is the largest long long, so without the first test it would count
    // as TooLong under any smaller limit. A count equal to maxFrames passes.
    if (format.frames != kUnknownLength && format.frames > maxFrames) {
        return AudioDecodeStatus::TooLong;
    }
    return AudioDecodeStatus::Ok;
}

std::string describeRefusal(AudioDecodeStatus status, const AudioFormat& format, long long maxFrames) {
    switch (status) {
    case AudioDecodeStatus::BadSampleRate:
        return "its sample rate " + std::to_string(format.sampleRate) + " Hz is outside " +
               std::to_string(kMinSampleRate) + ".." + std::to_string(kMaxSampleRate) + " Hz";
    case AudioDecodeStatus::BadChannelCount:
        return "its " + std::to_string(format.channels) + " channels are outside 1.." +
               std::to_string(kMaxChannels);
    case AudioDecodeStatus::TooLong: {
        std::string text = "it is longer than the " + std::to_string(maxFrames) + " frames allowed";
        if (format.frames != kUnknownLength && format.frames > maxFrames) {
            text += " (its header claims " + std::to_string(format.frames) + ")";
        }
        return text;
    }
    default:
        return audioDecodeStatusName(status);
    }
}

void logRefusedAudioFile(const std::string& name, const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> logged;
    const std::string shown = name.substr(0, kLoggedRefusalNameBytes);
    {
        std::lock_guard lock(mutex);
        // The size test runs first, so a full set gains no more names. Names that agree in their
        // first kLoggedRefusalNameBytes bytes count as one.
        if (logged.size() >= kMaxLoggedRefusals || !logged.insert(shown).second) {
            return;
        }
    }
    log(LogLevel::Warning, "audio: refused sound file %s: %s", shown.c_str(), why.c_str());
}

} // namespace platform
