/*
 * Scrolls content by moving the origin of the view's bounds, first under a finger and then by
 * itself. Touches from the content and from the view itself meet in `track`, which turns them into
 * a drag and hands the final speed to `release`. From there, or from an animated
 * `setContentOffset`, a ticker calls `tick` until the motion ends. Drags, steps and jumps alike go
 * through the plain `setContentOffset`, which tells observers and the delegate. `stopMotion` has
 * to run before a new motion or drag reads the offset, because it may still correct it.
 */
#include "platform/ui/scroll_view.h"

#include "platform/ui/animator.h"
#include "platform/ui/application.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
constexpr float kStopSpeed = 10;        // points per second under which free deceleration stops
constexpr float kSpringOmega = 12;      // 1/s, critically damped settling on edges and pages
constexpr float kPageFlickSpeed = 150;  // points per second that turn a release into a page flip
constexpr double kVelocityWindow = 0.1; // seconds of touch history used for the release velocity
} // namespace

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

// The ticker's function holds a bare `this`, so it must be gone before the view is.
ScrollView::~ScrollView() {
    if (m_ticker)
        Animator::shared().removeTicker(m_ticker);
}

void ScrollView::setContentSize(Size size) {
    m_contentSize = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    m_contentInset = insets;
}

// Insets widen the range: a top inset of 20 gives a minimum y of -20, which rests the content 20
// points below the view's top edge.
Point ScrollView::minimumContentOffset() const {
    return {-m_contentInset.left, -m_contentInset.top};
}

// Content 1000 high with a bottom inset of 30 in a view 400 high can scroll to 630. Content
// shorter than the view gets the minimum here too, so the range shrinks to one point and the low
// end never exceeds the high end, as `std::clamp` requires.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    return {std::max(lo.x, m_contentSize.width + m_contentInset.right - bounds().width()),
            std::max(lo.y, m_contentSize.height + m_contentInset.bottom - bounds().height())};
}

bool ScrollView::canScrollX() const {
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollY() const {
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

int ScrollView::addContentOffsetObserver(std::function<void(Point, Point)> fn) {
    int id = m_nextObserver++;
    m_observers.emplace_back(id, std::move(fn));
    return id;
}

void ScrollView::removeContentOffsetObserver(int id) {
    std::erase_if(m_observers, [id](auto& o) { return o.first == id; });
}

// Order is the subclass hook, the observers, then the delegate. Callbacks may drop the last
// outside reference to the view, so `keep` holds it until they have all run.
void ScrollView::notifyScroll(Point old) {
    auto keep = ptr();
    Point now = contentOffset();
    contentOffsetChanged();
    // Observers may add or remove observers while they run, so the loop walks a copy. One removed
    // during the round is still called in that round.
    auto observers = m_observers;
    for (auto& [id, fn] : observers)
        fn(now, old);
    if (auto d = m_delegate.lock())
        d->scrollViewDidScroll(*this);
}

// Leaves a running motion alone, since the motion's own steps come through here; the next tick
// would overwrite an offset set from outside. Use the two-argument form to stop the motion as
// well.
void ScrollView::setContentOffset(Point offset) {
    Point old = contentOffset();
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    if (old != offset || Animator::shared().openBlock())
        notifyScroll(old);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    stopMotion();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    m_animatingScroll = true;
    // Read after `stopMotion`, which may have moved the content from the pixel shown to its exact
    // offset.
    m_animFrom = contentOffset();
    m_animTo = offset;
    m_animStart = RunLoop::main().now();
    m_lastTick = m_animStart;
    if (!m_ticker)
        m_ticker = Animator::shared().addTicker([this](double now) { tick(now); });
}

// Scrolls by the least that shows the rectangle. At offset 0 in a view 400 high, a rectangle from
// 350 to 450 moves the offset to 50; one already in view changes nothing. The result is clamped to
// the scroll range.
void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Point o = contentOffset();
    Size s = bounds().size;
    if (r.minX() < o.x)
        o.x = r.minX();
    else if (r.maxX() > o.x + s.width)
        o.x = r.maxX() - s.width;
    if (r.minY() < o.y)
        o.y = r.minY();
    else if (r.maxY() > o.y + s.height)
        o.y = r.maxY() - s.height;
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    setContentOffset(o, animated);
}

Point ScrollView::parentPoint(const Touch& touch) const {
    // In the superview's coordinates, which do not move with the content.
    return superview() ? touch.locationInView(superview()) : touch.locationInWindow();
}

// Average speed between the oldest and newest samples kept: from 200 to 160 in 0.08 seconds is
// -500 points per second. Too few samples, or samples at practically the same time, count as no
// speed, which also avoids dividing by zero.
Point ScrollView::velocity() const {
    if (m_samples.size() < 2)
        return {};
    auto& first = m_samples.front();
    auto& last = m_samples.back();
    double dt = last.first - first.first;
    if (dt <= 1e-6)
        return {};
    return {float((last.second.x - first.second.x) / dt), float((last.second.y - first.second.y) / dt)};
}

void ScrollView::interceptTouch(Touch& touch, const Event&) {
    track(touch, touch.phase());
}

void ScrollView::touchesBegan(const TouchSet& touches, const Event&) {
    if (!touches.empty())
        track(*touches.front(), TouchPhase::Began);
}
void ScrollView::touchesMoved(const TouchSet& touches, const Event&) {
    if (!touches.empty())
        track(*touches.front(), TouchPhase::Moved);
}
void ScrollView::touchesEnded(const TouchSet& touches, const Event&) {
    if (!touches.empty())
        track(*touches.front(), TouchPhase::Ended);
}
void ScrollView::touchesCancelled(const TouchSet& touches, const Event&) {
    if (!touches.empty())
        track(*touches.front(), TouchPhase::Cancelled);
}

// Taking the touch over can send this view a cancel for the very touch it is claiming. The flag
// makes `track` ignore it; otherwise the drag would end as it began.
void ScrollView::takeOver() {
    if (!window())
        return;
    m_takingOver = true;
    window()->takeOverTouch(this);
    m_takingOver = false;
}

void ScrollView::track(Touch& touch, TouchPhase phase) {
    if (m_takingOver && phase == TouchPhase::Cancelled)
        return;
    // A touch reaches a scroll view twice when its content passes it up the chain: handle it once.
    if (&touch == m_touch && phase == m_lastPhase && touch.timestamp() == m_lastStamp)
        return;
    // A new touch replaces the followed one, while later phases count only for the touch being
    // followed. This also drops a second delivery of an end, as `m_touch` is null by then.
    if (phase != TouchPhase::Began && &touch != m_touch)
        return;
    m_lastPhase = phase;
    m_lastStamp = touch.timestamp();
    Point p = parentPoint(touch);
    double now = touch.timestamp();
    switch (phase) {
    case TouchPhase::Began: {
        // Must be read before `stopMotion`, which clears both flags.
        bool wasMoving = m_decelerating || m_animatingScroll;
        stopMotion();
        m_touch = &touch;
        m_dragging = false;
        m_lastTouchDragged = false;
        m_lock = Axis::None;
        m_startTouch = p;
        m_startOffset = contentOffset();
        m_samples.clear();
        m_samples.emplace_back(now, p);
        // A touch that stops a moving scroll view belongs to it, not to the content.
        if (wasMoving && m_canCancel)
            takeOver();
        break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
        m_samples.emplace_back(now, p);
        // Two samples stay however old they are, so a finger that rested before lifting still
        // gives a speed, and a low one.
        while (m_samples.size() > 2 && now - m_samples.front().first > kVelocityWindow)
            m_samples.pop_front();
        float dx = canScrollX() ? p.x - m_startTouch.x : 0;
        float dy = canScrollY() ? p.y - m_startTouch.y : 0;
        if (!m_dragging) {
            // The distance counts only axes that can scroll, so a sideways swipe over a vertical
            // list does not start a drag.
            if (!m_scrollEnabled || std::hypot(dx, dy) <= kSlop)
                return;
            m_dragging = true;
            m_lastTouchDragged = true;
            // Chosen once per drag, and a tie goes to X: a move of 12 across and 9 down locks to X
            // until the next touch begins.
            if (m_directionalLock && canScrollX() && canScrollY())
                m_lock = std::fabs(dx) >= std::fabs(dy) ? Axis::X : Axis::Y;
            if (m_canCancel)
                takeOver();
            if (auto d = m_delegate.lock())
                d->scrollViewWillBeginDragging(*this);
        }
        if (m_lock == Axis::X)
            dy = 0;
        if (m_lock == Axis::Y)
            dx = 0;
        // Worked out from the start of the touch, not from the last offset, so resistance past an
        // edge applies to the whole pull and does not build up from move to move. A finger 30
        // points up raises the offset by 30.
        Point target{m_startOffset.x - dx, m_startOffset.y - dy};
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        auto band = [&](float v, float l, float h) {
            if (v < l)
                return m_bounces ? l - pastEnd(l - v) : l;
            if (v > h)
                return m_bounces ? h + pastEnd(v - h) : h;
            return v;
        };
        setContentOffset({band(target.x, lo.x, hi.x), band(target.y, lo.y, hi.y)});
        break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
        m_samples.emplace_back(now, p);
        while (m_samples.size() > 2 && now - m_samples.front().first > kVelocityWindow)
            m_samples.pop_front();
        // A cancelled drag is released at zero speed: it can still spring back to an edge or page,
        // but it does not coast.
        Point v = phase == TouchPhase::Ended ? velocity() : Point{};
        m_touch = nullptr;
        if (!m_dragging)
            return;
        m_dragging = false;
        // The content moves against the finger.
        float vx = canScrollX() && m_lock != Axis::Y ? -v.x : 0;
        float vy = canScrollY() && m_lock != Axis::X ? -v.y : 0;
        release(vx, vy);
        break;
    }
    }
}

// Decides for each axis whether it springs to a page, springs back to an edge, coasts or rests,
// then starts the ticker if either one moves.
void ScrollView::release(float vx, float vy) {
    auto keep = ptr();
    Point o = contentOffset();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    m_mx = {};
    m_my = {};
    auto setup = [&](Motion& m, float x, float v, float l, float h, float page) {
        // Set even for an axis that will rest, because `tick` builds the offset from both axes.
        m.x = x;
        m.v = v;
        // With pages of 320 from 0 and an offset of 400, the position is 1.25 pages: a flick at
        // 200 goes on to 640, one at -200 back to 320, and a slow release to the nearest, 320. The
        // clamp lets a partial last page stop at the end of the range.
        if (m_paging && page > 0) {
            float p = (x - l) / page;
            float target = v > kPageFlickSpeed    ? std::ceil(p)
                           : v < -kPageFlickSpeed ? std::floor(p)
                                                  : std::round(p);
            m.spring = true;
            m.target = std::clamp(l + target * page, l, h);
            m.active = std::fabs(m.target - x) > 0.5f || std::fabs(v) > kStopSpeed;
            if (!m.active)
                m.x = m.target;
            return;
        }
        if (x < l || x > h) {
            m.spring = true;
            m.target = x < l ? l : h;
            m.active = true;
            return;
        }
        m.active = std::fabs(v) > kStopSpeed;
    };
    setup(m_mx, o.x, vx, lo.x, hi.x, bounds().width());
    setup(m_my, o.y, vy, lo.y, hi.y, bounds().height());
    bool decelerate = m_mx.active || m_my.active;
    // No tick will follow, so the last half point or less to the page is closed here.
    if (!decelerate && m_paging)
        setContentOffset({m_mx.x, m_my.x});
    if (auto d = m_delegate.lock())
        d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate)
        return;
    m_decelerating = true;
    // Makes the first step cover the time since the release, not since some earlier motion.
    m_lastTick = RunLoop::main().now();
    if (auto d = m_delegate.lock())
        d->scrollViewWillBeginDecelerating(*this);
    if (!m_ticker)
        m_ticker = Animator::shared().addTicker([this](double now) { tick(now); });
}

// At a scale of 2, 10.3 becomes 21 pixels, or 10.5 points. Without an application the scale counts
// as 1.
Point ScrollView::onWholePixels(Point offset) {
    const Application* app = Application::shared();
    const float s = app != nullptr ? float(app->scale()) : 1.f;
    return {std::round(offset.x * s) / s, std::round(offset.y * s) / s};
}

// Shows whole pixels while moving and the exact offset at the end. Both fields are set before the
// offset changes, because a callback may call `stopMotion`, which needs them.
void ScrollView::moveOnItsOwn(Point exact, bool stillMoving) {
    m_exactOffset = exact;
    m_onWholePixels = stillMoving;
    setContentOffset(m_onWholePixels ? onWholePixels(exact) : exact);
}

void ScrollView::stopMotion() {
    // Content stopped mid-motion rests where the motion had taken it, not on the pixel it was shown at.
    if (m_onWholePixels) {
        m_onWholePixels = false;
        setContentOffset(m_exactOffset);
    }
    m_decelerating = false;
    m_animatingScroll = false;
    m_mx = {};
    m_my = {};
    // `tick` gets here from inside the ticker's own call, so the animator has to allow a ticker to
    // be removed while it runs.
    if (m_ticker) {
        Animator::shared().removeTicker(m_ticker);
        m_ticker = 0;
    }
}

// With a limit of 50, a pull of 40 gives about 14, a pull of 100 gives 25 and a pull of 900 gives
// 45.
float ScrollView::pastEnd(float pull) const {
    const float half = pull / 2;
    // Without a limit the content follows half the pull; with one it starts the same and levels off
    // towards the limit.
    return m_bounceLimit > 0 ? m_bounceLimit * half / (half + m_bounceLimit) : half;
}

// Holds the overshoot at the limit and drops only outward speed, so the way back starts at once.
// With an edge at 600 and a limit of 50, 670 at speed 900 becomes 650 at speed 0.
void ScrollView::keepWithinBounce(Motion& m, float lo, float hi) const {
    if (m_bounceLimit <= 0)
        return;
    if (m.x > hi + m_bounceLimit) {
        m.x = hi + m_bounceLimit;
        m.v = std::min(m.v, 0.f);
    } else if (m.x < lo - m_bounceLimit) {
        m.x = lo - m_bounceLimit;
        m.v = std::max(m.v, 0.f);
    }
}

// Advances one axis by dt; returns true while it still moves.
bool ScrollView::stepAxis(Motion& m, float lo, float hi, double dt) {
    if (!m.active)
        return false;
    if (!m.spring) {
        // Free deceleration: v(t) = v0 d^(1000 t), x(t) = x0 + v0 (d^(1000 t) - 1) / (1000 ln d).
        double lnd = std::log(double(m_rate));
        // `m_rate` is the share of speed kept per millisecond and must lie between 0 and 1,
        // exclusive, as its logarithm is a divisor. At 0.998, a speed of 1000 falls to about 951
        // in 0.025 seconds and covers about 24.4 points.
        double decay = std::exp(1000 * dt * lnd);
        double nx = m.x + m.v * (decay - 1) / (1000 * lnd);
        double nv = m.v * decay;
        if (nx < lo || nx > hi) {
            float edge = nx < lo ? lo : hi;
            if (!m_bounces) {
                m.x = edge;
                m.active = false;
                return false;
            }
            // Past the edge: the rest of the motion is a spring back to the edge.
            m.x = float(nx);
            // The speed carries over into the spring, so the content runs past the edge smoothly
            // before it turns.
            m.v = float(nv);
            m.spring = true;
            m.target = edge;
            keepWithinBounce(m, lo, hi);
            return true;
        }
        m.x = float(nx);
        m.v = float(nv);
        if (std::fabs(m.v) < kStopSpeed) {
            m.active = false;
            return false;
        }
        return true;
    }
    // Critically damped spring: y(t) = (y0 + (v0 + w y0) t) e^(-w t).
    double w = kSpringOmega, y0 = m.x - m.target, v0 = m.v;
    // From rest 20 points past the target, a step of 0.025 seconds leaves about 19.3 points and a
    // speed of about -53.
    double e = std::exp(-w * dt);
    double y = (y0 + (v0 + w * y0) * dt) * e;
    double v = (v0 - w * (v0 + w * y0) * dt) * e;
    m.x = float(m.target + y);
    m.v = float(v);
    keepWithinBounce(m, lo, hi);
    // Both tests are needed: content may pass the target at speed, or be slow while still far from
    // it.
    if (std::fabs(m.x - m.target) < 0.5 && std::fabs(m.v) < kStopSpeed) {
        m.x = m.target;
        m.active = false;
        return false;
    }
    return true;
}

void ScrollView::tick(double now) {
    auto keep = ptr();
    double dt = std::max(0.0, now - m_lastTick);
    m_lastTick = now;
    if (m_animatingScroll) {
        // Progress comes from the time since the start, not from adding up steps, so slow frames
        // do not lengthen the animation.
        double f = std::min(1.0, (now - m_animStart) / kScrollAnimationDuration);
        float e = animationCurveValue(AnimationCurve::EaseInOut, float(f));
        moveOnItsOwn(Point{m_animFrom.x + (m_animTo.x - m_animFrom.x) * e,
                           m_animFrom.y + (m_animTo.y - m_animFrom.y) * e},
                     f < 1);
        if (f >= 1) {
            // Stopped before the delegate hears of it, so that a scroll the delegate starts in
            // reply is not cancelled here.
            stopMotion();
            if (auto d = m_delegate.lock())
                d->scrollViewDidEndScrollingAnimation(*this);
        }
        return;
    }
    if (!m_decelerating)
        return;
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Both axes are stepped before either result is tested; one that has come to rest keeps its
    // final position while the other goes on.
    bool movingX = stepAxis(m_mx, lo.x, hi.x, dt);
    bool movingY = stepAxis(m_my, lo.y, hi.y, dt);
    moveOnItsOwn(Point{m_mx.x, m_my.x}, movingX || movingY);
    if (!movingX && !movingY) {
        stopMotion();
        if (auto d = m_delegate.lock())
            d->scrollViewDidEndDecelerating(*this);
    }
}

} // namespace platform::ui
