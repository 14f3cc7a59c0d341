#pragma once
// The playable credits: the levels of the credits bundle ("GameOver.bundle" in the resources), played one
// after another on the shared game view with the sing-along music. Each is loaded when the one before is
// won and has left the screen; no score is stored and no strategy is asked. The game's menu button
// opens the credits menu. After the last level the credits are done and the player goes back to the
// screen below the game (main menu or level select).

#include "core/event.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/progression/game_transition_view_controller.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <vector>

/// Made by the end movie's screen, which hands over to it once the movie is over. Subscribed to the
/// game's menu button and level removal and to the application's activity only while it is on top
/// (from viewWillAppear to viewWillDisappear), so that credits made early in a chain hear nothing of
/// the level still playing. The frame driver runs while it is on top and the application is active.
/// Pending calls are cancelled when it goes. Main thread only.
class GameOverCreditsViewController : public platform::ui::ViewController,
                                      public GameTransitionViewControllerTarget {
public:
    using Ptr = std::shared_ptr<GameOverCreditsViewController>;

    /// The credits' music, from the first credits level on.
    static constexpr const char* kMusicTrack = "music/zd2-main-theme-ragdolls_sing_along.mp3";
    /// The credits bundle in the resource folder.
    static constexpr const char* kBundleName = "GameOver.bundle";

    static Ptr create();
    GameOverCreditsViewController();
    /// Unsubscribes, cancels what is pending and purges unused pictures on the next pass.
    ~GameOverCreditsViewController() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }

    /// A fresh screenshot of the game view (null without one): the credits show the game, so the
    /// picture behind them is what they show now.
    std::shared_ptr<platform::ui::Image> backgroundImage() const override;
    /// Ignored: see backgroundImage.
    void setBackgroundImage(std::shared_ptr<platform::ui::Image>) override {}

    /// The view is g_glView (a plain view when there is no game view).
    void loadView() override;
    /// Subscribes, then plays the current credits level (loading the credits first if nobody did).
    void viewWillAppear(bool animated) override;
    /// Starts the frame driver.
    void viewDidAppear(bool animated) override;
    /// Unsubscribes and stops the frame driver.
    void viewWillDisappear(bool animated) override;

    /// The credits' source over the bundle, from the first level; the game's backgrounds made plain
    /// (black picture on white, no previous picture) and its best score cleared.
    void loadCredits();
    /// Music, then the current credits level unless the game holds it already; after the last level,
    /// hands back to the transition delegate on the next pass.
    void playCurrentLevel();

    /// The credits' source; null before loadCredits.
    const LevelDataSource::Ptr& credits() const { return m_credits; }
    /// Index of the credits level being played (the level count once all are won).
    unsigned currentLevel() const { return m_currentLevel; }
    bool eventsSubscribed() const { return !m_subscriptions.empty(); }
    /// The credits bundle's path.
    static std::string bundlePath();

private:
    // The game's events and the application's.
    /// The won credits level has left the screen: the next one.
    void onLevelRemoved();
    /// Click, frame driver stopped, the credits menu pushed over a picture of the credits.
    void onMenuButton();
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    void subscribeToEvents();
    void unsubscribeToEvents();
    void startFrameDriver();
    void stopFrameDriver();
    /// Tells the presenter the credits are done, nothing following: back to the screen below.
    void finishCredits();
    bool isTop() const;

    LevelDataSource::Ptr m_credits;
    unsigned m_currentLevel = 0;
    bool m_finishing = false; ///< the hand-back is pending or done
    std::vector<evt::Subscription> m_subscriptions; ///< the four, while on top
};
