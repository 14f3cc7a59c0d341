#include "platform/audio/audio_voice.h"

namespace platform {

namespace {

constexpr sf_count_t kChunkFrames = 2048;

} // namespace

AudioVoice::AudioVoice(SNDFILE* file, int channels, int sampleRate, long long frames)
    : file(file), channels(channels), sampleRate(sampleRate), frames(frames),
      m_chunk(static_cast<std::size_t>(kChunkFrames) * channels) {}

AudioVoice::~AudioVoice() {
    sf_close(file);
}

bool AudioVoice::readFrame(float frame[2]) {
    if (m_chunk_pos >= m_chunk_frames) {
        sf_count_t got = sf_readf_float(file, m_chunk.data(), kChunkFrames);
        if (got <= 0) {
            if (loopsLeft == 0) {
                return false;
            }
            if (loopsLeft > 0) {
                --loopsLeft;
            }
            sf_seek(file, 0, SEEK_SET);
            position = 0;
            got = sf_readf_float(file, m_chunk.data(), kChunkFrames);
            if (got <= 0) {
                return false;
            }
        }
        m_chunk_frames = static_cast<std::size_t>(got);
        m_chunk_pos = 0;
    }
    const float* src = &m_chunk[m_chunk_pos * channels];
    frame[0] = src[0];
    frame[1] = channels > 1 ? src[1] : src[0];
    ++m_chunk_pos;
    return true;
}

void AudioVoice::prime() {
    if (m_primed) {
        return;
    }
    m_frac = 0.0;
    m_next_is_end = false;
    if (!readFrame(m_cur)) {
        m_cur[0] = m_cur[1] = 0.0f;
        m_next_is_end = true;
    }
    if (!m_next_is_end && !readFrame(m_next)) {
        m_next[0] = m_next[1] = 0.0f;
        m_next_is_end = true;
    }
    m_primed = true;
}

void AudioVoice::rewind() {
    sf_seek(file, 0, SEEK_SET);
    m_chunk_frames = m_chunk_pos = 0;
    m_primed = false;
    position = 0;
    loopsLeft = numberOfLoops;
}

bool AudioVoice::mixInto(float* out, int count, int outRate) {
    prime();
    // Linear interpolation between neighbouring frames: plenty for effects and music resampled to
    // the mixer's rate, and it never reads ahead more than one frame.
    const double step = static_cast<double>(sampleRate) / outRate;
    for (int i = 0; i < count; ++i) {
        float f = static_cast<float>(m_frac);
        out[2 * i] += (m_cur[0] + (m_next[0] - m_cur[0]) * f) * volume;
        out[2 * i + 1] += (m_cur[1] + (m_next[1] - m_cur[1]) * f) * volume;
        m_frac += step;
        while (m_frac >= 1.0) {
            m_frac -= 1.0;
            if (m_next_is_end) {
                return false;
            }
            m_cur[0] = m_next[0];
            m_cur[1] = m_next[1];
            ++position;
            if (!readFrame(m_next)) {
                m_next[0] = m_next[1] = 0.0f;
                m_next_is_end = true;
            }
        }
    }
    return true;
}

} // namespace platform
