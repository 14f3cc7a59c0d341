#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace platform {

/// A queue of stereo frames at the mixer's rate that one producer (a movie's decoder, on the main
/// thread) fills and an AudioMixer drains while it plays. Its capacity is fixed when it is made, so a
/// producer can never make it grow; what does not fit is refused and offered again later.
/// Thread-safe.
class AudioStream {
public:
    /// `capacityFrames` stereo frames are allocated once, here.
    explicit AudioStream(std::size_t capacityFrames);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    /// Appends up to `frames` interleaved stereo frames; returns how many fitted.
    std::size_t write(const float* stereo, std::size_t frames);
    std::size_t capacity() const { return m_ring.size() / 2; } ///< frames
    std::size_t buffered() const; ///< frames waiting to be heard
    std::size_t space() const;    ///< frames that `write` would take now

    /// A stream that is not playing is silent and keeps what it holds.
    void setPlaying(bool playing);
    bool isPlaying() const;
    void setVolume(float volume); ///< 0 silent to 1 full
    /// Frames heard since the stream was made (an empty queue while playing is heard as silence
    /// and not counted).
    long long framesPlayed() const;
    /// Forgets everything queued.
    void clear();

    /// Adds up to `frames` queued frames into out (interleaved stereo); called by the mixer.
    void mixInto(float* out, int frames);

private:
    mutable std::mutex m_mutex;
    std::vector<float> m_ring;  ///< 2 floats per frame
    std::size_t m_read = 0;     ///< frame index of the oldest queued frame
    std::size_t m_count = 0;    ///< frames queued
    bool m_playing = false;
    float m_volume = 1.0f;
    long long m_played = 0;
};

} // namespace platform
