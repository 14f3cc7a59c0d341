#pragma once

#include "core/vector2.h"
#include "core/vector4.h"

namespace zd2 {

/// One particle of the cannon smoke or a gravity well's effect: ten floats in this order. The render
/// queue's particle items copy position and colour.
struct Particle {
    float life = 0.0f;                ///< seconds left; alive while above 0
    Vector2<float> velocity;          ///< pixels per second
    Vector2<float> position;          ///< game pixels
    float spare = 0.0f;               ///< read by nothing
    Vector4<float> color{1, 1, 1, 1}; ///< r, g, b, a
};

static_assert(sizeof(Particle) == 10 * sizeof(float), "a particle is ten floats");

} // namespace zd2
