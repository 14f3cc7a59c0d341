#pragma once
// The score of one room: its logo, the player's room score and, for a room with a leaderboard, the
// leaderboard's best score, the room's par and buttons for the leaderboard, Facebook and Twitter. Shown
// after the level that completed the room (back button hidden; next continues the chain) and from a
// room header of the level select (next button hidden; back returns there).

#include "menus/catalogue/level_data_source.h"
#include "menus/room_score/score_panel_screen.h"
#include "online/plus/plus_leaderboards.h"

#include <memory>
#include <optional>

namespace platform::ui {
class Button;
class ImageView;
} // namespace platform::ui
class ScoreView;

/// Leaving works as on every score panel (ScorePanelScreen). The best score is asked for once the view
/// is built; its answer reaches the screen only while the screen lives (the leaderboards hold it
/// weakly). Main thread only.
class RoomScoreViewController : public ScorePanelScreen, public PlusLeaderboardsDelegate {
public:
    using Ptr = std::shared_ptr<RoomScoreViewController>;

    enum Tag {
        kBestScoreTag = 3,
        kParScoreTag = 4,
        kLogoTag = 6,
    };
    static constexpr int kMaxShownScore = 999;
    static constexpr const char* kClassName = "RoomScoreViewController";

    /// A screen for `room` of the catalogue, its own leaderboards' delegate.
    static Ptr create(LevelDataSource::Ptr levelData, unsigned room);
    RoomScoreViewController(LevelDataSource::Ptr levelData, unsigned room);

    unsigned roomNumber() const { return m_roomNumber; }
    std::optional<int> leaderboardIndex() const { return m_leaderboardIndex; }
    /// Stores it; hiding also hides the panel's back button (builds the view).
    void setBackButtonHidden(bool hidden);

    void loadView() override;
    /// Leaves the corner button as it is: only leaving by a button hides it.
    void viewWillDisappear(bool animated) override;

    // The views, for the program's tests and tools (null before the view is built or when the room has
    // no leaderboard).
    std::shared_ptr<ScoreView> myScoreView() const { return m_myScore.lock(); }
    std::shared_ptr<ScoreView> bestScoreView() const;
    std::shared_ptr<ScoreView> parScoreView() const;
    std::shared_ptr<platform::ui::Button> leaderboardButton() const { return m_leaderboardButton.lock(); }

private:
    // Leaderboard answers; answers for another leaderboard change nothing.
    void plusLeaderboardRetrievedTopScore(unsigned score, unsigned leaderboardIndex) override;
    void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) override;

    // Buttons.
    void leaderboardButtonClicked();
    void facebookButtonClicked() override;
    void twitterButtonClicked() override;

    std::shared_ptr<RoomScoreViewController> self();
    void fillScores();

    std::unique_ptr<PlusLeaderboards> m_leaderboards; ///< owned; this screen is its delegate
    unsigned m_roomNumber;
    std::optional<int> m_leaderboardIndex;
    LevelDataSource::Ptr m_levelData;
    std::weak_ptr<ScoreView> m_myScore;
    std::weak_ptr<platform::ui::Button> m_leaderboardButton;
};
