/*
 * Draws a caption beside a plate that holds either a spinner or a score. The constructor builds
 * both, with the score label hidden; the first `setScore` swaps them for good. The spinner pointer
 * doubles as the waiting state: once it is null, moving the box between superviews starts nothing.
 */
#include "menus/room_score/score_view.h"

#include "shell/kit/asset_provider.h"
#include "shell/kit/glowing_text_view.h"
#include "shell/kit/view_utilities.h"

namespace ui = platform::ui;

ScoreView::Ptr ScoreView::create(const ui::Rect& frame) {
    return std::make_shared<ScoreView>(frame);
}

ScoreView::ScoreView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const float w = frame.width(), h = frame.height();

    m_caption = std::make_shared<ui::Label>(ui::Rect(0, 0, w / 2 + 10, h));
    // The caption stands on the panel's light board, where the menus' white would not read.
    setBoardLabelDefaults(*m_caption);
    m_caption->setTextAlignment(ui::TextAlignment::Right);
    m_caption->setFont(menuFontOfSize(kCaptionFontSize));
    addSubview(m_caption);

    auto background = AssetProvider::assetProvider().imageAtPath(kScoreBackground);
    // The fixed size stands in when the picture cannot be had, so the plate keeps its place. In a
    // box 300 by 50 that plate sits at x 170, y 3.
    const ui::Size size = background ? background->size() : ui::Size{122, 44};
    m_scoreBg = std::make_shared<ui::ImageView>(background);
    m_scoreBg->setFrame(ui::Rect(w / 2 + 20, (h - size.height) / 2, size.width, size.height));
    addSubview(m_scoreBg);

    // Label and spinner are placed in the plate's own coordinates, not the box's, and do not
    // follow a plate of another size.
    m_scoreLabel = std::make_shared<GlowingTextView>(ui::Rect(63, 7, 52, 27), menuFontOfSize(kScoreFontSize));
    m_scoreLabel->setHidden(true);
    m_scoreBg->addSubview(m_scoreLabel);

    m_iv = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
    m_iv->setCenter({88, 22});
    m_scoreBg->addSubview(m_iv);
}

std::string ScoreView::caption() const {
    return m_caption->text();
}

void ScoreView::setCaption(const std::string& caption) {
    m_caption->setText(caption);
}

void ScoreView::setScore(const std::string& score) {
    m_score = score;
    m_scoreLabel->setText(score);
    m_scoreLabel->setHidden(false);
    // Any text ends the waiting, a dash included. Later calls find no spinner and just replace the
    // text.
    if (m_iv) {
        m_iv->stopAnimating();
        m_iv->removeFromSuperview();
        m_iv.reset();
    }
}

ui::Color ScoreView::scoreColor() const {
    return m_scoreLabel->textColor();
}

void ScoreView::setScoreColor(const ui::Color& color) {
    m_scoreLabel->setTextColor(color);
}

void ScoreView::willMoveToSuperview(ui::View* newSuperview) {
    if (!m_iv)
        return;
    // A null superview means the box is being removed.
    if (newSuperview)
        m_iv->startAnimating();
    else
        m_iv->stopAnimating();
}
