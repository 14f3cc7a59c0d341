/*
 * Builds a translucent box with its gloss, border, spinner and caption once, in the constructor,
 * and afterwards only starts or stops the spinner as the overlay enters or leaves a window.
 * Autoresizing masks keep the box centred when the overlay is resized, so no layout code is
 * needed.
 */
#include "shell/kit/loading_overlay_view.h"

#include "platform/localization.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layer.h"
#include "shell/kit/asset_provider.h"

namespace ui = platform::ui;

LoadingOverlayView::LoadingOverlayView(const ui::Rect& frame) : View(frame) {
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);

    ui::Rect bounds = this->bounds();
    // In a 320 × 480 overlay the box starts at (105, 185).
    auto box = std::make_shared<ui::View>(ui::Rect((bounds.width() - kBoxSize) / 2, (bounds.height() - kBoxSize) / 2,
                                                   kBoxSize, kBoxSize));
    box->setAlpha(0.85f);
    box->setBackgroundColor(ui::Color::black());
    box->layer().setCornerRadius(15);
    // Without clipping, the square corners of the gloss would show outside the rounded box.
    box->setClipsToBounds(true);
    box->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                             ui::FlexibleBottomMargin);

    // Added before the subviews, so the border, spinner and caption are drawn over the gloss.
    auto gloss = std::make_shared<ui::GradientLayer>();
    gloss->frame = ui::Rect(0, 0, kBoxSize, 30);
    gloss->colors = {ui::Color::white(), ui::Color::clear()};
    box->layer().addSublayer(gloss);

    // If the picture cannot be loaded, the box is simply shown without a border.
    if (auto border = AssetProvider::assetProvider().imageAtPath("img/UI/game_reset_border.png")) {
        auto picture = std::make_shared<ui::ImageView>(border->stretchable(25, 25));
        picture->setFrame(box->bounds());
        box->addSubview(picture);
    }

    m_activity = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    // The centre is (55, 48), 7 points above the middle, to leave room for the caption. It must be
    // set before the label is made, because the label's top is taken from the spinner's frame.
    m_activity->setCenter({kBoxSize / 2, kBoxSize / 2 - 7});
    m_activity->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                    ui::FlexibleBottomMargin);
    box->addSubview(m_activity);

    auto label = std::make_shared<ui::Label>(ui::Rect(5, m_activity->frame().maxY(), kBoxSize - 10, 30));
    label->setText(platform::localized("GR Loading"));
    label->setFont(ui::Font::systemFont(18));
    label->setTextColor(ui::Color::white());
    label->setShadowColor(ui::Color::darkGray());
    label->setShadowOffset({1, 1});
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBaselineAdjustment(ui::BaselineAdjustment::AlignCenters);
    label->setBackgroundColor(ui::Color::clear());
    box->addSubview(label);

    addSubview(box);
}

// Runs on entering and on leaving a window; the window is null in the second case.
void LoadingOverlayView::didMoveToWindow() {
    if (window())
        m_activity->startAnimating();
    else
        m_activity->stopAnimating();
}
