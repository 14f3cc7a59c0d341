#pragma once
// A 4x4 matrix stored by rows (row 0 first). A point is the column (x, y, z, 1) and transforms as
// M * point, so the translation sits in the last column (m03, m13, m23). Transforms are built as
// translation * rotation * scale; the right-hand factor applies first. GL wants columns: hand it
// `transposed()`.

#include "core/debug.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "core/vector4.h"

#include <cmath>

template <class T> struct Matrix4 {
    T m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; ///< by rows; identity by default

    constexpr Matrix4() = default;
    constexpr Matrix4(T m00, T m01, T m02, T m03, T m10, T m11, T m12, T m13, T m20, T m21, T m22, T m23,
                      T m30, T m31, T m32, T m33)
        : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}

    static constexpr Matrix4 identity() { return Matrix4(); }
    static constexpr Matrix4 translation(T x, T y, T z = T(0)) {
        return Matrix4(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
    }
    /// Rotation about z by a radians, counter-clockwise.
    static Matrix4 rotationZ(T a) {
        T c = std::cos(a), s = std::sin(a);
        return Matrix4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }
    static constexpr Matrix4 scale(T sx, T sy, T sz = T(1)) {
        return Matrix4(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    }
    /// Orthographic projection of the box [l, r] x [b, t] x [n, f] onto [-1, 1] in every axis.
    static constexpr Matrix4 orthographic(T l, T r, T b, T t, T n, T f) {
        return Matrix4(T(2) / (r - l), 0, 0, -(r + l) / (r - l), 0, T(2) / (t - b), 0, -(t + b) / (t - b), 0,
                       0, T(-2) / (f - n), -(f + n) / (f - n), 0, 0, 0, 1);
    }

    constexpr T& operator()(int row, int col) { return m[row * 4 + col]; }
    constexpr const T& operator()(int row, int col) const { return m[row * 4 + col]; }
    constexpr T* data() { return m; }
    constexpr const T* data() const { return m; }

    constexpr bool operator==(const Matrix4& o) const {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != o.m[i]) {
                return false;
            }
        }
        return true;
    }

    constexpr Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                T s = 0;
                for (int k = 0; k < 4; ++k) {
                    s += (*this)(i, k) * o(k, j);
                }
                r(i, j) = s;
            }
        }
        return r;
    }
    constexpr Matrix4& operator*=(const Matrix4& o) { return *this = *this * o; }

    constexpr Vector4<T> operator*(const Vector4<T>& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
    }
    /// The point (x, y, z, 1) transformed, without a division by w.
    constexpr Vector3<T> transformPoint(const Vector3<T>& p) const {
        Vector4<T> r = *this * Vector4<T>(p.x, p.y, p.z, T(1));
        return {r.x, r.y, r.z};
    }
    constexpr Vector2<T> transformPoint(const Vector2<T>& p) const {
        Vector4<T> r = *this * Vector4<T>(p.x, p.y, T(0), T(1));
        return {r.x, r.y};
    }
    constexpr Vector3<T> getTranslation() const { return {m[3], m[7], m[11]}; }

    constexpr Matrix4 transposed() const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r(i, j) = (*this)(j, i);
            }
        }
        return r;
    }

    /// Minor of (row, col): the determinant of the 3x3 matrix without that row and column.
    constexpr T minor(int row, int col) const {
        T a[9];
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                if (i != row && j != col) {
                    a[n++] = (*this)(i, j);
                }
            }
        }
        return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
               a[2] * (a[3] * a[7] - a[4] * a[6]);
    }
    constexpr T cofactor(int row, int col) const {
        return ((row + col) % 2 == 0 ? T(1) : T(-1)) * minor(row, col);
    }
    /// By cofactor expansion along row 0.
    constexpr T determinant() const {
        return m[0] * cofactor(0, 0) + m[1] * cofactor(0, 1) + m[2] * cofactor(0, 2) + m[3] * cofactor(0, 3);
    }

    /// Inverts in place (adjugate over determinant). A singular matrix (determinant 0) is reported,
    /// left unchanged, and false is returned.
    bool inverseGeneral() {
        T det = determinant();
        if (det == T(0)) {
            dbg::print("Error: Trying to inverse matrix with determinant 0\n");
            return false;
        }
        Matrix4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r(i, j) = cofactor(j, i) / det;
            }
        }
        *this = r;
        return true;
    }
};
