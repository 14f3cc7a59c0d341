/*
 * Shows one leaderboard as rows of labels that are laid out empty and filled when the scores
 * arrive. `make` builds the page and asks the kit for the first kRows scores; the answer goes to
 * `show`, which sets the status line and fills the rows, or on failure shows the message and
 * leaves them blank. m_rows and m_points run in parallel, one index being one line on screen.
 */
#include "online/plus/leaderboard_page.h"

#include "online/plus/kit_look.h"
#include "shell/kit/weak_action.h"

namespace plus {

using namespace platform::ui;

// Use this rather than the constructor, which lays out the labels but fetches nothing.
std::shared_ptr<LeaderboardPage> LeaderboardPage::make(const Rect& frame, std::shared_ptr<Kit> kit,
                                                      unsigned leaderboard) {
    auto page = std::make_shared<LeaderboardPage>(frame, leaderboard);
    // A page that has gone shows nothing.
    kit->fetchTopScores(
        leaderboard, kRows, 0,
        weakCall(page, [](LeaderboardPage& shown, const ScoresAnswer& answer) { shown.show(answer); }));
    return page;
}

LeaderboardPage::LeaderboardPage(const Rect& frame, unsigned leaderboard) : View(frame) {
    setBackgroundColor(Color::clear());
    const float w = frame.width();
    addSubview(makeKitLabel({0, 0, w, 28}, leaderboard == 500 ? "Total score" : "Best scores", kitBoldFont(20)));
    m_status = makeKitLabel({0, 30, w, 20}, "Loading...", kitFont(14));
    m_status->setTextColor(kitDimTextColor());
    addSubview(m_status);
    for (unsigned i = 0; i < kRows; ++i) {
        // Rows are 22 high and 23 apart, so the eighth runs from 56 + 23 * 7 = 217 to 239.
        const float y = 56 + 23.f * float(i);
        auto row = makeKitLabel({0, y, w - 90, 22}, "", kitFont(16));
        auto points = makeKitLabel({w - 90, y, 90, 22}, "", kitBoldFont(16));
        points->setTextAlignment(platform::ui::TextAlignment::Right);
        m_rows.push_back(row);
        m_points.push_back(points);
        addSubview(row);
        addSubview(points);
    }
}

void LeaderboardPage::show(const ScoresAnswer& answer) {
    if (!answer.result.ok()) {
        m_status->setText(answer.result.message);
        m_status->setTextColor(kitErrorColor());
        return;
    }
    // The total counts the whole board, so it can say 20 players above eight rows.
    m_status->setText(answer.total == 0   ? "No scores yet."
                      : answer.total == 1 ? "1 player, fewest ragdolls first"
                                          : std::to_string(answer.total) + " players, fewest ragdolls first");
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool filled = i < answer.items.size();
        m_rows[i]->setText(filled ? std::to_string(answer.items[i].rank) + ".  " + answer.items[i].gamerName : "");
        m_points[i]->setText(filled ? std::to_string(answer.items[i].points) : "");
    }
}

// A filled row begins with its rank, so an empty text marks a row that no score reached.
std::vector<std::string> LeaderboardPage::rowTexts() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!m_rows[i]->text().empty())
            out.push_back(m_rows[i]->text() + ": " + m_points[i]->text());
    return out;
}

} // namespace plus
