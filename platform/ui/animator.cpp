/*
 * Runs the timed changes behind View's animation blocks. Beginning a block pushes it on a stack; a
 * property change made while one is open and animations are enabled becomes a PropertyAnimation on
 * its view, and committing closes the block. The run loop's animation stage calls tick, which
 * reports starts, runs tickers, ends animations, ticks layers and last reports stops. A block's
 * pending count covers its unfinished animations and nested blocks, and its stop is queued when
 * the count reaches zero in a committed block.
 */
#include "platform/ui/animator.h"

#include "platform/ui/layer.h"
#include "platform/ui/run_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::ui {

namespace {

float bezier(float p1, float p2, float s) {
    float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// Solves x(s) = t for the curve through (0,0), (x1,y1), (x2,y2), (1,1) and returns y(s).
float cubicBezier(float x1, float y1, float x2, float y2, float t) {
    // Bisection works because x never falls as s grows while x1 and x2 lie in 0..1, as they do for
    // all the curves below. The first guess is s = t, and 40 halvings bound the loop.
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        float x = bezier(x1, x2, s);
        if (std::fabs(x - t) < 1e-6f)
            break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1, y2, s);
}

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

} // namespace

float animationCurveValue(AnimationCurve curve, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return cubicBezier(0.42f, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
        return cubicBezier(0, 0, 0.58f, 1, t);
    case AnimationCurve::EaseInOut:
        return cubicBezier(0.42f, 0, 0.58f, 1, t);
    }
    return t;
}

double PropertyAnimation::end() const {
    // Ending at its start keeps a zero duration out of valueAt's division: from the start on, `to`
    // is returned.
    if (duration <= 0)
        return start;
    // A count of zero or less means one run. Three runs of 0.5 s with autoreverse last 3 s.
    double cycles = repeatCount > 0 ? repeatCount : 1.0;
    if (std::isinf(cycles))
        return std::numeric_limits<double>::infinity();
    return start + duration * cycles * (autoreverses ? 2 : 1);
}

View::Value PropertyAnimation::valueAt(double t) const {
    if (t < start)
        return from; // the old value shows during the delay
    if (t >= end())
        return to;
    double elapsed = t - start;
    double period = duration * (autoreverses ? 2 : 1);
    // With a duration of 0.2 s and autoreverse the period is 0.4 s: at 0.3 s local is 0.3, folded
    // back to 0.1, which is half way.
    double local = std::fmod(elapsed, period);
    if (autoreverses && local > duration)
        local = period - local;
    float f = animationCurveValue(curve, float(local / duration));
    View::Value v{};
    if (property == AnimatedProperty::Transform) {
        // Interpolate the parts so that a rotation turns instead of squeezing.
        AffineTransform a{from[0], from[1], from[2], from[3], from[4], from[5]};
        AffineTransform b{to[0], to[1], to[2], to[3], to[4], to[5]};
        auto pa = a.decompose(), pb = b.decompose();
        // Take the short way round: from 170 to -170 degrees the difference is -340, which becomes
        // a turn of +20.
        float da = pb.angle - pa.angle;
        while (da > float(M_PI))
            da -= float(2 * M_PI);
        while (da < -float(M_PI))
            da += float(2 * M_PI);
        AffineTransform::Parts p{lerp(pa.tx, pb.tx, f), lerp(pa.ty, pb.ty, f), pa.angle + da * f,
                                 lerp(pa.sx, pb.sx, f), lerp(pa.sy, pb.sy, f), lerp(pa.shear, pb.shear, f)};
        auto m = AffineTransform::compose(p);
        return {m.a, m.b, m.c, m.d, m.tx, m.ty};
    }
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = lerp(from[i], to[i], f);
    return v;
}

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

Animator::Animator() {
    RunLoop::main().addStageHandler(RunLoop::Stage::Animation, [this] { tick(); });
    m_time = RunLoop::main().now();
}

void Animator::begin(const std::string& name, std::any context) {
    auto block = std::make_shared<AnimationBlock>();
    block->name = name;
    block->context = std::move(context);
    if (!m_open.empty()) {
        // Nested blocks start with the enclosing block's duration and curve.
        auto& parent = m_open.back();
        block->duration = parent->duration;
        block->curve = parent->curve;
        block->parent = parent;
        // The nested block counts as a child of its parent, so the parent can't report its stop
        // until tick has reported this one's.
        ++parent->pending;
    }
    m_open.push_back(block);
    m_unstarted.push_back(block);
}

void Animator::commit() {
    if (m_open.empty())
        return;
    auto block = m_open.back();
    m_open.pop_back();
    block->committed = true;
    // A block without changes (or whose changes all ended already) reports on the next stage.
    if (block->pending == 0)
        queueStop(block);
}

void Animator::propertyChanged(View& view, AnimatedProperty property, const View::Value& oldValue,
                               const View::Value& presentedBefore) {
    auto& list = view.animationsForInternalUse();
    std::shared_ptr<PropertyAnimation> previous;
    for (auto& a : list)
        if (a->property == property)
            previous = a;
    AnimationBlock* block = openBlock();
    // A change outside a block, or with animations off, gets no animation of its own, and one
    // still running towards the older value is cancelled.
    if (!block || !enabled) {
        if (previous)
            cancel(previous);
        return;
    }
    auto anim = std::make_shared<PropertyAnimation>();
    anim->view = view.ptr();
    anim->property = property;
    // Say alpha was set from 1 to 0, shows 0.4 and is now set back to 1: with fromCurrentState the
    // new animation starts at 0.4, otherwise at the old model value 0.
    anim->from = (block->fromCurrentState && previous) ? presentedBefore : oldValue;
    // The view must already hold its new model value when this is called.
    anim->to = view.modelValue(property);
    anim->start = RunLoop::main().now() + block->delay;
    anim->duration = block->duration;
    anim->curve = block->curve;
    anim->repeatCount = block->repeatCount;
    anim->autoreverses = block->autoreverses;
    anim->block = m_open.back();
    // If the replaced animation belongs to this same block, the count may touch zero here, but the
    // block is still open, so no stop is queued. The block does then report that it was not
    // finished.
    if (previous)
        cancel(previous);
    ++anim->block->pending;
    list.push_back(anim);
    m_running.push_back(anim);
    View::noteChange();
}

void Animator::cancel(const std::shared_ptr<PropertyAnimation>& animation) {
    finish(animation, false);
}

void Animator::finish(const std::shared_ptr<PropertyAnimation>& anim, bool finished) {
    // An animation can be ended by replacement, by time or by being dropped; the flag makes it
    // count down its block just once.
    if (anim->ended)
        return;
    anim->ended = true;
    if (anim->view) {
        auto& list = anim->view->animationsForInternalUse();
        std::erase(list, anim);
    }
    View::noteChange();
    blockChildDone(anim->block, finished);
}

void Animator::blockChildDone(const std::shared_ptr<AnimationBlock>& block, bool finished) {
    if (!block)
        return;
    block->allFinished = block->allFinished && finished;
    if (--block->pending <= 0 && block->committed)
        queueStop(block);
}

void Animator::queueStop(const std::shared_ptr<AnimationBlock>& block) {
    if (block->stopQueued)
        return;
    block->stopQueued = true;
    m_stops.push_back(block);
}

// The set holds plain pointers that tick calls, so a layer must be taken out before it is
// destroyed.
void Animator::layerAnimating(Layer* layer, bool animating) {
    if (animating)
        m_layers.insert(layer);
    else
        m_layers.erase(layer);
}

int Animator::addTicker(std::function<void(double)> fn) {
    int id = m_nextTicker++;
    m_tickers.emplace_back(id, std::move(fn));
    return id;
}

void Animator::removeTicker(int id) {
    std::erase_if(m_tickers, [id](auto& t) { return t.first == id; });
}

bool Animator::isUnreachableAndEndless(const PropertyAnimation& anim) {
    // An animation keeps its view alive, as the platform does, so that it can finish. An endless one
    // on a view nobody else holds (a glow on a row of a screen that is gone) never would: it is
    // dropped, which frees the view.
    View& view = *anim.view;
    // Each animation in the view's list holds one reference: with two of them, a count of 2 means
    // no other owner, and 3 means that something else still holds the view.
    return std::isinf(anim.repeatCount) && !view.superview() && !view.window() &&
           anim.view.use_count() <= long(view.animationsForInternalUse().size());
}

bool Animator::isAnimating() const {
    return !m_running.empty() || !m_layers.empty() || !m_tickers.empty();
}

void Animator::tick() {
    m_time = RunLoop::main().now();
    // Will-start, in the order the blocks began.
    auto unstarted = std::move(m_unstarted);
    // A moved-from container has no promised content, so it is emptied before the blocks still
    // open are put back for a later tick.
    m_unstarted.clear();
    for (auto& block : unstarted) {
        if (!block->committed) {
            m_unstarted.push_back(block);
            continue;
        }
        block->startReported = true;
        if (block->willStart)
            block->willStart(block->name, block->context);
        if (auto d = block->delegate.lock())
            d->animationWillStart(block->name, block->context);
    }
    // Tickers (scroll deceleration and the like) before the ends, so their own ends report now.
    auto tickers = m_tickers;
    // This walks a copy, since a ticker may add or remove tickers; one removed earlier in the pass
    // is skipped.
    for (auto& [id, fn] : tickers)
        if (std::any_of(m_tickers.begin(), m_tickers.end(), [&](auto& t) { return t.first == id; }))
            fn(m_time);
    auto running = m_running;
    for (auto& anim : running) {
        if (anim->ended)
            continue;
        if (m_time >= anim->end())
            finish(anim, true);
        else if (isUnreachableAndEndless(*anim))
            cancel(anim);
    }
    std::erase_if(m_running, [](auto& a) { return a->ended; });
    // A layer's tick may change m_layers, so a copy is walked and each pointer is looked up before
    // use.
    for (auto* layer : std::set<Layer*>(m_layers))
        if (m_layers.count(layer))
            layer->tick(m_time);
    // Did-stop: nested blocks before the blocks around them; callbacks may start new animations.
    while (!m_stops.empty()) {
        // Stops queued by these callbacks, and by parents whose last child is reported here, are
        // handled in the same pass.
        auto block = m_stops.front();
        m_stops.pop_front();
        if (block->didStop)
            block->didStop(block->name, block->allFinished, block->context);
        if (auto d = block->delegate.lock())
            d->animationDidStop(block->name, block->allFinished, block->context);
        auto parent = block->parent;
        block->parent.reset();
        blockChildDone(parent, block->allFinished);
    }
    std::erase_if(m_running, [](auto& a) { return a->ended; });
}

// Drops the blocks and animations without calling their start or stop callbacks. Marking an
// animation as ended makes a later finish on a pointer held elsewhere return at once.
void Animator::reset() {
    m_open.clear();
    m_unstarted.clear();
    for (auto& a : m_running) {
        a->ended = true;
        if (a->view)
            a->view->animationsForInternalUse().clear();
        a->view.reset();
    }
    m_running.clear();
    m_stops.clear();
    m_layers.clear();
    enabled = true;
    m_time = RunLoop::main().now();
}

// View's block functions: thin forwards to the shared animator.

void View::beginAnimations(const std::string& name, std::any context) {
    Animator::shared().begin(name, std::move(context));
}
void View::commitAnimations() {
    Animator::shared().commit();
}

// The setters below change the open block and do nothing without one. propertyChanged copies
// duration, delay, curve and repeat settings at the moment of each change, so they must be set
// before it; setting them afterwards leaves that animation as it was.
#define ZD_OPEN_BLOCK                                                                                        \
    AnimationBlock* block = Animator::shared().openBlock();                                                  \
    if (!block)                                                                                              \
        return;

void View::setAnimationDuration(double s) {
    ZD_OPEN_BLOCK
    block->duration = s;
}
void View::setAnimationDelay(double s) {
    ZD_OPEN_BLOCK
    block->delay = s;
}
void View::setAnimationCurve(AnimationCurve c) {
    ZD_OPEN_BLOCK
    block->curve = c;
}
void View::setAnimationRepeatCount(float n) {
    ZD_OPEN_BLOCK
    block->repeatCount = n;
}
void View::setAnimationRepeatAutoreverses(bool on) {
    ZD_OPEN_BLOCK
    block->autoreverses = on;
}
void View::setAnimationBeginsFromCurrentState(bool on) {
    ZD_OPEN_BLOCK
    block->fromCurrentState = on;
}
void View::setAnimationDelegate(std::weak_ptr<AnimationDelegate> d) {
    ZD_OPEN_BLOCK
    block->delegate = std::move(d);
    block->hasDelegate = true;
}
void View::setAnimationWillStart(std::function<void(const std::string&, const std::any&)> fn) {
    ZD_OPEN_BLOCK
    block->willStart = std::move(fn);
}
void View::setAnimationDidStop(std::function<void(const std::string&, bool, const std::any&)> fn) {
    ZD_OPEN_BLOCK
    block->didStop = std::move(fn);
}
#undef ZD_OPEN_BLOCK

void View::setAnimationsEnabled(bool enabled) {
    Animator::shared().enabled = enabled;
}
bool View::areAnimationsEnabled() {
    return Animator::shared().enabled;
}

// The changes run at once, between begin and commit, so that function may capture locals by
// reference. The completion is stored and called later from tick, even when nothing was animated,
// so what it captures must last until then.
void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion, double delay, AnimationCurve curve) {
    beginAnimations();
    setAnimationDuration(duration);
    setAnimationDelay(delay);
    setAnimationCurve(curve);
    if (completion)
        setAnimationDidStop([completion = std::move(completion)](const std::string&, bool finished,
                                                                 const std::any&) { completion(finished); });
    changes();
    commitAnimations();
}

} // namespace platform::ui
