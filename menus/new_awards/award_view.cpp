/*
 * Builds a strip page from stacked views: a band of chain, an icon centred over it and, once an
 * icon is set, a softened shadow. The constructor lays the chain and an empty icon view;
 * setAwardImage fills the icon and has shadowImage compute the dark copy from the icon's alpha,
 * pixel by pixel, once per page.
 */
#include "menus/new_awards/award_view.h"

#include "platform/ui/layer.h"
#include "shell/kit/asset_provider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ui = platform::ui;

AwardView::Ptr AwardView::create(const ui::Rect& frame) {
    return std::make_shared<AwardView>(frame);
}

AwardView::AwardView(const ui::Rect& frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const float w = frame.width(), h = frame.height();

    auto chainImage = AssetProvider::assetProvider().imageAtPath(kChainImage);
    const float chainHeight = chainImage ? chainImage->size().height : 0;
    // The band is as tall as the picture and centred: on a page 160 high, a picture 20 high starts
    // at 70. Without the picture the height is 0 and nothing is drawn.
    m_chain = std::make_shared<ui::View>(ui::Rect(0, h / 2 - chainHeight / 2, w, chainHeight));
    m_chain->setBackgroundColor(chainImage ? ui::Color::patternImage(chainImage) : ui::Color::clear());
    m_chain->setOpaque(false);
    addSubview(m_chain);

    m_iv = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kIconSize, kIconSize));
    m_iv->setCenter({w / 2, h / 2});
    m_iv->setClipsToBounds(false);
    addSubview(m_iv);
}

void AwardView::setAwardImage(ui::Image::Ptr image) {
    m_iv->setImage(image);
    if (!image || m_ivShadow)
        return;
    m_ivShadow = std::make_shared<ui::ImageView>(m_iv->bounds());
    m_ivShadow->setImage(shadowImage(*image));
    m_ivShadow->setCenter({m_iv->center().x + kShadowOffset.x, m_iv->center().y + kShadowOffset.y});
    m_ivShadow->setBackgroundColor(ui::Color::clear());
    m_ivShadow->setOpaque(false);
    m_ivShadow->setUserInteractionEnabled(false);
    m_ivShadow->layer().setCornerRadius(kShadowCornerRadius);
    // The shadow is added after the chain and the icon, so by order alone it would cover them; the
    // negative z position puts it behind.
    m_ivShadow->layer().setZPosition(kShadowZPosition);
    addSubview(m_ivShadow);
}

ui::Image::Ptr AwardView::shadowImage(const ui::Image& icon) {
    const int w = icon.width(), h = icon.height();
    if (w <= 0 || h <= 0)
        return nullptr;
    const std::vector<std::uint8_t>& pixels = icon.pixels();
    std::vector<float> alpha(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = float(pixels[i * 4 + 3]) / 255.f;
    // Two box passes each way soften the edge like a short blur (radius in pixels, so the same on screen
    // at either scale).
    const int radius = std::max(1, int(2 * icon.scale()));
    // Each pass writes here and then swaps, because averaging in place would read neighbours that
    // were already averaged.
    std::vector<float> tmp(alpha.size());
    auto boxPass = [&](bool horizontal) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Past an edge the edge pixel is counted again, so the divisor holds
                    // everywhere: at scale 2 the radius is 4 and each average takes 9 samples.
                    const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    sum += alpha[std::size_t(sy) * std::size_t(w) + std::size_t(sx)];
                }
                tmp[std::size_t(y) * std::size_t(w) + std::size_t(x)] = sum / float(2 * radius + 1);
            }
        alpha.swap(tmp);
    };
    for (int pass = 0; pass < 2; ++pass) {
        boxPass(true);
        boxPass(false);
    }
    // Colour bytes stay 0, since black is valid premultiplied colour at any alpha. A fully opaque
    // pixel gets 0.45 * 255 = 114.75, rounded to 115.
    std::vector<std::uint8_t> shadow(pixels.size(), 0);
    for (std::size_t i = 0; i < alpha.size(); ++i)
        shadow[i * 4 + 3] = std::uint8_t(std::lround(std::clamp(alpha[i] * kShadowAlpha, 0.f, 1.f) * 255.f));
    return ui::Image::fromPremultiplied(w, h, std::move(shadow), icon.scale());
}
