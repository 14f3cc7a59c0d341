#include "platform/audio/audio_voice.h"

#include "platform/audio/audio_format.h"

#include <algorithm>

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
    if (m_chunk_pos >= m_chunk_frames && !nextChunk()) {
        return false;
    }
    const float* src = &m_chunk[m_chunk_pos * channels];
    frame[0] = src[0];
    frame[1] = channels > 1 ? src[1] : src[0];
    ++m_chunk_pos;
    return true;
}

bool AudioVoice::nextChunk() {
    if (!m_chunk_is_whole_pass) {
        const bool fromStart = m_read_at_start;
        if (readChunk() > 0) {
            return true;
        }
        if (fromStart) {
            return false; // nothing to play at all
        }
        // The end of a pass: a chunk begun at the start holds all of it.
        m_chunk_is_whole_pass = m_chunk_from_start;
    }
    if (!startNextPass()) {
        return false;
    }
    if (m_chunk_is_whole_pass) {
        m_chunk_pos = 0;
        return true;
    }
    sf_seek(file, 0, SEEK_SET);
    m_read_at_start = true;
    return readChunk() > 0;
}

sf_count_t AudioVoice::readChunk() {
    // Appends while the chunk has room. A read that finds the end zero-fills what it was offered, so
    // only the room is offered: a chunk begun at the pass's start keeps the whole of a short pass.
    if (m_read_at_start || m_chunk_frames >= static_cast<std::size_t>(kChunkFrames)) {
        m_chunk_frames = m_chunk_pos = 0;
        m_chunk_from_start = m_read_at_start;
    }
    const sf_count_t got = sf_readf_float(file, m_chunk.data() + m_chunk_frames * channels,
                                          kChunkFrames - static_cast<sf_count_t>(m_chunk_frames));
    m_read_at_start = false;
    if (got > 0) {
        m_chunk_frames += static_cast<std::size_t>(got);
    }
    return got;
}

bool AudioVoice::startNextPass() {
    if (loopsLeft == 0) {
        return false;
    }
    if (loopsLeft > 0) {
        --loopsLeft;
    }
    position = 0;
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
    if (m_chunk_is_whole_pass) {
        m_chunk_pos = 0;
    } else {
        sf_seek(file, 0, SEEK_SET);
        m_read_at_start = true;
        m_chunk_frames = m_chunk_pos = 0;
    }
    m_primed = false;
    position = 0;
    loopsLeft = numberOfLoops;
}

bool AudioVoice::mixInto(float* out, int count, int outRate) {
    prime();
    // Linear interpolation between neighbouring frames: plenty for effects and music resampled to
    // the mixer's rate, and it never reads ahead more than one frame. However fast the voice claims
    // to be, a mixed frame steps over no more source frames than the fastest file played.
    const double step = static_cast<double>(std::min(sampleRate, kMaxSampleRate)) / outRate;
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
