#pragma once

#include "platform/ui/affine_transform.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/touch.h"

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Canvas;
class Compositor;
class Image;
class Layer;
class Window;
struct PropertyAnimation;

/// How a view grows when its superview's bounds change size (bits may be combined).
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

/// How image views and custom-drawn content fill the bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, TopLeft };

/// The animatable model properties.
enum class AnimatedProperty { Center, Bounds, Alpha, Transform };

/// A rectangle of the screen with a position, children, animations and touch handling. Views are
/// held by shared_ptr: a superview owns its subviews; `superview()` and `window()` are plain pointers
/// that stay valid while the view is attached. Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    using Ptr = std::shared_ptr<View>;

    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry: the model values, set at once even inside an animation block.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    AffineTransform transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha);

    /// The values shown on screen now: the model values, or the animations' current values.
    struct Presentation {
        Point center;
        Rect bounds;
        AffineTransform transform;
        float alpha = 1;
    };
    Presentation presentation() const;
    bool hasAnimations() const { return !m_animations.empty(); }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled) { m_userInteraction = enabled; }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    /// This view or the first descendant (depth first, in subview order) with the tag.
    Ptr viewWithTag(int tag);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    Layer& layer();
    const Layer& layer() const;

    // Hierarchy.
    View* superview() const { return m_superview; }
    const std::vector<Ptr>& subviews() const { return m_subviews; }
    Window* window() const { return m_window; }
    Ptr ptr() { return shared_from_this(); }
    void addSubview(const Ptr& view);
    void insertSubview(const Ptr& view, std::size_t index);
    void insertSubviewBelow(const Ptr& view, const View* sibling);
    void insertSubviewAbove(const Ptr& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(std::size_t a, std::size_t b);
    bool isDescendantOf(const View* view) const;

    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // Layout.
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return size.width > 0 ? bounds().size : bounds().size; }
    void sizeToFit();

    // Drawing.
    /// Asks for `drawRect` to run again before the next frame.
    void setNeedsDisplay();
    /// Custom drawing into a canvas the size of the bounds (top-left origin), drawn under the view's
    /// own content and subviews. A drawRect that draws nothing costs nothing.
    virtual void drawRect(Canvas& canvas, const Rect& rect);
    /// GL content of the view's own kind (images, text, the game view), drawn after the background and
    /// the drawRect texture, before the subviews. The compositor's transform maps bounds coordinates.
    virtual void drawContent(Compositor& /*compositor*/, float /*alpha*/) {}
    /// Whether drawContent covers the whole bounds with opaque pixels, so that the background colour
    /// under it would never show (and is not drawn).
    virtual bool contentHidesBackground() const { return false; }
    /// How far from the centre of the bounds (bounds units) drawContent draws any pixel that is not
    /// fully transparent; negative when not known. Turned about that centre, the content changes
    /// nothing farther out.
    virtual float contentReach() const { return -1; }
    /// A rectangle (bounds coordinates) where drawContent, at full alpha, covers every pixel with a
    /// fully opaque one; empty when none is known. What is drawn before the view never shows there.
    virtual Rect opaqueContentArea() const { return {}; }

    // Coordinates. Model values; the window's coordinates when `view` is null.
    Point convertPointToView(Point p, const View* view) const;
    Point convertPointFromView(Point p, const View* view) const;
    Rect convertRectToView(const Rect& r, const View* view) const;
    Rect convertRectFromView(const Rect& r, const View* view) const;
    /// Maps this view's bounds coordinates to its superview's bounds coordinates.
    AffineTransform transformToSuperview(bool presented = false) const;
    /// Maps this view's bounds coordinates to the coordinates of its root (the window).
    AffineTransform transformToRoot(bool presented = false) const;

    // Touches.
    /// The deepest visible, interactive descendant (or this view) containing `point` (bounds
    /// coordinates), or null. Hidden views, views with alpha below 0.01 and views with interaction
    /// off are skipped; children are tried front to back.
    virtual View* hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    /// Touch callbacks; the default passes them on to the superview.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    /// Scroll views see the touches of their content before the content does (see Window): they get
    /// every phase through `interceptTouch` and may call `Window::takeOverTouch`.
    virtual bool interceptsContentTouches() const { return false; }
    /// Whether the content's touch-began waits (Window::kContentTouchDelay) to see if this view scrolls.
    virtual bool delaysContentTouches() const { return false; }
    virtual void interceptTouch(Touch& /*touch*/, const Event& /*event*/) {}

    // Animation blocks: begin … commit, nestable; changes in between animate.
    static void beginAnimations(const std::string& name = {}, std::any context = {});
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    /// Number of cycles; fractional counts stop part-way; infinity repeats forever; 0 means once.
    static void setAnimationRepeatCount(float count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationDelegate(std::weak_ptr<AnimationDelegate> delegate);
    static void setAnimationWillStart(std::function<void(const std::string&, const std::any&)> fn);
    static void setAnimationDidStop(std::function<void(const std::string&, bool, const std::any&)> fn);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    /// A block in one call: `changes` animate over `duration`; `completion` gets the finished flag.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {}, double delay = 0,
                        AnimationCurve curve = AnimationCurve::EaseInOut);

    /// Counts every change that can alter what is drawn; the window redraws when it moves.
    static std::uint64_t changeCount();
    static void noteChange();
    /// Notes a change to what this view itself draws (its background, picture, text, texture), as
    /// opposed to where it is: the compositor redraws the view's area when the version moves.
    void contentChanged();
    std::uint64_t contentVersion() const { return m_contentVersion; }

    // Used by the toolkit's internals.
    using Value = std::array<float, 6>;
    Value modelValue(AnimatedProperty property) const;
    void applyModelValue(AnimatedProperty property, const Value& value);
    std::vector<std::shared_ptr<PropertyAnimation>>& animationsForInternalUse() { return m_animations; }
    /// Drops every animation of this view and its subtree, reporting finished = false.
    void cancelAnimationsInSubtree();
    bool needsDisplay() const { return m_needsDisplay; }
    void clearNeedsDisplay() { m_needsDisplay = false; }
    std::shared_ptr<Image> drawCache; ///< the last drawRect result; null when none
    bool drawsNothingCustom = false;  ///< the last drawRect drew nothing (until setNeedsDisplay)

protected:
    /// Called after the bounds changed size (autoresizing and layout requests hang off it).
    virtual void boundsSizeChanged(Size oldSize);

private:
    void setProperty(AnimatedProperty property, const Value& oldValue);
    void setWindowRecursive(Window* window);
    void attach(const Ptr& view, std::size_t index);
    void detachFromSuperview(bool keepWindow);
    void autoresize(Size oldSuperSize, Size newSuperSize);

    Point m_center;
    Rect m_bounds;
    AffineTransform m_transform;
    float m_alpha = 1;
    bool m_hidden = false;
    Color m_backgroundColor;
    bool m_clipsToBounds = false;
    bool m_userInteraction = true;
    bool m_opaque = true;
    bool m_autoresizesSubviews = true;
    bool m_needsLayout = true;
    bool m_needsDisplay = true;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    int m_tag = 0;
    unsigned m_autoresizingMask = AutoresizingNone;
    View* m_superview = nullptr;
    Window* m_window = nullptr;
    std::vector<Ptr> m_subviews;
    std::unique_ptr<Layer> m_layer;
    std::uint64_t m_contentVersion = 0;
    std::vector<std::shared_ptr<PropertyAnimation>> m_animations;
};

} // namespace platform::ui
