#pragma once
// The score of one room: its logo, the player's room score and, for a room with a leaderboard, the
// leaderboard's best score, the room's par and buttons for the leaderboard, Facebook and Twitter. Shown
// after the level that completed the room (back button hidden; next continues the chain) and from a
// room header of the level select (next button hidden; back returns there).

#include "menus/catalogue/level_data_source.h"
#include "menus/progression/game_transition_view_controller.h"
#include "online/plus_aware_view_controller.h"
#include "online/plus_leaderboards.h"

#include <memory>
#include <optional>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui
class ScoreView;
class SlideInView;

/// Leaving: the next button (`close`) sounds and hides the corner button at once, then the panel
/// slides out; the panel's back button slides the panel out and sounds. When the panel is out, the
/// transition delegate hears `transitionViewControllerFinished` once, however often either button was
/// tapped. The best score is asked for once the view is built; its answer reaches the screen only while
/// the screen lives (the leaderboards hold it weakly). Main thread only.
class RoomScoreViewController : public PlusAwareViewController,
                                public GameTransitionViewControllerTarget,
                                public PlusLeaderboardsDelegate {
public:
    using Ptr = std::shared_ptr<RoomScoreViewController>;

    enum Tag {
        kBackgroundTag = 1,
        kPanelTag = 2,
        kBestScoreTag = 3,
        kParScoreTag = 4,
        kNextButtonTag = 5,
    };
    static constexpr int kMaxShownScore = 999;
    static constexpr const char* kClassName = "RoomScoreViewController";

    /// A screen for `room` of the catalogue, its own leaderboards' delegate.
    static Ptr create(LevelDataSource::Ptr levelData, unsigned room);
    RoomScoreViewController(LevelDataSource::Ptr levelData, unsigned room);
    /// Purges unused pictures on a later pass.
    ~RoomScoreViewController() override;

    std::shared_ptr<platform::ui::ViewController> transitionViewController() override { return ptr(); }

    unsigned roomNumber() const { return m_roomNumber; }
    std::optional<int> leaderboardIndex() const { return m_leaderboardIndex; }
    bool nextButtonHidden() const { return m_nextButtonHidden; }
    /// Stores it and hides or shows the next button (builds the view).
    void setNextButtonHidden(bool hidden);
    bool backButtonHidden() const { return m_backButtonHidden; }
    /// Stores it; hiding also hides the panel's back button (builds the view).
    void setBackButtonHidden(bool hidden);

    void loadView() override;
    /// Orientation for the network, the background picture, the panel slides in, the enter sound.
    void viewWillAppear(bool animated) override;
    /// Leaves the corner button as it is: only leaving by a button hides it.
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool
    shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    // Leaderboard answers; answers for another leaderboard change nothing.
    void plusLeaderboardRetrievedTopScore(unsigned score, unsigned leaderboardIndex) override;
    void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) override;

    // Buttons.
    void leaderboardButtonClicked();
    void facebookButtonClicked();
    void twitterButtonClicked();
    /// The next button: leaves once.
    void close();
    /// The panel has slid out: the transition delegate takes over (once).
    void onBackButtonClicked(SlideInView& panel);
    /// The moment of leaving: the corner button goes, the exit sound plays.
    void handleOnBack();

    // The views, for the program's tests and tools (null before the view is built or when the room has
    // no leaderboard).
    std::shared_ptr<ScoreView> myScoreView() const { return m_myScore.lock(); }
    std::shared_ptr<ScoreView> bestScoreView() const;
    std::shared_ptr<ScoreView> parScoreView() const;
    std::shared_ptr<platform::ui::Button> leaderboardButton() const { return m_leaderboardButton.lock(); }
    std::shared_ptr<platform::ui::Button> facebookButton() const { return m_facebookButton.lock(); }
    std::shared_ptr<platform::ui::Button> twitterButton() const { return m_twitterButton.lock(); }
    std::shared_ptr<platform::ui::Button> nextButton() const;
    std::shared_ptr<SlideInView> panel() const;

private:
    std::shared_ptr<RoomScoreViewController> self();
    /// The view with the tag as a T; null before the view is built.
    template <class T> std::shared_ptr<T> tagged(int tag) const {
        auto* screen = const_cast<RoomScoreViewController*>(this);
        return isViewLoaded() ? std::dynamic_pointer_cast<T>(screen->view()->viewWithTag(tag)) : nullptr;
    }
    void backButtonTapped();
    void showBackgroundImage();
    void fillScores();

    std::unique_ptr<PlusLeaderboards> m_leaderboards; ///< owned; this screen is its delegate
    unsigned m_roomNumber;
    std::optional<int> m_leaderboardIndex;
    LevelDataSource::Ptr m_levelData;
    bool m_backButtonHidden = false;
    bool m_nextButtonHidden = false;
    bool m_finished = false; ///< the transition delegate has been told
    std::weak_ptr<ScoreView> m_myScore;
    std::weak_ptr<platform::ui::Button> m_leaderboardButton;
    std::weak_ptr<platform::ui::Button> m_facebookButton;
    std::weak_ptr<platform::ui::Button> m_twitterButton;
};
