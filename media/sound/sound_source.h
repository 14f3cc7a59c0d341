#pragma once

#include "core/vector3.h"

namespace sound {

class SoundBuffer;

/// One OpenAL source, handed out and taken back by `SoundMgr::getSoundSource` and
/// `SoundMgr::releaseSoundSource`; pooled, never destroyed. Positions are in world units
/// (pixels × 0.003125), the listener's space.
class SoundSource {
public:
    /// Sets OpenAL up and asks it for a source; when OpenAL refuses, the source has name 0 and plays
    /// nothing.
    SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    /// Clears a pending OpenAL error and starts playing.
    void play();
    void stop();
    bool isPlaying() const;
    void setLoops(bool loops);
    void setPosition(const Vector3<float>& position); ///< world units
    void setPitch(float pitch);                       ///< 1 is the recorded pitch
    void setVolume(float gain);                       ///< 0 silent to 1 full
    /// Attaches a buffer (null detaches); the source holds one reference on the attached buffer.
    void setBuffer(SoundBuffer* buffer);
    /// No buffer, no looping, pitch 1, gain 1, position (0, 0, 0).
    void resetAllParameters();

    /// Asks OpenAL again for a source when this one has none; true when it has one.
    bool ensureSourceName();

    unsigned getSourceName() const { return m_source; }
    float getVolume() const { return m_gain; }
    float getPitch() const { return m_pitch; }
    bool getLoops() const { return m_loops; }
    SoundBuffer* getBuffer() const { return m_buffer; }

private:
    unsigned m_source = 0;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    bool m_loops = false;
    SoundBuffer* m_buffer = nullptr;
};

} // namespace sound
