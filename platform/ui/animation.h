#pragma once

#include <any>
#include <string>

namespace platform::ui {

/// Timing curves of animation blocks (the cubic Béziers the phone uses).
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

/// Eased progress for a linear progress `t` in 0..1.
float animationCurveValue(AnimationCurve curve, float t);

/// Receives the start and end of animation blocks it was set on. Held weakly by the block.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationWillStart(const std::string& /*name*/, const std::any& /*context*/) {}
    /// `finished` is false when an animation of the block (or of a nested block) was replaced,
    /// cancelled or dropped before its end.
    virtual void animationDidStop(const std::string& /*name*/, bool /*finished*/,
                                  const std::any& /*context*/) {}
};

} // namespace platform::ui
