#include "platform/audio/audio_mixer.h"

#include "platform/audio/audio_player.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/audio_voice.h"
#include "platform/audio/sound_card.h"
#include "platform/clock.h"
#include "platform/log.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

constexpr int kDeviceFrames = 1024;
// Clock mode never catches up on more than this, so a long stall does not mix minutes at once.
constexpr double kMaxClockStep = 0.5;

void deviceCallback(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    int frames = bytes / static_cast<int>(2 * sizeof(float));
    mixer->render(out, frames);
    for (int i = 0; i < 2 * frames; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

} // namespace

AudioMixer::AudioMixer(Output output) : m_output(output), m_last_poll(clockSeconds()) {}

AudioMixer::~AudioMixer() {
    closeDevice();
}

AudioMixer& AudioMixer::shared() {
    static AudioMixer* mixer = new AudioMixer(Output::Device);
    return *mixer;
}

AudioMixer::Output AudioMixer::output() const {
    return m_output;
}

void AudioMixer::setOutput(Output output) {
    if (output != Output::Device) {
        closeDevice();
    }
    std::lock_guard lock(m_mutex);
    m_output = output;
    m_last_poll = clockSeconds();
}

bool AudioMixer::openDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            return false;
        }
        m_owns_audio_subsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware wants behind the callback.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void AudioMixer::closeDevice() {
    // Never under m_mutex: closing waits for the device thread, which may be waiting for the mutex.
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_owns_audio_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_owns_audio_subsystem = false;
    }
}

void AudioMixer::ensureRunning() {
    if (m_output != Output::Device || m_device != 0) {
        return;
    }
    // Without a sound card or server, SDL's probe of ALSA makes libasound print a screenful of its own
    // errors; the game has already said once that it plays without sound. A driver chosen by the
    // caller is always tried.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool probe = (driver != nullptr && *driver != '\0') || soundOutputAvailable();
    if (!probe || !openDevice()) {
        // Keep time moving without a device, so that sounds still end and report it.
        if (probe)
            log(LogLevel::Warning, "audio: no output device (%s); sounds play silently", SDL_GetError());
        closeDevice();
        std::lock_guard lock(m_mutex);
        m_output = Output::Clock;
        m_last_poll = clockSeconds();
    }
}

void AudioMixer::attach(const std::shared_ptr<AudioVoice>& voice) {
    std::lock_guard lock(m_mutex);
    m_voices.push_back(voice);
}

void AudioMixer::detach(AudioVoice* voice) {
    std::lock_guard lock(m_mutex);
    voice->owner = nullptr;
    auto same = [voice](const std::shared_ptr<AudioVoice>& v) { return v.get() == voice; };
    std::erase_if(m_voices, same);
    std::erase_if(m_finished, same);
}

void AudioMixer::attachStream(const std::shared_ptr<AudioStream>& stream) {
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_streams.begin(), m_streams.end(), stream) == m_streams.end()) {
            m_streams.push_back(stream);
        }
    }
    ensureRunning();
}

void AudioMixer::detachStream(const AudioStream* stream) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_streams, [stream](const std::shared_ptr<AudioStream>& s) { return s.get() == stream; });
}

void AudioMixer::mixLocked(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    for (const auto& stream : m_streams) {
        stream->mixInto(out, frames);
    }
    for (const auto& voice : m_voices) {
        if (!voice->playing) {
            continue;
        }
        if (!voice->mixInto(out, frames, kSampleRate)) {
            voice->playing = false;
            voice->rewind();
            m_finished.push_back(voice);
        }
    }
}

void AudioMixer::render(float* out, int frames) {
    std::lock_guard lock(m_mutex);
    mixLocked(out, frames);
}

void AudioMixer::poll() {
    int due = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_output == Output::Clock) {
            double now = clockSeconds();
            double elapsed = now - m_last_poll;
            m_last_poll = now;
            due = static_cast<int>(std::min(elapsed, kMaxClockStep) * kSampleRate);
        }
    }
    // One device buffer at a time, as a device's thread mixes, the lock free in between: whoever
    // waits on the mixer never waits for more than one buffer's mix.
    while (due > 0) {
        const int frames = std::min(due, kDeviceFrames);
        m_scratch.resize(2 * static_cast<std::size_t>(frames));
        std::lock_guard lock(m_mutex);
        mixLocked(m_scratch.data(), frames);
        due -= frames;
    }
    std::vector<std::shared_ptr<AudioVoice>> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    for (const auto& voice : finished) {
        // Re-read the owner each time: an earlier callback may have destroyed this player.
        AudioPlayer* owner = nullptr;
        {
            std::lock_guard lock(m_mutex);
            owner = voice->owner;
        }
        if (owner && owner->m_on_finished) {
            owner->m_on_finished(*owner, true);
        }
    }
}

} // namespace platform
