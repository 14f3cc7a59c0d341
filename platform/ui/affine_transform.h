#pragma once

#include "platform/ui/geometry.h"

namespace platform::ui {

/// A 2-D affine transform [a b 0; c d 0; tx ty 1] applied to row vectors, as the phone's framework
/// defines it: x' = a x + c y + tx, y' = b x + d y + ty. Angles in radians, positive turns clockwise
/// on screen (y points down).
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(float radians);

    bool isIdentity() const { return *this == AffineTransform{}; }
    /// True when the transform keeps rectangles axis-aligned (no rotation or shear).
    bool isRectilinear() const { return b == 0 && c == 0; }
    /// `this` first, then `then`.
    AffineTransform concat(const AffineTransform& then) const;
    AffineTransform translated(float x, float y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(float sx, float sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(float radians) const { return rotation(radians).concat(*this); }
    /// The inverse; the identity when the transform cannot be inverted.
    AffineTransform inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    /// Rotation angle, scales and shear of the transform, used to interpolate it along the path a
    /// person expects (a turn, not a squeeze).
    struct Parts {
        float tx = 0, ty = 0, angle = 0, sx = 1, sy = 1, shear = 0;
    };
    Parts decompose() const;
    static AffineTransform compose(const Parts& p);
};

} // namespace platform::ui
