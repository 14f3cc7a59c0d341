#pragma once
// The overlay's page of the game's leaderboards: one row per room that has a leaderboard, in the
// catalogue's order, then the total score's. Each row shows the best score on the network (asked for
// when the page opens; "-" until it comes, and when there is none or the network cannot say), the
// player's own score ("-" while the room is not complete) and a button that opens that leaderboard.

#include "online/plus/plus_leaderboards.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

#include <memory>
#include <string>
#include <vector>

class LevelDataSource;

class PlusLeaderboardsPage : public platform::ui::View, public PlusLeaderboardsDelegate {
public:
    static constexpr float kRowHeight = 40;

    /// A page over the catalogue that asks for every row's best score at once.
    static std::shared_ptr<PlusLeaderboardsPage> make(const platform::ui::Rect& frame, const LevelDataSource& levelData);
    PlusLeaderboardsPage(const platform::ui::Rect& frame, const LevelDataSource& levelData);

    void plusLeaderboardRetrievedTopScore(unsigned score, unsigned leaderboardIndex) override;
    void plusLeaderboardFailedToRetrieveTopScoreForLeaderboardIndex(unsigned leaderboardIndex) override;

    /// The leaderboards of the rows, in order.
    std::vector<unsigned> leaderboardIndices() const;
    /// Each row as "title: best / yours".
    std::vector<std::string> rowTexts() const;
    /// The row's button that opens its leaderboard.
    std::shared_ptr<platform::ui::Button> openButton(std::size_t row) const { return m_rows.at(row).open; }

private:
    struct Row {
        unsigned leaderboard;
        std::shared_ptr<platform::ui::Label> title;
        std::shared_ptr<platform::ui::Label> best;
        std::shared_ptr<platform::ui::Label> yours;
        std::shared_ptr<platform::ui::Button> open;
    };
    void addRow(const std::string& title, unsigned leaderboard, const std::string& yours);

    std::shared_ptr<platform::ui::ScrollView> m_list;
    std::vector<Row> m_rows;
};
