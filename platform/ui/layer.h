#pragma once

#include "platform/ui/affine_transform.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class View;

/// A continuous animation of one key path of a layer, added under a key ("spin"). Key paths:
/// "transform.rotation" (radians), "transform.scale", "opacity".
struct KeyedAnimation {
    std::string keyPath;
    float from = 0;
    float to = 0;
    double duration = 0.25; ///< seconds per cycle
    float repeatCount = 0;  ///< cycles; infinity repeats forever
    bool autoreverses = false;
    AnimationCurve curve = AnimationCurve::Linear;
    std::function<void(bool finished)> didStop; ///< optional
    double beginTime = 0;                       ///< set when added: run-loop seconds

    double end() const;
    float valueAt(double t) const;
};

/// A vertical or any-direction colour ramp drawn over part of a view, behind its subviews.
struct GradientLayer {
    Rect frame; ///< in the owning view's bounds coordinates
    std::vector<Color> colors;
    std::vector<float> locations; ///< 0..1, one per colour; evenly spread when empty
    Point startPoint{0.5f, 0};    ///< unit coordinates of the frame
    Point endPoint{0.5f, 1};
};

/// The drawing attributes of a view beyond the view's own properties: rounded corners, clipping to
/// them, stacking order, gradients and keyed continuous animations whose current values can be read.
class Layer {
public:
    explicit Layer(View* owner) : m_owner(owner) {}
    ~Layer();

    View* view() const { return m_owner; }
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float r);
    bool masksToBounds() const;
    void setMasksToBounds(bool on);
    /// Siblings with a higher z position draw in front, whatever their order.
    float zPosition() const { return m_zPosition; }
    void setZPosition(float z);
    float borderWidth() const { return m_borderWidth; }
    void setBorderWidth(float w);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& c);
    AffineTransform transform() const;
    void setTransform(const AffineTransform& t);
    float opacity() const;
    void setOpacity(float o);

    void addSublayer(std::shared_ptr<GradientLayer> layer);
    void removeSublayer(const GradientLayer* layer);
    const std::vector<std::shared_ptr<GradientLayer>>& sublayers() const { return m_sublayers; }

    /// Adds (or replaces) the animation under `key`; it starts now.
    void addAnimation(KeyedAnimation animation, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    const KeyedAnimation* animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    /// The transform and opacity on screen now, keyed animations and view animations included.
    AffineTransform presentationTransform() const;
    float presentationOpacity() const;
    /// Applies the keyed animations to presented values of the owning view.
    void applyKeyed(AffineTransform& transform, float& alpha, double t) const;
    bool hasKeyedAnimations() const { return !m_animations.empty(); }

    void tick(double now);

private:
    /// Tells the owning view that what it draws changed.
    void changed();

    View* m_owner;
    float m_cornerRadius = 0;
    float m_zPosition = 0;
    float m_borderWidth = 0;
    Color m_borderColor = Color::black();
    std::vector<std::shared_ptr<GradientLayer>> m_sublayers;
    std::map<std::string, KeyedAnimation> m_animations;
};

} // namespace platform::ui
