/*
 * Draws its spokes once into an image and animates by turning that image a whole spoke at a time.
 * Between start and stop, a ticker in the shared Animator marks the content as changed, and
 * drawing works out the step from the time since the start. The ticker's id links the two, and the
 * ticker must be removed before the object goes away.
 */
#include "platform/ui/activity_indicator.h"

#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/compositor.h"
#include "platform/ui/run_loop.h"

#include <cmath>

namespace platform::ui {

ActivityIndicator::ActivityIndicator(Style style)
    : View(style == Style::WhiteLarge ? Rect(0, 0, 37, 37) : Rect(0, 0, 20, 20)), m_style(style) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setHidden(true);
}

// The ticker's callback captures this, so it must not outlive the view.
ActivityIndicator::~ActivityIndicator() {
    if (m_ticker)
        Animator::shared().removeTicker(m_ticker);
}

void ActivityIndicator::setHidesWhenStopped(bool on) {
    m_hidesWhenStopped = on;
    setHidden(on && !m_animating);
}

void ActivityIndicator::startAnimating() {
    // A second start would otherwise overwrite the first ticker's id, and that ticker could no
    // longer be removed.
    if (m_animating)
        return;
    m_animating = true;
    m_start = RunLoop::main().now();
    setHidden(false);
    m_ticker = Animator::shared().addTicker([this](double) { contentChanged(); });
}

void ActivityIndicator::stopAnimating() {
    m_animating = false;
    if (m_ticker)
        Animator::shared().removeTicker(m_ticker);
    m_ticker = 0;
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicator::drawContent(Compositor& compositor, float alpha) {
    Size s = bounds().size;
    if (!m_spokes) {
        // Twelve spokes fading round the circle; turning the picture by whole spokes animates it.
        Canvas c(s, 2);
        Color base = m_style == Style::Gray ? Color::gray() : Color::white();
        float r = std::min(s.width, s.height) / 2;
        for (int i = 0; i < 12; ++i) {
            c.saveState();
            c.translate(s.width / 2, s.height / 2);
            c.rotate(float(i) * float(M_PI) / 6);
            // Opacity runs from 1 at spoke 0 to about 0.21 at spoke 11 (1 - 11/14), so the tail
            // stays visible.
            c.setFillColor(base.withAlpha(1 - float(i) / 14));
            c.beginPath();
            c.addRoundedRect(Rect(-r * 0.1f, -r, r * 0.2f, r * 0.5f), r * 0.1f);
            c.fillPath();
            c.restoreState();
        }
        m_spokes = c.makeImage();
    }
    double t = m_animating ? Animator::shared().time() - m_start : 0;
    // Twelve steps a second make one turn a second: 0.5 s gives step 6, half a turn.
    int step = int(std::floor(t * 12)) % 12;
    AffineTransform saved = compositor.transform();
    Rect b = presentation().bounds;
    // Rotate about the centre by whole spokes.
    AffineTransform spin = AffineTransform::translation(-b.midX(), -b.midY())
                               .concat(AffineTransform::rotation(float(step) * float(M_PI) / 6))
                               .concat(AffineTransform::translation(b.midX(), b.midY()));
    compositor.setTransform(spin.concat(saved));
    compositor.drawImage(*m_spokes, b, alpha);
    compositor.setTransform(saved);
}

} // namespace platform::ui
