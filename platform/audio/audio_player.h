#pragma once

#include "platform/audio/audio_mixer.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct AudioVoice;

/// A system audio player for one sound file: streams it from disk through the mixer, with loops,
/// volume, pause and a finished callback. It is independent of OpenAL, so the listener gain never
/// touches it. Main thread only.
class AudioPlayer {
public:
    /// Called on the main thread (from `AudioMixer::poll`) when the sound played to its end.
    using FinishedCallback = std::function<void(AudioPlayer& player, bool successfully)>;

    /// Streams the file open at the descriptor, which it takes: the player closes it, or it is closed at
    /// once when the file cannot be decoded (a descriptor of -1 gives null too). The file is read from
    /// the descriptor alone, so whoever opened it decided what is played; path only names it
    /// (`path()`). Null when it cannot be decoded, or when its format is outside what the mixer plays
    /// (audio_format.h), which is logged once per path.
    static std::unique_ptr<AudioPlayer> create(int fd, const std::string& path,
                                               AudioMixer& mixer = AudioMixer::shared());
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    /// -1 loops without end; 0 plays once; n > 0 plays n more times after the first.
    void setNumberOfLoops(int loops);
    int numberOfLoops() const;
    void setFinishedCallback(FinishedCallback callback);

    /// Starts or resumes playing from the current position.
    bool play();
    /// Stops playing and keeps the position, so that `play` resumes there.
    void pause();
    /// As `pause`: the position is kept.
    void stop();
    /// Reads ahead so that `play` starts at once.
    bool prepareToPlay();
    bool isPlaying() const;

    void setVolume(float volume); ///< 0 silent to 1 full; applies from the next mixed frame
    float volume() const;

    double duration() const;    ///< seconds in one pass
    double currentTime() const; ///< seconds into the current pass
    const std::string& path() const { return m_path; }

private:
    friend class AudioMixer;
    AudioPlayer(AudioMixer& mixer, std::shared_ptr<AudioVoice> voice, std::string path);

    AudioMixer& m_mixer;
    std::shared_ptr<AudioVoice> m_voice;
    std::string m_path;
    FinishedCallback m_on_finished;
};

} // namespace platform
