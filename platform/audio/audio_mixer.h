#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class AudioStream;
struct AudioVoice;

/// Mixes every playing AudioPlayer and every attached AudioStream (a movie's sound) into one stereo
/// stream of floats. The process's players share `shared()`, which plays through an SDL2 audio
/// device; tests make their own in Manual mode and pull the mix with `render`. Finished callbacks wait until the main thread calls `poll`.
class AudioMixer {
public:
    enum class Output {
        Device, ///< an SDL2 audio device pulls the mix (opened at the first play)
        Clock,  ///< no device: `poll` advances the players by the platform clock's time since the last poll
        Manual, ///< only `render` advances the players
    };

    static constexpr int kSampleRate = 44100; ///< frames per second of the mix

    explicit AudioMixer(Output output);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// The process's mixer, made on first use and never destroyed (players may outlive main).
    static AudioMixer& shared();

    Output output() const;
    /// Changes where the mix goes; switching away from Device closes the device.
    void setOutput(Output output);

    /// Mixes `frames` stereo frames (2 × frames floats, interleaved) into out, overwriting it, and
    /// advances every playing player. Called by the device's thread, or by tests.
    void render(float* out, int frames);

    /// Main thread: advances the players in Clock mode, then calls the finished callbacks of the
    /// players that reached their end since the last call. The run loop drives it.
    void poll();

    /// Mixes the stream's frames from now on (a movie's sound), opening the device if needed.
    void attachStream(const std::shared_ptr<AudioStream>& stream);
    /// Stops mixing the stream; once this returns the mixer no longer touches it.
    void detachStream(const AudioStream* stream);

private:
    friend class AudioPlayer;

    /// A player was made: mix its voice from now on.
    void attach(const std::shared_ptr<AudioVoice>& voice);
    /// A player is being destroyed: forget its voice and any pending finished callback.
    void detach(AudioVoice* voice);
    /// A voice starts playing: open the device if it is not open yet.
    void ensureRunning();
    bool openDevice();
    void closeDevice();
    void mixLocked(float* out, int frames);

    std::mutex m_mutex; ///< guards the lists and every voice's changing fields
    std::vector<std::shared_ptr<AudioVoice>> m_voices;
    std::vector<std::shared_ptr<AudioVoice>> m_finished; ///< waiting for `poll`
    std::vector<std::shared_ptr<AudioStream>> m_streams;
    Output m_output;
    std::uint32_t m_device = 0; ///< SDL_AudioDeviceID, 0 when closed
    bool m_owns_audio_subsystem = false;
    double m_last_poll = 0.0;     ///< platform clock seconds of the last Clock-mode advance
    std::vector<float> m_scratch; ///< Clock mode's discarded mix, one device buffer
};

} // namespace platform
