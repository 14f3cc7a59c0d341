#pragma once
// The overlay's own page of one leaderboard: its best scores, fewest ragdolls first. Shown for a
// leaderboard path unless the game registered a page of its own.

#include "online/plus/kit.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

namespace plus {

class LeaderboardPage : public platform::ui::View {
public:
    static constexpr unsigned kRows = 8;

    /// A page that asks the kit for the leaderboard's best scores and shows them when they come.
    static std::shared_ptr<LeaderboardPage> make(const platform::ui::Rect& frame, std::shared_ptr<Kit> kit,
                                                 unsigned leaderboard);
    LeaderboardPage(const platform::ui::Rect& frame, unsigned leaderboard);

    /// The rows shown ("1. Ann: 5"), once the scores have come.
    std::vector<std::string> rowTexts() const;
    std::shared_ptr<platform::ui::Label> statusLabel() const { return m_status; }

private:
    void show(const ScoresAnswer& answer);

    std::shared_ptr<platform::ui::Label> m_status;
    std::vector<std::shared_ptr<platform::ui::Label>> m_rows;   ///< rank and name
    std::vector<std::shared_ptr<platform::ui::Label>> m_points; ///< right-aligned
};

} // namespace plus
