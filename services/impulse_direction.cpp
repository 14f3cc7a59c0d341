/*
 * Lengthens a vector by 48: (3, 4), of length 5, becomes (31.8, 42.4).
 */
#include "services/impulse_direction.h"

namespace zd2 {

Vector2<float> adjustImpulseDirection(const Vector2<float>& v) {
    const float length = v.length();
    if (length == 0.0f) {
        return v;
    }
    return v / length * (length + 48.0f);
}

} // namespace zd2
