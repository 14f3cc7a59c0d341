/*
 * Keeps gain, pitch, looping and buffer both in members and in an OpenAL source, so that the
 * settings outlive a refusal by OpenAL. The setters store the value and pass it on at once;
 * ensureSourceName copies the stored values to a source obtained later.
 */
#include "media/sound/sound_source.h"

#include "media/sound/openal.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_mgr.h"

namespace sound {

SoundSource::SoundSource() {
    ensureSourceName();
}

// Does nothing when a name exists, so it can be called again at will.
bool SoundSource::ensureSourceName() {
    if (m_source != 0) {
        return true;
    }
    initOpenAL();
    // A refused source (no context, or OpenAL's limit reached) leaves the name 0: every call on it
    // then fails harmlessly instead of touching some other source.
    const ALuint source = makeSource();
    if (source == 0) {
        return false;
    }
    m_source = source;
    // A setVolume(0.5) made while the name was 0 reached only m_gain; here it reaches the new
    // source.
    alSourcef(m_source, AL_GAIN, m_gain);
    alSourcef(m_source, AL_PITCH, m_pitch);
    alSourcei(m_source, AL_LOOPING, m_loops ? AL_TRUE : AL_FALSE);
    alSourcei(m_source, AL_BUFFER, m_buffer ? static_cast<ALint>(m_buffer->getBufferName()) : 0);
    return true;
}

void SoundSource::play() {
    alGetError();
    alSourcePlay(m_source);
}

void SoundSource::stop() {
    alSourceStop(m_source);
}

bool SoundSource::isPlaying() const {
    // Starts as stopped, so a query that writes nothing reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return m_source != 0 && state == AL_PLAYING;
}

void SoundSource::setLoops(bool loops) {
    m_loops = loops;
    AL_CHECK(alSourcei(m_source, AL_LOOPING, loops ? AL_TRUE : AL_FALSE));
}

void SoundSource::setPosition(const Vector3<float>& position) {
    AL_CHECK(alSource3f(m_source, AL_POSITION, position.x, position.y, position.z));
}

void SoundSource::setPitch(float pitch) {
    m_pitch = pitch;
    AL_CHECK(alSourcef(m_source, AL_PITCH, pitch));
}

void SoundSource::setVolume(float gain) {
    m_gain = gain;
    AL_CHECK(alSourcef(m_source, AL_GAIN, gain));
}

void SoundSource::setBuffer(SoundBuffer* buffer) {
    // OpenAL refuses to change the buffer of a playing or paused source, so it is stopped first.
    alSourceStop(m_source);
    // Must come before m_buffer is overwritten: the reference to drop belongs to the old buffer.
    SoundMgr::adjustBufferCount(m_buffer, -1);
    m_buffer = buffer;
    SoundMgr::adjustBufferCount(m_buffer, +1);
    AL_CHECK(alSourcei(m_source, AL_BUFFER, buffer ? static_cast<ALint>(buffer->getBufferName()) : 0));
}

// Goes through the setters so that members and OpenAL stay equal; setBuffer comes first and
// silences the source before the rest changes.
void SoundSource::resetAllParameters() {
    setBuffer(nullptr);
    setLoops(false);
    setPitch(1.0f);
    setVolume(1.0f);
    setPosition(Vector3<float>(0.0f, 0.0f, 0.0f));
}

} // namespace sound
