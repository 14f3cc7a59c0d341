/*
 * Builds a level row's labels and highlight views once, then updates them in place. The
 * constructor puts the labels into the content view but leaves both highlight views unattached;
 * startHighlight attaches them to the cell itself and stopHighlight detaches them, so being
 * attached is what marks the highlight as on. The highlight pictures are read only while
 * attaching, so they have to be set before startHighlight.
 */
#include "menus/level_select/level_cell.h"

#include "shell/kit/asset_provider.h"
#include "shell/kit/view_utilities.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ui = platform::ui;

namespace {
const ui::Rect kHighlightFrame(20, 0, 253, 54);
constexpr int kShadowPerformance = 10;
} // namespace

LevelCell::LevelCell(const ui::Rect& frame, const std::string& reuseIdentifier, int devicePerformance)
    : TableViewCell(reuseIdentifier), m_nameFont(menuFontOfSize(20)), m_scoreFont(menuFontOfSize(20)) {
    setFrame(frame);
    setBackgroundView(std::make_shared<ui::ImageView>(AssetProvider::assetProvider().imageAtPath(kPicture)));
    const std::optional<ui::Color> shadow =
        devicePerformance >= kShadowPerformance ? std::optional<ui::Color>(ui::Color::black()) : std::nullopt;
    auto content = contentView();

    m_levelNumber = std::make_shared<ui::Label>(ui::Rect(36, 12, 30, 28));
    setMenuDefaults(*m_levelNumber);
    m_levelNumber->setFont(menuFontOfSize(16));
    m_levelNumber->setTextAlignment(ui::TextAlignment::Left);
    m_levelNumber->setAdjustsFontSizeToFitWidth(true);
    m_levelNumber->setShadowColor(shadow);
    content->addSubview(m_levelNumber);

    m_nameView = std::make_shared<ui::Label>(ui::Rect(72, 12, 185, 28));
    setMenuDefaults(*m_nameView);
    m_nameView->setFont(m_nameFont);
    m_nameView->setTextAlignment(ui::TextAlignment::Left);
    m_nameView->setShadowColor(shadow);
    content->addSubview(m_nameView);

    m_scoreView = std::make_shared<ui::Label>(ui::Rect(284, 16, 54, 22));
    setMenuDefaults(*m_scoreView);
    m_scoreView->setFont(m_scoreFont);
    m_scoreView->setTextColor(ui::Color::black());
    // Comes after setMenuDefaults and ignores the device performance: the black score text has no
    // shadow on any device.
    m_scoreView->setShadowColor(std::nullopt);
    m_scoreView->setShadowOffset({0, 0});
    m_scoreView->setTextAlignment(ui::TextAlignment::Center);
    m_scoreView->setHighlightedTextColor(ui::Color::black());
    // Agrees with the initial m_score of 0; setScore reveals the label.
    m_scoreView->setHidden(true);
    content->addSubview(m_scoreView);

    m_cellHighlightBase = std::make_shared<ui::ImageView>(kHighlightFrame);
    m_cellHighlight = std::make_shared<ui::ImageView>(kHighlightFrame);
}

void LevelCell::setName(const std::string& name) {
    m_name = name;
    m_nameView->setText(name);
}

void LevelCell::setScore(unsigned score) {
    const unsigned capped = std::min(score, kMaxScore);
    // The text is set only when the capped value changes: 1200 shows 999, and a following 1500
    // leaves it alone. A first score of 0 sets no text, which goes unseen because the label stays
    // hidden.
    if (capped != m_score)
        m_scoreView->setText(std::to_string(capped));
    m_score = capped;
    m_scoreView->setHidden(m_score == 0);
}

void LevelCell::startHighlight() {
    // The superview checks let this be called repeatedly without adding a view twice. The base
    // goes in first, so the glow lies over it.
    if (m_cellHighlightBase->superview() == nullptr) {
        addSubview(m_cellHighlightBase);
        m_cellHighlightBase->setImage(m_highlightImages[0]);
    }
    if (m_cellHighlight->superview() == nullptr) {
        addSubview(m_cellHighlight);
        m_cellHighlight->setImage(m_highlightImages[1]);
        m_cellHighlight->setAlpha(0);
        m_cellHighlight->setFrame(kHighlightFrame);
    }
    // A glow already pulsing keeps its rhythm; one whose pulse was dropped (the row scrolled out of
    // the window and back) starts again from dark instead of staying lit.
    if (m_cellHighlight->hasAnimations())
        return;
    // Set outside the animation block, so it applies at once and gives the pulse its dark starting
    // point; only the change to 1 inside the block is animated.
    m_cellHighlight->setAlpha(0);
    ui::View::beginAnimations("levelcell_highlight");
    ui::View::setAnimationDuration(kGlowDuration);
    ui::View::setAnimationRepeatCount(std::numeric_limits<float>::infinity());
    // With 0.5 seconds up and the same back down, one full pulse takes a second.
    ui::View::setAnimationRepeatAutoreverses(true);
    m_cellHighlight->setAlpha(1);
    ui::View::commitAnimations();
}

void LevelCell::stopHighlight() {
    m_cellHighlightBase->removeFromSuperview();
    m_cellHighlight->removeFromSuperview();
}
