/*
 * Keeps the session's settings in one process-wide record that setters fill and getters read back;
 * nothing here passes them on to an audio device. An interruption runs the stored listener before
 * the call returns. There is no lock, so calls must stay on one thread. Getters also work before
 * initialize and then give the defaults.
 */
#include "platform/audio/audio_session.h"

namespace platform {

const char* audioSessionCategoryName(AudioSessionCategory category) {
    switch (category) {
    case AudioSessionCategory::SoloAmbient:
        return "solo ambient";
    case AudioSessionCategory::Ambient:
        return "ambient";
    }
    // Reached only by a value cast from outside the enumerators.
    return "unknown";
}

namespace audio_session {

namespace {

struct State {
    InterruptionListener listener;
    bool initialized = false;
    bool otherAudio = false;
    AudioSessionCategory category = AudioSessionCategory::SoloAmbient;
    bool active = false;
};

State& state() {
    static State s;
    return s;
}

} // namespace

bool initialize(InterruptionListener listener) {
    state().listener = std::move(listener);
    state().initialized = true;
    return true;
}

bool isInitialized() {
    return state().initialized;
}

bool otherAudioIsPlaying() {
    return state().otherAudio;
}

void setOtherAudioIsPlayingForTesting(bool playing) {
    state().otherAudio = playing;
}

void setCategory(AudioSessionCategory category) {
    state().category = category;
}

AudioSessionCategory category() {
    return state().category;
}

void setActive(bool active) {
    state().active = active;
}

bool isActive() {
    return state().active;
}

void simulateInterruption(int interruption) {
    // Copy: the listener may re-initialise the session while it runs.
    InterruptionListener listener = state().listener;
    // Calling an empty std::function would throw, so without a listener the interruption is
    // dropped.
    if (listener) {
        listener(interruption);
    }
}

void resetForTesting() {
    state() = State{};
}

} // namespace audio_session

} // namespace platform
