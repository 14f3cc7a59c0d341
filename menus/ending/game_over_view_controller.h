#pragma once
// The end of the game: the picture of the finished level fades to black (1 s), the end movie plays full
// screen ("GameOver.m4v" in the resources), then the screen hands over to its own playable credits.
// The last screen of the chain after the level that completes the game, and what the level select's
// total score replays.

#include "menus/ending/game_over_credits_view_controller.h"
#include "menus/progression/game_transition_view_controller.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
class MoviePlayer;
struct Notification;
} // namespace platform::ui

/// Made with its credits screen, which is its `next`: what is set as its next is passed on to the
/// credits. The game's music stops when it appears; the sound is taken away ("onWillPlayMovie") only
/// once the movie is ready to play, and the movie's finished notice gives it back. A movie that cannot
/// be played goes straight on to the credits; a screen that goes while its movie plays stops the movie,
/// so the sound always comes back. Animation follow-ups reach it only through weak references. Main
/// thread only.
class GameOverViewController : public platform::ui::ViewController, public GameTransitionViewControllerTarget {
public:
    using Ptr = std::shared_ptr<GameOverViewController>;

    static constexpr int kBackgroundTag = 1;
    static constexpr double kFadeDuration = 1.0; ///< seconds
    /// The end movie in the resource folder.
    static constexpr const char* kMovieName = "GameOver.m4v";

    static Ptr create();
    GameOverViewController();
    /// Stops observing, stops a movie still playing, purges unused pictures on the next pass.
    ~GameOverViewController() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }
    /// The two landscape orientations only.
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override {
        return orientation == platform::ui::InterfaceOrientation::LandscapeLeft ||
               orientation == platform::ui::InterfaceOrientation::LandscapeRight;
    }
    /// The credits screen (the table's `credits`); without one, what follows the ending.
    const GameTransitionResult& next() const override { return m_nextResult; }
    /// Passed on to the credits: what the chain puts after the end follows the credits.
    void setNext(GameTransitionResult next) override;
    const GameOverCreditsViewController::Ptr& credits() const { return m_next; }

    /// A black view with the background picture (tag 1) over it.
    void loadView() override;
    void viewDidUnload() override;
    /// Stops the music and fades the picture out; the movie follows.
    void viewWillAppear(bool animated) override;
    /// A movie still under way when the screen goes is stopped.
    void viewDidDisappear(bool animated) override;

    /// The player while the movie loads or plays, else null.
    const std::shared_ptr<platform::ui::MoviePlayer>& moviePlayer() const { return m_mp; }
    /// The end movie's path.
    static std::string moviePath();
    /// Another movie (tests: a missing or damaged one); empty: the end movie.
    void setMoviePathForTesting(std::string path) { m_moviePath = std::move(path); }

private:
    // The fades' ends and the movie player's notices.
    void fadeOutComplete();
    void moviePreloadFinished(const platform::ui::Notification& notification);
    void moviePlaybackComplete(const platform::ui::Notification& notification);
    void fadeIn();
    void fadeInComplete();

    /// Stops observing the player and lets it go; a playing movie is stopped, which posts its finished
    /// notice for the sound to come back.
    void releaseMoviePlayer();
    /// The movie is over (or could not play): the credits are loaded and the screen hands over.
    void goToCredits();

    GameOverCreditsViewController::Ptr m_next; ///< null when the table has no credits
    GameTransitionResult m_nextResult;         ///< m_next as a transition result
    std::shared_ptr<platform::ui::MoviePlayer> m_mp;
    std::shared_ptr<platform::ui::ImageView> m_picture;
    std::string m_moviePath;
    bool m_started = false;    ///< the fade has begun (the ending runs once)
    bool m_handedOver = false; ///< the credits were loaded
};
