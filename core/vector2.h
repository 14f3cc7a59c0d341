/*
 * Value type with componentwise arithmetic: the compound operators change the vector in place and
 * return it, so they chain, while the others return a new one. length builds on lengthSquared, and
 * normalized on length and division.
 */
#pragma once
// A 2-component value: positions, velocities and sizes in pixels (float), image sizes (int).

#include <cmath>

template <class T> struct Vector2 {
    T x{}, y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    // Explicit because the cast can lose data: float to int drops the fraction, so (2.9, -2.9)
    // becomes (2, -2).
    template <class U>
    constexpr explicit Vector2(const Vector2<U>& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)) {}

    constexpr bool operator==(const Vector2&) const = default;
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(T s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(T s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(T s) {
        x /= s;
        y /= s;
        return *this;
    }

    constexpr T dot(const Vector2& o) const { return x * o.x + y * o.y; }
    constexpr T lengthSquared() const { return x * x + y * y; }
    // The root is cast back to T, so the int vector (1, 1) has length 1, not 1.414; comparing
    // lengthSquared avoids both the root and this loss.
    T length() const { return static_cast<T>(std::sqrt(lengthSquared())); }
    /// The same direction with length 1; a zero vector stays zero.
    Vector2 normalized() const {
        T l = length();
        return l == T(0) ? *this : *this / l;
    }
};

template <class T> constexpr Vector2<T> operator*(T s, const Vector2<T>& v) {
    return v * s;
}
