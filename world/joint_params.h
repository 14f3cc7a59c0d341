#pragma once
// Guards and conversions shared by the joints: values a level script sets pass through here before
// they reach ODE, which must never see a NaN or a spring that cannot be solved.

#include "core/vector2.h"

#include <cmath>
#include <ode/ode.h>

namespace zd2 {

/// Torques and forces of motors: pixels² to world units² (the float just above 1 / 320²).
inline constexpr float kTorqueScale = 9.765626e-6f;
/// Pixels of the joint sprites when their images are missing (the shipped images are 16 × 16).
inline constexpr Vector2<float> kJointSpriteFallback{16.0f, 16.0f};

/// The value when it is finite, else the fallback.
inline float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

/// ERP and CFM of a joint spring (stiffness kp, damping kd) over one step. Settings that give no
/// solvable spring (negative, infinite or NaN) fall back to a plain hard stop (0.2, 1e-5).
void springParameters(float kp, float kd, float& erp, float& cfm);

/// Sets the two stops of a hinge or slider in an order ODE accepts whatever the old stops were.
void setStops(dJointID joint, void (*setParam)(dJointID, int, dReal), dReal lo, dReal hi);

/// The screen size as floats, for picking.
Vector2<float> screenSizeF();

} // namespace zd2
