/*
 * Value type with componentwise arithmetic plus dot and cross products; a default-constructed
 * vector is zero. lengthSquared is the dot product with itself, and length and normalized build on
 * it in turn.
 */
#pragma once
// A 3-component value: line vertices, light vectors, listener and source positions.

#include <cmath>

template <class T> struct Vector3 {
    T x{}, y{}, z{};

    constexpr Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr bool operator==(const Vector3&) const = default;
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(T s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(T s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(T s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr T dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of the operands matters: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping
    // them flips the sign. Parallel vectors give zero.
    constexpr Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr T lengthSquared() const { return dot(*this); }
    T length() const { return static_cast<T>(std::sqrt(lengthSquared())); }
    /// The same direction with length 1; a zero vector stays zero.
    Vector3 normalized() const {
        // A float (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); without the zero test, a zero
        // vector would turn into NaNs.
        T l = length();
        return l == T(0) ? *this : *this / l;
    }
};

// T is deduced from both arguments, so a Vector3<float> needs 2.0f on the left; a plain 2 does not
// compile.
template <class T> constexpr Vector3<T> operator*(T s, const Vector3<T>& v) {
    return v * s;
}
