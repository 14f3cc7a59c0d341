#pragma once

#include "core/vector2.h"

namespace zd2 {

/// The same direction lengthened by 48 pixels: v / |v| × (|v| + 48). A zero vector has no direction and
/// comes back unchanged, so no NaN reaches the physics world.
Vector2<float> adjustImpulseDirection(const Vector2<float>& v);

} // namespace zd2
