#pragma once

#include <functional>

namespace platform {

/// How the game's sound mixes with other audio of the desktop.
enum class AudioSessionCategory {
    SoloAmbient, ///< the default: the game's sound only
    Ambient,     ///< mixes with audio that other programs play
};

/// The category as text ("solo ambient", "ambient").
const char* audioSessionCategoryName(AudioSessionCategory category);

/// Interruption states passed to the listener.
enum AudioSessionInterruption : int {
    kAudioSessionEndInterruption = 0,
    kAudioSessionBeginInterruption = 1,
};

/// The audio session: the process's category, its active flag, interruptions and whether other
/// audio plays. A desktop has no phone calls or alarms, so interruptions come only from
/// `simulateInterruption` (tests, or the shell when another program takes the screen over).
/// Main thread only.
namespace audio_session {

/// Called with kAudioSessionBeginInterruption or kAudioSessionEndInterruption on the main thread.
using InterruptionListener = std::function<void(int state)>;

/// Installs the interruption listener (replacing any earlier one); true on success.
bool initialize(InterruptionListener listener);
bool isInitialized();

/// Whether other audio was playing; false on a desktop unless a test says otherwise.
bool otherAudioIsPlaying();
void setOtherAudioIsPlayingForTesting(bool playing);

void setCategory(AudioSessionCategory category);
AudioSessionCategory category();

void setActive(bool active);
bool isActive();

/// Calls the listener with the state, as the system would on an interruption.
void simulateInterruption(int state);

/// Back to the state at start-up: no listener, default category, inactive, no other audio.
void resetForTesting();

} // namespace audio_session

} // namespace platform
