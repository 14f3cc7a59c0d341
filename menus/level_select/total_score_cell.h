#pragma once
// The last section of the level select once the whole game is complete: the total score.

#include "platform/ui/font.h"
#include "platform/ui/table_view.h"

#include <memory>
#include <string>

class GlowingTextView;

/// The total score in a glowing text at (139, 110, 116, 28): the score when above 0 (at most 999999),
/// else "-" in dark gray. The screen adds the button that replays the ending.
class TotalScoreCell : public platform::ui::TableViewCell {
public:
    static constexpr unsigned kMaxScore = 999999;

    TotalScoreCell(const platform::ui::Rect& frame, const std::string& reuseIdentifier);

    unsigned score() const { return m_score; }
    void setScore(unsigned score);
    std::shared_ptr<GlowingTextView> scoreView() const { return m_scoreView; }

private:
    unsigned m_score = 0;
    platform::ui::Font m_scoreFont;
    std::shared_ptr<GlowingTextView> m_scoreView;
};
