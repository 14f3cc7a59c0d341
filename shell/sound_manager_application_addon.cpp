/*
 * Feeds elapsed time to the sound manager and merges several causes of silence into one suspended
 * state. heavyInitialization connects the event sources and a repeating timer whose ticks run
 * updateSoundManager. The begin and end handlers set or clear one bit each in m_reasons, and only
 * a change between empty and non-empty reaches SoundMgr. Suspending does not stop the timer.
 */
#include "shell/sound_manager_application_addon.h"

#include "core/timer.h"
#include "media/sound/sound_mgr.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/run_loop.h"
#include "shell/base_application_controller.h"

#include <algorithm>

SoundManagerApplicationAddon::SoundManagerApplicationAddon() = default;

SoundManagerApplicationAddon::~SoundManagerApplicationAddon() {
    // The timer's callback captures this, so it must not fire once the object is gone.
    if (m_updateTimer)
        m_updateTimer->invalidate();
    if (m_observing)
        platform::ui::NotificationCenter::defaultCenter().removeObserver(this);
}

void SoundManagerApplicationAddon::heavyInitialization() {
    // Comes first because the handlers and the timer set up below all call into SoundMgr.
    sound::SoundMgr::init();

    m_becameActive = evt::Subscription(
        g_onApplicationDidBecomeActive.getEvt(),
        evt::memberCallback(this, &SoundManagerApplicationAddon::onApplicationBecameActive));
    m_willResignActive = evt::Subscription(
        g_onApplicationWillResignActive.getEvt(),
        evt::memberCallback(this, &SoundManagerApplicationAddon::onApplicationWillResignActive));
    platform::ui::NotificationCenter::defaultCenter().addObserver(
        this, platform::ui::MoviePlayer::kPlaybackDidFinishNotification,
        [this](const platform::ui::Notification&) { _moviePlayerPlaybackComplete(); });
    m_observing = true;

    m_adBegin = evt::Subscription(adsupport::onAdTakingFullscreenFocus.getEvt(),
                                  evt::memberCallback(this, &SoundManagerApplicationAddon::adBegin));
    m_adEnd = evt::Subscription(adsupport::onAdResigningFullscreenFocus.getEvt(),
                                evt::memberCallback(this, &SoundManagerApplicationAddon::adEnd));
    m_movieBegin = evt::Subscription(misc::onWillPlayMovie.getEvt(),
                                     evt::memberCallback(this, &SoundManagerApplicationAddon::_movieBegin));

    // A repeated call keeps the running timer instead of scheduling a second one.
    if (!m_updateTimer)
        m_updateTimer = platform::ui::RunLoop::main().scheduleTimer(
            kUpdateInterval, true, [this](platform::ui::Timer&) { updateSoundManager(); });
}

void SoundManagerApplicationAddon::applicationWillTerminate(platform::ui::Application&) {
    if (m_updateTimer)
        m_updateTimer->invalidate();
    m_updateTimer.reset();
}

double SoundManagerApplicationAddon::updateSoundManager() {
    const double now = timer::getTime();
    // A long pause (the application was inactive) must not make the sound manager jump ahead.
    const double dt =
        m_previousUpdate < 0 ? kUpdateInterval : std::clamp(now - m_previousUpdate, 0.0, kUpdateInterval);
    // Keeps the real time, not the clamped one, so the excess is dropped: after a 5 s gap this
    // update passes 0.2 and the next counts from now.
    m_previousUpdate = now;
    sound::SoundMgr::update(dt);
    return dt;
}

void SoundManagerApplicationAddon::addReason(Reason reason) {
    // Read before the bit is set: going from 0 to 1 suspends, while 1 to 3 adds a reason to sound
    // already suspended.
    const bool wasRunning = m_reasons == 0;
    m_reasons |= reason;
    if (wasRunning)
        sound::SoundMgr::suspend();
}

void SoundManagerApplicationAddon::removeReason(Reason reason) {
    // An end notice without its begin must not call resume on sound that was never suspended. With
    // bits 3, clearing 1 leaves 2 and stays silent; clearing 2 then resumes.
    if (!(m_reasons & reason))
        return;
    m_reasons &= ~unsigned(reason);
    if (m_reasons == 0)
        sound::SoundMgr::resume();
}

void SoundManagerApplicationAddon::onApplicationBecameActive() {
    removeReason(kApplicationInactive);
}

void SoundManagerApplicationAddon::onApplicationWillResignActive() {
    addReason(kApplicationInactive);
}

void SoundManagerApplicationAddon::_movieBegin() {
    addReason(kMoviePlaying);
}

void SoundManagerApplicationAddon::_moviePlayerPlaybackComplete() {
    removeReason(kMoviePlaying);
}

void SoundManagerApplicationAddon::adBegin() {
    addReason(kFullScreenFocus);
}

void SoundManagerApplicationAddon::adEnd() {
    removeReason(kFullScreenFocus);
}
