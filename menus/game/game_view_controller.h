#pragma once
// The screen on which levels are played: its view is the one game view (g_glView). It loads and starts
// a level through the game's events, runs the frame driver while it is on top, answers the HUD's reset
// and menu buttons, records a won level (best score, leaderboard), and carries out what the transition
// strategy decides after a level: the next level in place, a chain of interstitial screens, or back to
// the screen below.

#include "core/event.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/catalogue/level_index_path.h"
#include "menus/progression/game_transition_strategy.h"
#include "menus/progression/game_transition_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/view_controller.h"
#include "shell/kit/view_utilities.h"

#include <memory>
#include <string>
#include <vector>

/// Created by the level select or the main menu's Continue for one level of the catalogue and pushed.
/// Subscribed to the game's events only while it is on top (from viewWillAppear to viewWillDisappear);
/// the frame driver runs only while it is on top and the application is active. Every handler keeps
/// the screen alive until it returns, so a handler that pops the screen (the game's "levelRemoved"
/// arrives inside the frame's update) finishes on a living object. Main thread only.
class GameViewController : public platform::ui::ViewController,
                           public InGameScreen,
                           public GameTransitionViewControllerDelegate,
                           public platform::ui::AlertViewDelegate {
public:
    using Ptr = std::shared_ptr<GameViewController>;

    /// The edition's music tracks, by the room's catalogue position modulo 6.
    static constexpr const char* kMusicTracks[6] = {
        "music/zd2-main-theme.mp3",   "music/zd2_level_1_loop.mp3", "music/zd2_level_2_loop.mp3",
        "music/zd2-main-theme.mp3",   "music/zd2_level_3_loop.mp3", "music/zd2_level_4_loop-1.mp3",
    };
    /// The one level with a track of its own: "Quintesson" of the room "Steel Room".
    static constexpr const char* kSingAlongRoomId = "Steel Room";
    static constexpr const char* kSingAlongLevelName = "Quintesson";
    static constexpr const char* kSingAlongTrack = "music/zd2-main-theme-ragdolls_sing_along.mp3";

    /// The screen for `level` of `levelData`, with a RoomCompletionTransitionStrategy over the catalogue.
    static Ptr create(LevelIndexPath level, LevelDataSource::Ptr levelData);
    /// The same with another strategy (tests; null: the room-completion strategy).
    GameViewController(LevelIndexPath level, LevelDataSource::Ptr levelData,
                       std::unique_ptr<GameTransitionStrategy> strategy = nullptr);
    /// Unsubscribes when still subscribed.
    ~GameViewController() override;

    // View life.
    /// The view is g_glView (a plain view when there is no game view).
    void loadView() override;
    /// Subscribes, then plays the current level.
    void viewWillAppear(bool animated) override;
    /// Starts the frame driver.
    void viewDidAppear(bool animated) override;
    /// Unsubscribes and stops the frame driver.
    void viewWillDisappear(bool animated) override;
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

    /// The six subscriptions; a second call without an unsubscribe between them changes nothing.
    void subscribeToEvents();
    void unsubscribeToEvents();
    bool eventsSubscribed() const { return m_events_subscribed; }

    /// The message shown while the current level could not be loaded; null otherwise (also while it
    /// waits for this screen to have come in).
    const std::shared_ptr<platform::ui::AlertView>& loadFailureAlert() const { return m_loadFailureAlert; }
    /// Records the level as the player's last level.
    void setLastLevel(const LevelIndexPath& level);
    /// The track of the level (the table by room position, or the one level's own track).
    std::string musicTrackForLevel(const LevelIndexPath& level) const;
    /// The pause menu's skip: pending awards unlocked, then the strategy's answer for a skip.
    void skipToNextLevel();

    const LevelIndexPath& currentLevel() const { return m_currentLevel; }
    const LevelDataSource::Ptr& levelData() const { return m_levelData; }
    GameTransitionStrategy& transitionStrategy() const { return *m_transitionStrategy; }
    /// timer::getTime seconds at which this screen last loaded the current level.
    double levelStartTime() const { return m_level_start_time; }

private:
    /// An interstitial screen is done: it is popped and `next` is carried out.
    void transitionViewControllerFinished(GameTransitionViewControllerTarget& screen,
                                          GameTransitionResult next) override;
    // The application's events.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    // The game's events.
    void onMenuButton();
    void onResetButton();
    void onLevelComplete();
    void onLevelRemoved();
    /// The level's script went past its limits while it played: the game has cleared it.
    void onLevelFailed();
    /// Music, last level, the strategy's `started`; loads the level unless the game holds it already.
    void playCurrentLevel();
    /// Stops play, loads the level from its path, writes its best score into the game, starts the intro.
    /// A level that cannot be loaded does not start: the player is told and offered the way back.
    void reloadCurrentLevel();
    void setMusicBasedOnCurrentRoom();
    /// Carries out the strategy's answer: a level plays in place, a screen chain is pushed, nothing
    /// leaves for the screen below.
    void handleTransitionResult(GameTransitionResult result);
    /// Tells the player that the current level could not be loaded; its one button leads back.
    void showLoadFailure();
    /// The load failure message was closed: back to the screen below, without loading again.
    void alertViewDidDismiss(platform::ui::AlertView& alert, int index) override;
    /// The current level's name in the catalogue.
    std::string currentLevelName() const;
    /// Pushes the first screen of an interstitial chain over the game.
    void pushTransitionScreen(const std::shared_ptr<GameTransitionViewControllerTarget>& screen,
                              std::shared_ptr<platform::ui::Image> background);
    /// Reloads the level so that nothing of it carries on, then pops this screen with animation.
    void leaveGame();
    /// Pops this screen with animation, back to the one below it.
    void popToScreenBelow();
    /// Takes the game view's touches away while a screen waits to be pushed, and gives them back.
    void holdTouches(bool hold);
    void startFrameDriver();
    void stopFrameDriver();
    std::shared_ptr<GameTransitionViewControllerDelegate> asTransitionDelegate();

    LevelDataSource::Ptr m_levelData;
    LevelIndexPath m_currentLevel;
    std::unique_ptr<GameTransitionStrategy> m_transitionStrategy;
    double m_level_start_time = 0; ///< seconds of timer::getTime
    OptionalLevelIndexPath m_loadedLevel; ///< the level this screen loaded last, while it may still be held
    bool m_events_subscribed = false;
    bool m_touchesHeld = false;       ///< the game view's touches are held by this screen
    bool m_touchesWereEnabled = true; ///< the game view's own setting, given back
    std::vector<evt::Subscription> m_subscriptions; ///< the six, while m_events_subscribed
    std::shared_ptr<platform::ui::AlertView> m_loadFailureAlert; ///< shown while the level could not load
    bool m_loadFailurePending = false; ///< the message waits for this screen to be in a window
};
