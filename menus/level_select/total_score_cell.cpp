/*
 * Shows the total score in a glowing text inside a table cell, as a capped number in black or a
 * dark gray dash for zero.
 */
#include "menus/level_select/total_score_cell.h"

#include "shell/kit/glowing_text_view.h"
#include "shell/kit/view_utilities.h"

#include <algorithm>

namespace ui = platform::ui;

TotalScoreCell::TotalScoreCell(const ui::Rect& frame, const std::string& reuseIdentifier)
    : TableViewCell(reuseIdentifier), m_scoreFont(menuFontOfSize(28)) {
    setFrame(frame);
    m_scoreView = std::make_shared<GlowingTextView>(ui::Rect(139, 110, 116, 28), m_scoreFont);
    contentView()->addSubview(m_scoreView);
}

void TotalScoreCell::setScore(unsigned score) {
    if (score > 0) {
        // The cap is applied before storing, so 1200000 is kept and shown as 999999.
        m_score = std::min(score, kMaxScore);
        m_scoreView->setText(std::to_string(m_score));
        m_scoreView->setTextColor(ui::Color::black());
    } else {
        m_scoreView->setText("-");
        m_scoreView->setTextColor(ui::Color::darkGray());
    }
}
