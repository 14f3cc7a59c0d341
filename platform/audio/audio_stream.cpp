/*
 * Queues stereo frames in a fixed ring that write fills and mixInto drains. The oldest frame's
 * index and the count describe the whole queue, which tells a full ring from an empty one. Both
 * sides take the stream's own mutex, since they may run on different threads.
 */
#include "platform/audio/audio_stream.h"

#include <algorithm>

namespace platform {

// At least one frame, so that the modulo by the capacity never divides by zero.
AudioStream::AudioStream(std::size_t capacityFrames) : m_ring(2 * std::max<std::size_t>(capacityFrames, 1)) {}

std::size_t AudioStream::write(const float* stereo, std::size_t frames) {
    std::lock_guard lock(m_mutex);
    const std::size_t cap = m_ring.size() / 2;
    std::size_t n = std::min(frames, cap - m_count);
    // With capacity 8, read 6 and count 3, the end is 9 % 8 = 1, and at most 5 frames go into
    // slots 1 to 5, short of the oldest.
    std::size_t end = (m_read + m_count) % cap;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = (end + i) % cap;
        m_ring[2 * at] = stereo[2 * i];
        m_ring[2 * at + 1] = stereo[2 * i + 1];
    }
    m_count += n;
    return n;
}

std::size_t AudioStream::buffered() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

std::size_t AudioStream::space() const {
    std::lock_guard lock(m_mutex);
    return m_ring.size() / 2 - m_count;
}

void AudioStream::setPlaying(bool playing) {
    std::lock_guard lock(m_mutex);
    m_playing = playing;
}

bool AudioStream::isPlaying() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void AudioStream::setVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

long long AudioStream::framesPlayed() const {
    std::lock_guard lock(m_mutex);
    return m_played;
}

void AudioStream::clear() {
    std::lock_guard lock(m_mutex);
    m_read = 0;
    // The played count is kept, so framesPlayed never steps back.
    m_count = 0;
}

void AudioStream::mixInto(float* out, int frames) {
    std::lock_guard lock(m_mutex);
    if (!m_playing || frames <= 0) {
        return;
    }
    const std::size_t cap = m_ring.size() / 2;
    std::size_t n = std::min<std::size_t>(std::size_t(frames), m_count);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = (m_read + i) % cap;
        // Added, not assigned, because other streams and voices share this buffer.
        out[2 * i] += m_ring[2 * at] * m_volume;
        out[2 * i + 1] += m_ring[2 * at + 1] * m_volume;
    }
    m_read = (m_read + n) % cap;
    m_count -= n;
    m_played += static_cast<long long>(n);
}

} // namespace platform
