/*
 * Turns an open descriptor into a player whose voice the mixer reads from. The player and the
 * mixer share the voice, and the mixer's mutex guards its changing fields, so the controls here
 * lock that mutex rather than one of their own. Changes are therefore heard from the next buffer
 * mixed.
 */
#include "platform/audio/audio_player.h"

#include "platform/audio/audio_format.h"
#include "platform/audio/audio_voice.h"

#include <algorithm>
#include <sndfile.h>

namespace platform {

std::unique_ptr<AudioPlayer> AudioPlayer::create(int fd, const std::string& path, AudioMixer& mixer) {
    if (fd < 0) {
        return nullptr;
    }
    SF_INFO info{};
    // Told to close the descriptor, libsndfile does so at sf_close and when the open fails.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        return nullptr;
    }
    // Streamed, a file holds no memory however long; a length past any music's is a lying header.
    const AudioFormat format{info.channels, info.samplerate, info.frames};
    // The limit scales with the file's own rate: 21600 seconds at 44100 Hz allow 952560000 frames.
    // The clamp keeps a negative rate from giving a negative limit.
    const long long maxFrames = kMaxStreamedSeconds * std::max(info.samplerate, 0);
    const AudioDecodeStatus status = checkAudioFormat(format, maxFrames);
    if (status != AudioDecodeStatus::Ok) {
        logRefusedAudioFile(path, describeRefusal(status, format, maxFrames));
        // No voice owns the file yet, so it is closed here; once the voice exists, its destructor
        // does that.
        sf_close(file);
        return nullptr;
    }
    auto voice = std::make_shared<AudioVoice>(file, info.channels, info.samplerate, info.frames);
    std::unique_ptr<AudioPlayer> player(new AudioPlayer(mixer, voice, path));
    // Set before attach, while no other thread can reach the voice.
    voice->owner = player.get();
    mixer.attach(voice);
    return player;
}

AudioPlayer::AudioPlayer(AudioMixer& mixer, std::shared_ptr<AudioVoice> voice, std::string path)
    : m_mixer(mixer), m_voice(std::move(voice)), m_path(std::move(path)) {}

AudioPlayer::~AudioPlayer() {
    // Clears the voice's owner under the mixer's lock, so a poll already holding the voice finds
    // null and makes no callback to this player.
    m_mixer.detach(m_voice.get());
}

void AudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard lock(m_mixer.m_mutex);
    m_voice->numberOfLoops = loops < 0 ? -1 : loops;
    // Restarts the count even in the middle of playing: setting 2 during any pass gives two more
    // after it.
    m_voice->loopsLeft = m_voice->numberOfLoops;
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard lock(m_mixer.m_mutex);
    return m_voice->numberOfLoops;
}

void AudioPlayer::setFinishedCallback(FinishedCallback callback) {
    m_on_finished = std::move(callback);
}

bool AudioPlayer::play() {
    // Must come before the lock: it may take the same non-recursive mutex itself, and would then
    // deadlock.
    m_mixer.ensureRunning();
    std::lock_guard lock(m_mixer.m_mutex);
    m_voice->playing = true;
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard lock(m_mixer.m_mutex);
    m_voice->playing = false;
}

void AudioPlayer::stop() {
    pause();
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard lock(m_mixer.m_mutex);
    m_voice->prime();
    return true;
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard lock(m_mixer.m_mutex);
    return m_voice->playing;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard lock(m_mixer.m_mutex);
    m_voice->volume = volume < 0.0f ? 0.0f : volume;
}

float AudioPlayer::volume() const {
    std::lock_guard lock(m_mixer.m_mutex);
    return m_voice->volume;
}

double AudioPlayer::duration() const {
    return m_voice->frames > 0 ? static_cast<double>(m_voice->frames) / m_voice->sampleRate : 0.0;
}

double AudioPlayer::currentTime() const {
    std::lock_guard lock(m_mixer.m_mutex);
    // Position counts the file's frames, not mixed ones, so it is divided by the file's rate:
    // 11025 frames at 22050 Hz are 0.5 seconds.
    return static_cast<double>(m_voice->position) / m_voice->sampleRate;
}

} // namespace platform
