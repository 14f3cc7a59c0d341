/*
 * Does the matrix arithmetic for row vectors, where the left transform of a product acts first.
 * Splitting into parts and composing them again lets an animation interpolate angle, scales and
 * shear separately, so both directions must keep the same order of scale, shear, rotation and
 * translation.
 */
#include "platform/ui/affine_transform.h"

#include <cmath>

namespace platform::ui {

AffineTransform AffineTransform::rotation(float radians) {
    float s = std::sin(radians), c = std::cos(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
    float det = a * d - b * c;
    if (det == 0)
        return {};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Rect AffineTransform::apply(const Rect& r) const {
    // After a turn any corner can be the extreme one, so all four are needed.
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// a = sx cos, b = sx sin, c = sx shear cos - sy sin ... solved as a QR-like split: rotation first
// column, then the shear and the second scale.
AffineTransform::Parts AffineTransform::decompose() const {
    Parts p;
    p.tx = tx;
    p.ty = ty;
    p.sx = std::sqrt(a * a + b * b);
    // With a and b both zero there is no angle to read and nothing to divide by; angle and shear
    // stay 0.
    if (p.sx == 0) {
        p.sy = std::sqrt(c * c + d * d);
        return p;
    }
    p.angle = std::atan2(b, a);
    // The determinant carries the sign, so a mirror ends up in sy: scale(-1, 1) gives sx 1, angle
    // pi, sy -1.
    float det = a * d - b * c;
    p.sy = det / p.sx;
    p.shear = (a * c + b * d) / (p.sx * p.sx);
    return p;
}

AffineTransform AffineTransform::compose(const Parts& p) {
    // scale, then shear, then rotate, then translate
    AffineTransform s{p.sx, 0, p.sx * p.shear, p.sy, 0, 0};
    AffineTransform t = s.concat(rotation(p.angle));
    // Set last, so that scale and rotation don't act on the offset.
    t.tx = p.tx;
    t.ty = p.ty;
    return t;
}

} // namespace platform::ui
