/*
 * Stores four components, zero by default, alpha included, and converts them to and from a Vector4
 * in x, y, z, w order without clamping.
 */
#pragma once
// An RGBA colour, components usually in [0, 1].

#include "core/vector4.h"

template <class T> struct Color {
    T r{}, g{}, b{}, a{};

    constexpr Color() = default;
    constexpr Color(T r_, T g_, T b_, T a_) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Color&) const = default;
    constexpr Vector4<T> toVector4() const { return {r, g, b, a}; }
    static constexpr Color fromVector4(const Vector4<T>& v) { return {v.x, v.y, v.z, v.w}; }
};
