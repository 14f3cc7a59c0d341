#pragma once
// A 4-component value: an RGBA colour for renderers, a rectangle (x = min x, y = min y, z = max x,
// w = max y), or a quaternion from the physics engine.

template <class T> struct Vector4 {
    T x{}, y{}, z{}, w{};

    constexpr Vector4() = default;
    constexpr Vector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr bool operator==(const Vector4&) const = default;
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(T s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr T dot(const Vector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

    /// As a rectangle: min x <= px <= max x and min y <= py <= max y (inclusive on all sides).
    constexpr bool rectContains(T px, T py) const { return x <= px && px <= z && y <= py && py <= w; }
};
