#pragma once
// Starts the sound manager, drives its periodic update and takes the sound away while the application
// is inactive, a movie plays or an advertisement holds the full screen.

#include "core/event.h"
#include "shell/application_controller_addon.h"

#include <memory>

namespace platform::ui {
class Timer;
class Application;
} // namespace platform::ui

/// The sound add-on. Sound is suspended while at least one reason holds and resumed when the last
/// one ends, so that becoming active during a movie does not start the music over it. Main thread only.
class SoundManagerApplicationAddon : public ApplicationControllerAddon {
public:
    /// Why the sound is away; several may hold at once.
    enum Reason : unsigned {
        kApplicationInactive = 1u << 0,
        kMoviePlaying = 1u << 1,
        kFullScreenFocus = 1u << 2,
    };
    /// Seconds between updates of the sound manager; also the longest step one update passes on.
    static constexpr double kUpdateInterval = 0.2;

    SoundManagerApplicationAddon();
    /// Removes its event subscriptions and notice observers and stops the timer.
    ~SoundManagerApplicationAddon() override;

    /// Starts the sound manager, subscribes to the activity, movie and advertisement notices and starts
    /// the 0.2 s update timer.
    void heavyInitialization() override;
    /// Stops the update timer.
    void applicationWillTerminate(platform::ui::Application& application) override;

    /// One update: the time since the previous one, at most 0.2 s (the first passes 0.2 s). Returns
    /// the seconds passed on.
    double updateSoundManager();
    void onApplicationBecameActive();
    void onApplicationWillResignActive();
    void _movieBegin();
    void _moviePlayerPlaybackComplete();
    void adBegin();
    void adEnd();

    /// The reasons that hold now (a set of `Reason` bits).
    unsigned suspendReasons() const { return m_reasons; }
    bool isUpdating() const { return m_updateTimer != nullptr; }
    /// timer::getTime seconds of the last update; negative before the first.
    double lastUpdate() const { return m_previousUpdate; }

private:
    void addReason(Reason reason);
    void removeReason(Reason reason);

    std::shared_ptr<platform::ui::Timer> m_updateTimer; ///< null when stopped
    unsigned m_reasons = 0;
    double m_previousUpdate =
        -1; ///< timer::getTime seconds of the previous update; negative before the first
    evt::Subscription m_becameActive;
    evt::Subscription m_willResignActive;
    evt::Subscription m_adBegin;
    evt::Subscription m_adEnd;
    evt::Subscription m_movieBegin;
    bool m_observing = false;
};
