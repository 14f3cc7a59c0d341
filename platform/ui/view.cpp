/*
 * Implements the tree of views: geometry, order, layout, hit testing and the passing on of
 * touches. Setters store the new model value at once and then give the old one to the animator
 * through setProperty(), while presentation() works out what is shown during an animation. A
 * superview owns its subviews through shared pointers and they point back with a plain pointer,
 * which attach(), detachFromSuperview() and the destructor keep correct. Changes are counted in
 * one counter for all views, and each view also carries a version of its content.
 */
#include "platform/ui/view.h"

#include "platform/ui/animator.h"
#include "platform/ui/layer.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace platform::ui {

namespace {

std::uint64_t g_changeCount = 0;
// Shared by every view, so that a view made where another one was freed never repeats its versions.
std::uint64_t g_contentVersions = 0;

// These three pack each property into the same six numbers, so one value type serves them all. The
// order must match the unpacking in applyModelValue() and presentation().
View::Value pointValue(Point p) {
    return {p.x, p.y, 0, 0, 0, 0};
}
View::Value rectValue(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height, 0, 0};
}
View::Value transformValue(const AffineTransform& t) {
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

} // namespace

std::uint64_t View::changeCount() {
    return g_changeCount;
}
void View::noteChange() {
    ++g_changeCount;
}

// Marks a change in what the view draws. Setters for position, alpha and order call noteChange()
// alone, which leaves the content version as it is.
void View::contentChanged() {
    m_contentVersion = ++g_contentVersions;
    noteChange();
}

// The frame isn't stored but split into a center and bounds that start at zero: a frame of (10,
// 20, 100, 50) gives center (60, 45) and bounds (0, 0, 100, 50).
View::View(const Rect& frame) : m_layer(std::make_unique<Layer>(this)), m_contentVersion(++g_contentVersions) {
    m_center = frame.center();
    m_bounds = Rect(0, 0, frame.width(), frame.height());
}

View::~View() {
    // Subviews may outlive this view if someone else holds them, so their plain back pointers must
    // not be left dangling.
    for (auto& sub : m_subviews)
        sub->m_superview = nullptr;
    noteChange();
}

Layer& View::layer() {
    return *m_layer;
}
const Layer& View::layer() const {
    return *m_layer;
}

View::Value View::modelValue(AnimatedProperty property) const {
    switch (property) {
    case AnimatedProperty::Center:
        return pointValue(m_center);
    case AnimatedProperty::Bounds:
        return rectValue(m_bounds);
    case AnimatedProperty::Alpha:
        return {m_alpha, 0, 0, 0, 0, 0};
    case AnimatedProperty::Transform:
        return transformValue(m_transform);
    }
    return {};
}

// Goes through the setters, so a value applied here has their full effect, such as the clamping of
// alpha or the resizing of subviews.
void View::applyModelValue(AnimatedProperty property, const Value& v) {
    switch (property) {
    case AnimatedProperty::Center:
        setCenter({v[0], v[1]});
        break;
    case AnimatedProperty::Bounds:
        setBounds({v[0], v[1], v[2], v[3]});
        break;
    case AnimatedProperty::Alpha:
        setAlpha(v[0]);
        break;
    case AnimatedProperty::Transform:
        setTransform({v[0], v[1], v[2], v[3], v[4], v[5]});
        break;
    }
}

// Starts from the model values, which already hold the end state of a running animation, and
// overwrites each animated property with its value at this moment. When two animations share a
// property, the later in the list wins.
View::Presentation View::presentation() const {
    Presentation p{m_center, m_bounds, m_transform, m_alpha};
    if (!m_animations.empty()) {
        double t = Animator::shared().time();
        for (auto& anim : m_animations) {
            Value v = anim->valueAt(t);
            switch (anim->property) {
            case AnimatedProperty::Center:
                p.center = {v[0], v[1]};
                break;
            case AnimatedProperty::Bounds:
                p.bounds = {v[0], v[1], v[2], v[3]};
                break;
            case AnimatedProperty::Alpha:
                p.alpha = v[0];
                break;
            case AnimatedProperty::Transform:
                p.transform = {v[0], v[1], v[2], v[3], v[4], v[5]};
                break;
            }
        }
    }
    // Keyed animations come last, so they work on a transform and alpha that already include the
    // results above.
    if (m_layer->hasKeyedAnimations())
        m_layer->applyKeyed(p.transform, p.alpha, Animator::shared().time());
    return p;
}

// Must be called after the field holds its new value, with the value it had before. The animator
// hears of the change only when an animation block is open or this property already has an
// animation; otherwise counting the change is enough.
void View::setProperty(AnimatedProperty property, const Value& oldValue) {
    noteChange();
    bool animating = Animator::shared().openBlock() != nullptr;
    bool hasOwn = std::any_of(m_animations.begin(), m_animations.end(),
                              [&](auto& a) { return a->property == property; });
    if (!animating && !hasOwn)
        return;
    // The value presented just before the change, for blocks that begin from the current state.
    Value presented = oldValue;
    for (auto& a : m_animations)
        if (a->property == property)
            presented = a->valueAt(RunLoop::main().now());
    Animator::shared().propertyChanged(*this, property, oldValue, presented);
}

Rect View::frame() const {
    Rect local(-m_bounds.width() / 2, -m_bounds.height() / 2, m_bounds.width(), m_bounds.height());
    if (m_transform.isIdentity())
        return local.offset(m_center.x, m_center.y);
    AffineTransform t = m_transform;
    t.tx = t.ty = 0;
    return t.apply(local).offset(m_center.x, m_center.y);
}

// With a transform set, only the center moves and the size in `frame` is not applied. Without one,
// the bounds keep their origin, so a scrolled view stays scrolled.
void View::setFrame(const Rect& frame) {
    if (m_transform.isIdentity()) {
        Rect b = m_bounds;
        b.size = frame.size;
        setBounds(b);
    }
    setCenter(frame.center());
}

// Setting an equal value does nothing, except inside an animation block, where the animator must
// still hear of it. A change of origin alone neither resizes subviews nor asks for layout.
void View::setBounds(const Rect& bounds) {
    if (bounds == m_bounds && !Animator::shared().openBlock())
        return;
    Rect old = m_bounds;
    m_bounds = bounds;
    setProperty(AnimatedProperty::Bounds, rectValue(old));
    // Runs while a block may still be open, so frames that autoresizing gives to the subviews
    // belong to the same animation.
    if (old.size != bounds.size)
        boundsSizeChanged(old.size);
}

void View::setCenter(Point center) {
    if (center == m_center && !Animator::shared().openBlock())
        return;
    Point old = m_center;
    m_center = center;
    setProperty(AnimatedProperty::Center, pointValue(old));
}

void View::setTransform(const AffineTransform& transform) {
    if (transform == m_transform && !Animator::shared().openBlock())
        return;
    AffineTransform old = m_transform;
    m_transform = transform;
    setProperty(AnimatedProperty::Transform, transformValue(old));
}

void View::setAlpha(float alpha) {
    // Clamped before the comparison, so setting 1.5 on a fully opaque view counts as no change.
    alpha = std::clamp(alpha, 0.f, 1.f);
    if (alpha == m_alpha && !Animator::shared().openBlock())
        return;
    float old = m_alpha;
    m_alpha = alpha;
    setProperty(AnimatedProperty::Alpha, {old, 0, 0, 0, 0, 0});
}

// Subviews are resized right away, but layoutSubviews() runs only later, in layoutIfNeeded(), so
// it has the last word on their frames.
void View::boundsSizeChanged(Size oldSize) {
    if (m_autoresizesSubviews)
        autoresize(oldSize, m_bounds.size);
    setNeedsLayout();
    setNeedsDisplay();
}

// Splits the change in size among the flexible parts of each axis (margin before, size, margin
// after) in proportion to their old lengths. Say the width goes from 200 to 260 and a subview at x
// 50, 100 wide, has flexible width and right margin: of the 60 points, 60 * 100 / 150 = 40 go to
// the width and 20 to the margin.
void View::autoresize(Size oldS, Size newS) {
    auto share = [](float delta, bool f0, float v0, bool f1, float v1, bool f2, float v2, float out[3]) {
        out[0] = out[1] = out[2] = 0;
        int n = int(f0) + int(f1) + int(f2);
        if (n == 0 || delta == 0)
            return;
        float sum = (f0 ? v0 : 0) + (f1 ? v1 : 0) + (f2 ? v2 : 0);
        float vs[3] = {v0, v1, v2};
        bool fs[3] = {f0, f1, f2};
        // When the flexible parts add up to nothing there is no proportion to follow, so they
        // share equally: 10 points over two margins of 0 give 5 each.
        for (int i = 0; i < 3; ++i)
            if (fs[i])
                out[i] = sum > 0 ? delta * vs[i] / sum : delta / n;
    };
    for (auto& sub : m_subviews) {
        unsigned m = sub->m_autoresizingMask;
        if (m == AutoresizingNone)
            continue;
        Rect f = sub->frame();
        float dx[3], dy[3];
        share(newS.width - oldS.width, m & FlexibleLeftMargin, f.x(), m & FlexibleWidth, f.width(),
              m & FlexibleRightMargin, oldS.width - f.maxX(), dx);
        share(newS.height - oldS.height, m & FlexibleTopMargin, f.y(), m & FlexibleHeight, f.height(),
              m & FlexibleBottomMargin, oldS.height - f.maxY(), dy);
        // The third share is not applied: the far margin isn't stored and simply ends up with what
        // is left.
        f.origin.x += dx[0];
        f.size.width += dx[1];
        f.origin.y += dy[0];
        f.size.height += dy[1];
        sub->setFrame(f);
    }
}

void View::setHidden(bool hidden) {
    if (hidden != m_hidden)
        noteChange();
    m_hidden = hidden;
}

void View::setBackgroundColor(const Color& color) {
    m_backgroundColor = color;
    contentChanged();
}

void View::setClipsToBounds(bool clips) {
    m_clipsToBounds = clips;
    contentChanged();
}

void View::setContentMode(ContentMode mode) {
    m_contentMode = mode;
    contentChanged();
}

// Searches depth first, starting with this view itself, so with duplicate tags the first one met
// is returned.
View::Ptr View::viewWithTag(int tag) {
    if (m_tag == tag)
        return shared_from_this();
    for (auto& sub : m_subviews)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

// Order matters: the old window is told while m_window still points to it, and subviews are
// switched before this view's didMoveToWindow(), so that hook finds the whole subtree in place.
void View::setWindowRecursive(Window* window) {
    if (m_window == window)
        return;
    willMoveToWindow(window);
    if (m_window)
        m_window->viewLeaves(*this);
    if (m_window && !window)
        cancelAnimationsInSubtree(); // leaving the window drops the animations
    m_window = window;
    for (auto& sub : m_subviews)
        sub->setWindowRecursive(window);
    didMoveToWindow();
}

void View::cancelAnimationsInSubtree() {
    // A copy, so the loop is unaffected if cancelling takes an animation out of m_animations.
    auto anims = m_animations;
    for (auto& a : anims)
        Animator::shared().cancel(a);
    for (auto& sub : m_subviews)
        sub->cancelAnimationsInSubtree();
}

// Every way of adding a view ends here. A view that is already a subview is only reordered,
// without hooks or layout; one from elsewhere is first detached from its old superview.
void View::attach(const Ptr& view, std::size_t index) {
    if (!view || view.get() == this)
        return;
    if (view->m_superview == this) {
        // Reordering only.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        std::size_t from = std::size_t(it - m_subviews.begin());
        m_subviews.erase(it);
        // `index` was counted with the view still in its old place. Moving A in [A, B, C] to index
        // 2 leaves [B, C] after the erase, so 2 becomes 1 and the result is [B, A, C], just before
        // C as asked.
        if (index > from)
            --index;
        m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
        noteChange();
        return;
    }
    Ptr keep = view;
    // A window at the root may have no window of its own; in that case it is itself the window of
    // its subviews.
    Window* newWindow = m_window ? m_window : dynamic_cast<Window*>(this);
    // The superview hooks are called here and not in detachFromSuperview(), so a move from one
    // superview to another gives one will/did pair, not two.
    view->willMoveToSuperview(this);
    if (view->m_superview) {
        // Moving between superviews inside one window keeps its animations.
        view->detachFromSuperview(view->m_window == newWindow && newWindow);
    }
    view->m_superview = this;
    // Clamped after the detaching, so an index past the end puts the view in front.
    m_subviews.insert(m_subviews.begin() + std::min(index, m_subviews.size()), view);
    // Returns at once when the window is unchanged, so a move inside one window triggers no window
    // hooks.
    view->setWindowRecursive(newWindow);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    setNeedsLayout();
    noteChange();
}

void View::addSubview(const Ptr& view) {
    attach(view, m_subviews.size());
}
void View::insertSubview(const Ptr& view, std::size_t index) {
    attach(view, index);
}

// Taking the sibling's own index puts the view directly behind it. If `sibling` isn't a subview
// here, the view goes to the front.
void View::insertSubviewBelow(const Ptr& view, const View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attach(view, it == m_subviews.end() ? m_subviews.size() : std::size_t(it - m_subviews.begin()));
}

void View::insertSubviewAbove(const Ptr& view, const View* sibling) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == sibling; });
    attach(view, it == m_subviews.end() ? m_subviews.size() : std::size_t(it - m_subviews.begin()) + 1);
}

void View::detachFromSuperview(bool keepWindow) {
    View* parent = m_superview;
    if (!parent)
        return;
    // The superview's list may hold the last reference, and the erase below would then destroy
    // this view in the middle of its own method.
    Ptr keep = shared_from_this();
    parent->willRemoveSubview(this);
    if (!keepWindow)
        setWindowRecursive(nullptr);
    std::erase(parent->m_subviews, keep);
    m_superview = nullptr;
    parent->setNeedsLayout();
    noteChange();
}

void View::removeFromSuperview() {
    if (!m_superview)
        return;
    // Held here as well, because didMoveToSuperview() still runs after detachFromSuperview() has
    // dropped its own reference.
    Ptr keep = shared_from_this();
    willMoveToSuperview(nullptr);
    detachFromSuperview(false);
    didMoveToSuperview();
}

// The end of the list is the front, which is also where hitTest() looks first among equal z
// positions. No hooks run and no layout is requested.
void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    Ptr keep = *it;
    m_subviews.erase(it);
    m_subviews.push_back(keep);
    noteChange();
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto& v) { return v.get() == view; });
    if (it == m_subviews.end())
        return;
    Ptr keep = *it;
    m_subviews.erase(it);
    m_subviews.insert(m_subviews.begin(), keep);
    noteChange();
}

void View::exchangeSubviews(std::size_t a, std::size_t b) {
    if (a < m_subviews.size() && b < m_subviews.size()) {
        std::swap(m_subviews[a], m_subviews[b]);
        noteChange();
    }
}

// A view counts as a descendant of itself.
bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

void View::setNeedsLayout() {
    m_needsLayout = true;
}

void View::layoutIfNeeded() {
    if (m_needsLayout) {
        // Cleared before the call, so a setNeedsLayout() made during layoutSubviews() is kept for
        // the next pass.
        m_needsLayout = false;
        layoutSubviews();
    }
    // Copied after this view's own layout, so subviews added there are included, while ones added
    // or removed during the loop can't disturb it. Going parent first means subviews already have
    // their new sizes when their turn comes.
    auto subs = m_subviews;
    for (auto& sub : subs)
        sub->layoutIfNeeded();
}

void View::sizeToFit() {
    Size s = sizeThatFits(m_bounds.size);
    Rect f = frame();
    f.size = s;
    setFrame(f);
}

void View::setNeedsDisplay() {
    m_needsDisplay = true;
    drawsNothingCustom = false;
    contentChanged();
}

void View::drawRect(Canvas&, const Rect&) {}

// Maps bounds coordinates to the superview's: the middle of the bounds moves to zero, the
// transform acts around it, and the result moves to the center. With bounds (0, 30, 100, 50) and
// center (60, 45) the middle is (50, 55), so without a transform point (0, 30) becomes (-50, -25)
// and then (10, 20).
AffineTransform View::transformToSuperview(bool presented) const {
    Point center = m_center;
    Rect bounds = m_bounds;
    AffineTransform t = m_transform;
    if (presented) {
        auto p = presentation();
        center = p.center;
        bounds = p.bounds;
        t = p.transform;
    }
    Point anchor{bounds.origin.x + bounds.width() / 2, bounds.origin.y + bounds.height() / 2};
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(t)
        .concat(AffineTransform::translation(center.x, center.y));
}

// Stops at the view without a superview and leaves out that view's own transform, so results are
// in the root's bounds coordinates.
AffineTransform View::transformToRoot(bool presented) const {
    AffineTransform t;
    for (const View* v = this; v->m_superview; v = v->m_superview)
        t = t.concat(v->transformToSuperview(presented));
    return t;
}

// Goes up to the root and down again, so both views must be in the same tree for the result to
// mean anything. A null view asks for root coordinates.
Point View::convertPointToView(Point p, const View* view) const {
    Point inRoot = transformToRoot().apply(p);
    return view ? view->transformToRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFromView(Point p, const View* view) const {
    Point inRoot = view ? view->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(inRoot);
}

Rect View::convertRectToView(const Rect& r, const View* view) const {
    AffineTransform t = transformToRoot();
    if (view)
        t = t.concat(view->transformToRoot().inverted());
    return t.apply(r);
}

Rect View::convertRectFromView(const Rect& r, const View* view) const {
    AffineTransform t = view ? view->transformToRoot() : AffineTransform{};
    t = t.concat(transformToRoot().inverted());
    return t.apply(r);
}

bool View::pointInside(Point point, const Event*) const {
    return m_bounds.contains(point);
}

View* View::hitTest(Point point, const Event* event) {
    // Tests the model alpha, so a view fading out to 0 stops taking touches as soon as the fade is
    // set up. Each of these conditions also shuts out the whole subtree.
    if (m_hidden || m_alpha < 0.01f || !m_userInteraction)
        return nullptr;
    // Subviews are not tried for a point outside, so a part of a subview that sticks out can't be
    // hit unless pointInside() is overridden.
    if (!pointInside(point, event))
        return nullptr;
    // Front to back: higher z position first, then later subviews first.
    std::vector<View*> order;
    order.reserve(m_subviews.size());
    for (auto& sub : m_subviews)
        order.push_back(sub.get());
    // Sorted upwards and then walked backwards. The sort must be stable to keep list order among
    // equals: A, B, C with z positions 0, 1, 0 sort to A, C, B and are tried as B, C, A.
    std::stable_sort(order.begin(), order.end(),
                     [](View* a, View* b) { return a->layer().zPosition() < b->layer().zPosition(); });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        View* child = *it;
        Point local = child->transformToSuperview().inverted().apply(point);
        if (View* hit = child->hitTest(local, event))
            return hit;
    }
    return this;
}

// By default touches climb from superview to superview. An override that calls the base lets them
// go on; one that doesn't stops them there. The same holds for the three methods below.
void View::touchesBegan(const TouchSet& touches, const Event& event) {
    if (m_superview)
        m_superview->touchesBegan(touches, event);
}
void View::touchesMoved(const TouchSet& touches, const Event& event) {
    if (m_superview)
        m_superview->touchesMoved(touches, event);
}
void View::touchesEnded(const TouchSet& touches, const Event& event) {
    if (m_superview)
        m_superview->touchesEnded(touches, event);
}
void View::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (m_superview)
        m_superview->touchesCancelled(touches, event);
}

} // namespace platform::ui
