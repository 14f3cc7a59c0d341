#pragma once

#include "platform/ui/view.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class ScrollView;

/// Hears a scroll view's dragging, deceleration and scrolling. Held weakly.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    /// After `setContentOffset(…, true)` reaches its target.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

/// A view whose bounds origin (the content offset) moves over a larger content. A finger that moves
/// more than `kSlop` points drags the content (and cancels the touch of any content view under it);
/// on release the content decelerates, bounces back from the edges or settles on a page.
/// Callback order: willBeginDragging, didScroll…, didEndDragging(willDecelerate), and when it
/// decelerates willBeginDecelerating, didScroll…, didEndDecelerating.
class ScrollView : public View {
public:
    static constexpr float kSlop = 10;                   ///< points a touch moves before it drags
    static constexpr float kDecelerationNormal = 0.998f; ///< velocity kept per millisecond
    static constexpr float kDecelerationFast = 0.99f;
    static constexpr double kScrollAnimationDuration = 0.3; ///< seconds, setContentOffset(…, true)

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    /// Moves the content; every change calls didScroll and the content-offset observers.
    void setContentOffset(Point offset);
    /// With `animated`, moves there in `kScrollAnimationDuration` seconds (didScroll on every frame,
    /// then didEndScrollingAnimation).
    void setContentOffset(Point offset, bool animated);
    void scrollRectToVisible(const Rect& rect, bool animated);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    /// The smallest and largest offsets reachable without bouncing.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    /// How far past an end the content can be pulled or carried while bouncing, points; 0: no limit.
    /// A pull approaches it ever more stiffly, a flick is stopped there and springs back.
    float bounceLimit() const { return m_bounceLimit; }
    void setBounceLimit(float points) { m_bounceLimit = std::max(0.f, points); }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool on) { m_directionalLock = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on) { m_scrollEnabled = on; }
    float decelerationRate() const { return m_rate; }
    void setDecelerationRate(float rate) { m_rate = rate; }
    void setDelaysContentTouches(bool on) { m_delaysContentTouches = on; }
    bool delaysContentTouches() const override { return m_delaysContentTouches; }
    void setCanCancelContentTouches(bool on) { m_canCancel = on; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsVertical = on; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsHorizontal = on; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }

    bool isTracking() const { return m_touch != nullptr; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    /// Observers of the content offset, called with (new, old) on every change. Returns an id.
    int addContentOffsetObserver(std::function<void(Point, Point)> fn);
    void removeContentOffsetObserver(int id);

    bool interceptsContentTouches() const override { return true; }
    void interceptTouch(Touch& touch, const Event& event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    /// Called after every content-offset change, before the delegate (table views lay out cells).
    virtual void contentOffsetChanged() {}
    /// True when the touch was handled as part of scrolling (so subclasses skip selection).
    bool touchWasDrag() const { return m_lastTouchDragged; }

private:
    enum class Axis { None, X, Y };
    struct Motion {
        bool active = false;
        bool spring = false; ///< true: settling on `target`, else decelerating freely
        float target = 0;
        float x = 0, v = 0;
    };

    void track(Touch& touch, TouchPhase phase);
    void takeOver();
    void release(float vx, float vy);
    void stopMotion();
    void tick(double now);
    bool stepAxis(Motion& m, float lo, float hi, double dt);
    /// How far past an end a pull of `pull` points shows the content: half the pull, within the limit.
    float pastEnd(float pull) const;
    /// Stops a motion that has gone past an end by more than the bounce limit at the limit.
    void keepWithinBounce(Motion& m, float lo, float hi) const;
    bool canScrollX() const;
    bool canScrollY() const;
    Point velocity() const;
    Point parentPoint(const Touch& touch) const;
    void notifyScroll(Point old);
    /// `offset` moved to the nearest whole window pixel.
    static Point onWholePixels(Point offset);
    /// A step of deceleration or of an animated scroll to `exact`. While the content moves on its own it
    /// is shown on whole window pixels: its pictures then map texel to pixel, drawn crisp and, on a
    /// software renderer, with cheaper sampling. Where it comes to rest it is shown exactly there.
    void moveOnItsOwn(Point exact, bool stillMoving);

    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_paging = false;
    bool m_bounces = true;
    float m_bounceLimit = 0;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_directionalLock = false;
    bool m_scrollEnabled = true;
    bool m_delaysContentTouches = true;
    bool m_canCancel = true;
    bool m_showsVertical = true;
    bool m_showsHorizontal = true;
    float m_rate = kDecelerationNormal;
    std::weak_ptr<ScrollViewDelegate> m_delegate;

    Touch* m_touch = nullptr;
    bool m_takingOver = false; ///< the cancel our own take-over sends is not the end of the touch
    TouchPhase m_lastPhase = TouchPhase::Cancelled;
    double m_lastStamp = -1;
    bool m_dragging = false;
    bool m_lastTouchDragged = false;
    Axis m_lock = Axis::None;
    Point m_startTouch;
    Point m_startOffset;
    std::deque<std::pair<double, Point>> m_samples;

    bool m_decelerating = false;
    bool m_animatingScroll = false;
    Point m_animFrom, m_animTo;
    double m_animStart = 0;
    Motion m_mx, m_my;
    Point m_exactOffset;         ///< where the motion has taken the content while it shows rounded
    bool m_onWholePixels = false; ///< the content offset is rounded from m_exactOffset
    double m_lastTick = 0;
    int m_ticker = 0;
    std::vector<std::pair<int, std::function<void(Point, Point)>>> m_observers;
    int m_nextObserver = 1;
};

} // namespace platform::ui
