/*
 * Holds a layer's border, corners, sublayers and keyed animations, while transform, opacity and
 * clipping are kept by the owning view, so the calls for those need an owner. Adding an animation
 * registers the layer with the animator, and it is taken off when none are left. applyKeyed lays
 * the values for a given time over the transform and alpha it is handed; tick drops finished
 * animations and reports them with true, whereas removal or replacement reports false.
 */
#include "platform/ui/layer.h"

#include "platform/ui/animator.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/view.h"

#include <cmath>
#include <limits>

namespace platform::ui {

double KeyedAnimation::end() const {
    // A repeat count of 0 or less plays once. A 0.5 s animation repeated 3 times with autoreverse
    // lasts 0.5 * 3 * 2 = 3 s; an infinite count has no end.
    double cycles = repeatCount > 0 ? repeatCount : 1.0;
    if (std::isinf(cycles))
        return std::numeric_limits<double>::infinity();
    return beginTime + duration * cycles * (autoreverses ? 2 : 1);
}

float KeyedAnimation::valueAt(double t) const {
    if (duration <= 0 || t >= end())
        return to;
    if (t < beginTime)
        return from;
    double period = duration * (autoreverses ? 2 : 1);
    // Position within the current cycle, folded back on the return leg: with a duration of 2 and
    // autoreverse the period is 4, so 3 s in becomes 4 - 3 = 1, halfway back.
    double local = std::fmod(t - beginTime, period);
    if (autoreverses && local > duration)
        local = period - local;
    float f = animationCurveValue(curve, float(local / duration));
    return from + (to - from) * f;
}

void Layer::changed() {
    // A layer without an owner has no view to mark as changed, so it only notes that something
    // did.
    if (m_owner)
        m_owner->contentChanged();
    else
        View::noteChange();
}

Layer::~Layer() {
    // The animator is handed a bare pointer, so the layer has to be taken off before it goes.
    // Animations still running get no didStop call.
    Animator::shared().layerAnimating(this, false);
}

void Layer::setCornerRadius(float r) {
    m_cornerRadius = r;
    changed();
}
bool Layer::masksToBounds() const {
    return m_owner->clipsToBounds();
}
void Layer::setMasksToBounds(bool on) {
    m_owner->setClipsToBounds(on);
}
void Layer::setZPosition(float z) {
    m_zPosition = z;
    changed();
}
void Layer::setBorderWidth(float w) {
    m_borderWidth = w;
    changed();
}
void Layer::setBorderColor(const Color& c) {
    m_borderColor = c;
    changed();
}
AffineTransform Layer::transform() const {
    return m_owner->transform();
}
void Layer::setTransform(const AffineTransform& t) {
    m_owner->setTransform(t);
}
float Layer::opacity() const {
    return m_owner->alpha();
}
void Layer::setOpacity(float o) {
    m_owner->setAlpha(o);
}

void Layer::addSublayer(std::shared_ptr<GradientLayer> layer) {
    m_sublayers.push_back(std::move(layer));
    changed();
}

void Layer::removeSublayer(const GradientLayer* layer) {
    std::erase_if(m_sublayers, [layer](auto& l) { return l.get() == layer; });
    changed();
}

void Layer::addAnimation(KeyedAnimation animation, const std::string& key) {
    // The caller's beginTime is overwritten: an animation starts when it is added.
    animation.beginTime = RunLoop::main().now();
    auto it = m_animations.find(key);
    if (it != m_animations.end()) {
        // The replaced animation is erased before its callback runs and the new one is stored
        // after it, so the callback finds nothing under this key.
        auto stop = std::move(it->second.didStop);
        m_animations.erase(it);
        if (stop)
            stop(false);
    }
    m_animations[key] = std::move(animation);
    Animator::shared().layerAnimating(this, true);
    changed();
}

void Layer::removeAnimation(const std::string& key) {
    auto it = m_animations.find(key);
    if (it == m_animations.end())
        return;
    // The callback is moved out because erasing destroys the entry, and it runs last so that an
    // animation it adds registers the layer anew. After the erase key must not be read:
    // removeAllAnimations passes a reference to the entry's own key.
    auto stop = std::move(it->second.didStop);
    m_animations.erase(it);
    if (m_animations.empty())
        Animator::shared().layerAnimating(this, false);
    changed();
    if (stop)
        stop(false);
}

void Layer::removeAllAnimations() {
    // The first entry is looked up afresh each round, since a callback may change the map.
    while (!m_animations.empty())
        removeAnimation(m_animations.begin()->first);
}

const KeyedAnimation* Layer::animationForKey(const std::string& key) const {
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : &it->second;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : m_animations)
        keys.push_back(k);
    return keys;
}

void Layer::applyKeyed(AffineTransform& transform, float& alpha, double t) const {
    // Each value replaces only its own part of the transform, so a rotation and a scale can run
    // together. Opacity replaces the alpha rather than multiplying it, and an unknown key path
    // changes nothing.
    for (auto& [key, anim] : m_animations) {
        float v = anim.valueAt(t);
        if (anim.keyPath == "transform.rotation" || anim.keyPath == "transform.rotation.z") {
            auto parts = transform.decompose();
            parts.angle = v;
            transform = AffineTransform::compose(parts);
        } else if (anim.keyPath == "transform.scale") {
            auto parts = transform.decompose();
            parts.sx = parts.sy = v;
            transform = AffineTransform::compose(parts);
        } else if (anim.keyPath == "opacity") {
            alpha = v;
        }
    }
}

AffineTransform Layer::presentationTransform() const {
    return m_owner->presentation().transform;
}
float Layer::presentationOpacity() const {
    return m_owner->presentation().alpha;
}

void Layer::tick(double now) {
    // Finished keys are gathered first, because erasing entries or running callbacks inside the
    // loop over the map could invalidate its iterator.
    std::vector<std::string> done;
    for (auto& [key, anim] : m_animations)
        if (now >= anim.end())
            done.push_back(key);
    for (auto& key : done) {
        auto it = m_animations.find(key);
        auto stop = std::move(it->second.didStop);
        m_animations.erase(it);
        if (stop)
            stop(true);
    }
    // Checked after the callbacks, so a layer given a new animation by one of them stays
    // registered.
    if (m_animations.empty())
        Animator::shared().layerAnimating(this, false);
    // A new frame is due, but the content is the same: the animations move the presentation's
    // transform and alpha, which the damage tracker compares itself (a turning picture then damages
    // only the disc it sweeps).
    View::noteChange();
}

} // namespace platform::ui
