/*
 * Draws one picture in a view's bounds: a still image, its highlighted variant or the current
 * frame of a timed sequence. shownImage picks the picture and contentRect places it; drawContent,
 * contentReach and opaqueContentArea go through both, so they agree on what is drawn and where.
 * While frames run, a ticker looks for a change of picture and ends the sequence once its repeats
 * are used up.
 */
#include "platform/ui/image_view.h"

#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

// The base View is built before m_image, so the size is read from the parameter before it is moved
// away. A null image gives an empty frame.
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
    // The ticker's callback holds a bare this, so it must not outlive the view.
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
    // Starting again while running only resets the start time; the ticker already there goes on.
    if (!m_ticker)
        m_ticker = Animator::shared().addTicker([this](double now) {
            // Without a set duration the frames run at 30 a second: 15 frames take 0.5 s, and a
            // repeat count of 3 ends them 1.5 s after the start.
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
        // The start comes from the run loop and the time from the animator, so a time before the
        // start counts as 0. With four frames over 2 s, 5.2 s after the start t is 1.2 and 1.2 / 2
        // * 4 gives 2.4, so frame 2 shows.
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

Rect ImageView::contentRect(const Image& image, const Rect& b) const {
    Size s = image.size();
    switch (contentMode()) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // A 100 x 50 picture in 200 x 200 bounds has the ratios 2 and 4: fitting takes 2 and draws
        // 200 x 100, filling takes 4 and draws 400 x 200, past the bounds on both sides.
        float k = contentMode() == ContentMode::ScaleAspectFit
                      ? std::min(b.width() / s.width, b.height() / s.height)
                      : std::max(b.width() / s.width, b.height() / s.height);
        return Rect(b.midX() - s.width * k / 2, b.midY() - s.height * k / 2, s.width * k, s.height * k);
    }
    case ContentMode::Center:
        return Rect(b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height);
    case ContentMode::TopLeft:
        return Rect(b.origin, s);
    }
    return b;
}

void ImageView::drawContent(Compositor& compositor, float alpha) {
    auto image = shownImage();
    if (!image)
        return;
    compositor.drawImage(*image, contentRect(*image, presentation().bounds), alpha);
}

float ImageView::contentReach() const {
    // Frames that follow each other by time are not one picture.
    if (m_animating && !m_frames.empty())
        return -1;
    auto image = shownImage();
    if (!image)
        return 0;
    if (image->isStretchable() || image->width() <= 0 || image->height() <= 0)
        return -1;
    const Rect b = presentation().bounds;
    const Rect dst = contentRect(*image, b);
    // Points per picture pixel, on the axis stretched more, so that the circle also covers an
    // unevenly scaled picture. With 100 pixels over 50 points and a reach of 70 the radius is 0.5
    // * 71 = 35.5, to which the distance between the two centres is added.
    const float k = std::max(dst.width() / float(image->width()), dst.height() / float(image->height()));
    // Linear sampling spreads the outermost pixels up to a texel further.
    return std::hypot(dst.midX() - b.midX(), dst.midY() - b.midY()) + k * (image->reachFromCentre() + 1);
}

Rect ImageView::opaqueContentArea() const {
    if (m_animating && !m_frames.empty())
        return {};
    auto image = shownImage();
    return image ? image->opaqueAreaDrawnOver(contentRect(*image, presentation().bounds)) : Rect();
}

} // namespace platform::ui
