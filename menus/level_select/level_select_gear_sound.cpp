#include "menus/level_select/level_select_gear_sound.h"

#include "core/file_mgr.h"
#include "media/sound/sound_mgr.h"
#include "media/sound/sound_source.h"

#include <AL/al.h>
#include <algorithm>
#include <any>
#include <cmath>

namespace ui = platform::ui;

LevelSelectGearSound::~LevelSelectGearSound() {
    deallocSound();
}

float LevelSelectGearSound::pitchForScroll(double newOffset, double oldOffset, double tableHeight) {
    const double moved = std::fabs(newOffset - oldOffset);
    double pitch;
    if (tableHeight > 0)
        pitch = kMinPitch + (moved / (tableHeight / 6) / 2) * (kMaxPitch - kMinPitch);
    else
        pitch = moved > 0 ? kMaxPitch : kMinPitch; // a table without height would divide by zero
    if (!(pitch > kMinPitch)) // also a result that is not a number
        pitch = kMinPitch;
    if (pitch >= kMaxPitch)
        pitch = kMaxPitch;
    return float(pitch);
}

float LevelSelectGearSound::fadeVolume(int n) {
    return n < 1 ? 0.0f : kVolume - kVolume / float(n);
}

void LevelSelectGearSound::initSound() {
    if (m_scrollbarSoundBuffer)
        return;
    m_scrollbarSoundBuffer = sound::SoundMgr::getSoundBuffer(file::FileMgr::getAbsolutePath(m_path));
    if (!m_scrollbarSoundBuffer)
        return; // no file: scrolling stays silent
    m_scrollbarSoundSource = sound::SoundMgr::getSoundSource();
    if (m_scrollbarSoundSource && m_scrollbarSoundSource->getSourceName() == 0) {
        // OpenAL had no source to spare: give the dead one back and stay silent, without the buffer,
        // so that the next appearance asks again.
        sound::SoundMgr::releaseSoundSource(m_scrollbarSoundSource);
        m_scrollbarSoundSource = nullptr;
    }
    if (!m_scrollbarSoundSource) {
        sound::SoundMgr::releaseSoundBuffer(m_scrollbarSoundBuffer);
        m_scrollbarSoundBuffer = nullptr;
        return;
    }
    m_scrollbarSoundSource->setBuffer(m_scrollbarSoundBuffer);
    m_scrollbarSoundSource->setLoops(true);
}

void LevelSelectGearSound::deallocSound() {
    if (m_scrollbarSoundSource) {
        m_scrollbarSoundSource->stop();
        sound::SoundMgr::releaseSoundSource(m_scrollbarSoundSource);
    }
    if (m_scrollbarSoundBuffer)
        sound::SoundMgr::releaseSoundBuffer(m_scrollbarSoundBuffer);
    m_scrollbarSoundBuffer = nullptr;
    m_scrollbarSoundSource = nullptr;
    if (m_soundFadeOutTimer)
        m_soundFadeOutTimer->invalidate();
    m_soundFadeOutTimer.reset();
}

void LevelSelectGearSound::playTableScrollSound(float newOffset, float oldOffset, float tableHeight) {
    if (!m_scrollbarSoundBuffer || !m_scrollbarSoundSource || m_overrideSoundPlayback)
        return;
    if (!m_scrollbarSoundSource->isPlaying()) {
        // Heard where the listener is, wherever the game's camera last left it.
        ALfloat x = 0, y = 0, z = 0;
        alGetListener3f(AL_POSITION, &x, &y, &z);
        m_scrollbarSoundSource->setPosition(Vector3<float>(x, y, z));
        m_scrollbarSoundSource->play();
    }
    m_scrollbarSoundSource->setPitch(pitchForScroll(newOffset, oldOffset, tableHeight));
    m_scrollbarSoundSource->setVolume(kVolume);
    scheduleFade(kFadeDelay, kFadeSteps);
}

void LevelSelectGearSound::scheduleFade(double delay, int n) {
    if (m_soundFadeOutTimer)
        m_soundFadeOutTimer->invalidate();
    // The timer's callback runs on the run loop; the sound object may be gone by then only if the
    // timer was invalidated first (deallocSound does that), so the plain pointer is safe.
    m_soundFadeOutTimer = ui::RunLoop::main().scheduleTimer(
        delay, false, [this](ui::Timer& timer) { fadeOutSound(std::any_cast<int>(timer.userInfo())); }, n);
}

void LevelSelectGearSound::fadeOutSound(int n) {
    m_soundFadeOutTimer.reset();
    if (!m_scrollbarSoundBuffer || !m_scrollbarSoundSource || !m_scrollbarSoundSource->isPlaying())
        return;
    if (n < 1) {
        m_scrollbarSoundSource->stop();
        return;
    }
    m_scrollbarSoundSource->setVolume(fadeVolume(n));
    scheduleFade(kFadeStep, n - 1);
}
