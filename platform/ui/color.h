#pragma once

#include <memory>

namespace platform::ui {

class Image;

/// A colour with straight (not premultiplied) components 0..1, or a pattern image tiled from the
/// top-left corner of whatever it fills.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    std::shared_ptr<const Image> pattern; ///< tiled image; r, g, b, a are ignored when set

    Color() = default;
    Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color darkGray() { return {1.f / 3, 1.f / 3, 1.f / 3, 1}; }
    static Color lightGray() { return {2.f / 3, 2.f / 3, 2.f / 3, 1}; }
    static Color white(float w, float alpha) { return {w, w, w, alpha}; }
    static Color patternImage(std::shared_ptr<const Image> image) {
        Color c(1, 1, 1, 1);
        c.pattern = std::move(image);
        return c;
    }

    Color withAlpha(float alpha) const {
        Color c = *this;
        c.a = alpha;
        return c;
    }
    bool isClear() const { return !pattern && a <= 0; }
    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a && x.pattern == y.pattern;
    }
};

} // namespace platform::ui
