#include "platform/ui/image_view.h"

#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

ImageView::ImageView(Image::Ptr image)
    : View(image ? Rect(Point{}, image->size()) : Rect()), m_image(std::move(image)) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::~ImageView() {
    if (m_ticker)
        Animator::shared().removeTicker(m_ticker);
}

void ImageView::setImage(Image::Ptr image) {
    m_image = std::move(image);
    contentChanged();
}

void ImageView::setHighlightedImage(Image::Ptr image) {
    m_highlightedImage = std::move(image);
    contentChanged();
}

void ImageView::setHighlighted(bool on) {
    m_highlighted = on;
    contentChanged();
}

void ImageView::startAnimating() {
    if (m_frames.empty())
        return;
    m_animating = true;
    m_animationStart = RunLoop::main().now();
    contentChanged();
    if (!m_ticker)
        m_ticker = Animator::shared().addTicker([this](double now) {
            double duration = m_frameDuration > 0 ? m_frameDuration : double(m_frames.size()) / 30;
            if (m_repeatCount > 0 && now - m_animationStart >= duration * m_repeatCount)
                stopAnimating();
            // Only a new picture is a change: ticks between the frames redraw nothing.
            const Image* shown = shownImage().get();
            if (shown != m_lastShown) {
                m_lastShown = shown;
                contentChanged();
            }
        });
}

void ImageView::stopAnimating() {
    m_animating = false;
    if (m_ticker) {
        Animator::shared().removeTicker(m_ticker);
        m_ticker = 0;
    }
    contentChanged();
}

Image::Ptr ImageView::shownImage() const {
    if (m_animating && !m_frames.empty()) {
        double duration = m_frameDuration > 0 ? m_frameDuration : double(m_frames.size()) / 30;
        double t = std::fmod(std::max(0.0, Animator::shared().time() - m_animationStart), duration);
        auto i = std::min(m_frames.size() - 1, std::size_t(t / duration * double(m_frames.size())));
        return m_frames[i];
    }
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const {
    return m_image ? m_image->size() : Size{};
}

void ImageView::drawContent(Compositor& compositor, float alpha) {
    auto image = shownImage();
    if (!image)
        return;
    Rect b = presentation().bounds;
    Rect dst = b;
    Size s = image->size();
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        float k = contentMode() == ContentMode::ScaleAspectFit
                      ? std::min(b.width() / s.width, b.height() / s.height)
                      : std::max(b.width() / s.width, b.height() / s.height);
        dst = Rect(b.midX() - s.width * k / 2, b.midY() - s.height * k / 2, s.width * k, s.height * k);
        break;
    }
    case ContentMode::Center:
        dst = Rect(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
        break;
    case ContentMode::TopLeft:
        dst = Rect(b.origin, s);
        break;
    }
    compositor.drawImage(*image, dst, alpha);
}

} // namespace platform::ui
