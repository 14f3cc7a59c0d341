/*
 * Paints coverage masks in plain CPU loops, onto either the base picture or the innermost open
 * transparency layer. fillRect turns its rectangle into a mask, fillMask casts a shadow from the
 * mask if one is set, and composite then blends the colour over it pixel by pixel. Beginning a
 * layer sets the current shadow aside; ending it restores that shadow, casts it from the layer's
 * combined alpha and merges the layer into the surface below. Because target picks the surface,
 * the painting loops need no layer cases of their own.
 */
#include "platform/bitmap_context.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

std::uint8_t toByte(float v) {
    // Adding 0.5 rounds to the nearest byte (0.5 becomes 128), and the clamp must come before the
    // cast, which is undefined for a float outside the byte's range.
    return std::uint8_t(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

float lum(float r, float g, float b) {
    return 0.3f * r + 0.59f * g + 0.11f * b;
}

// Non-separable "color" blend: the source's hue and saturation with the backdrop's luminosity.
void setLum(float& r, float& g, float& b, float l) {
    // The weights in lum add up to 1, so adding d to each channel moves the luminosity by exactly
    // d. The channels may leave 0..1 on the way, which the two steps below correct.
    const float d = l - lum(r, g, b);
    r += d;
    g += d;
    b += d;
    const float ll = lum(r, g, b);
    const float n = std::min({r, g, b});
    const float x = std::max({r, g, b});
    // Pulls the channels towards ll until the lowest reaches 0, which keeps the luminosity. With
    // ll = 0.3 and n = -0.2 the lowest becomes 0.3 - 0.5 * 0.3 / 0.5 = 0.
    if (n < 0.0f && ll - n > 0.0f) {
        r = ll + (r - ll) * ll / (ll - n);
        g = ll + (g - ll) * ll / (ll - n);
        b = ll + (b - ll) * ll / (ll - n);
    }
    // The same pull from above: with ll = 0.6 and x = 1.2 the highest becomes 0.6 + 0.6 * 0.4 /
    // 0.6 = 1.
    if (x > 1.0f && x - ll > 0.0f) {
        r = ll + (r - ll) * (1.0f - ll) / (x - ll);
        g = ll + (g - ll) * (1.0f - ll) / (x - ll);
        b = ll + (b - ll) * (1.0f - ll) / (x - ll);
    }
}

// Paints straight colour `c` with source alpha `as` onto premultiplied bytes `d`.
void blendPixel(std::uint8_t* d, const Rgba& c, float as, BlendMode mode) {
    const float ab = d[3] / 255.0f;
    float cr = c.r, cg = c.g, cb = c.b;
    if (mode == BlendMode::Color && ab > 0.0f) {
        // lum needs straight colour, so the premultiplied bytes are divided by the backdrop's
        // alpha; the test for ab > 0 keeps this from dividing by zero.
        float br = d[0] / 255.0f / ab, bg = d[1] / 255.0f / ab, bb = d[2] / 255.0f / ab;
        float mr = c.r, mg = c.g, mb = c.b;
        setLum(mr, mg, mb, lum(br, bg, bb));
        // Where the backdrop is opaque the blended colour shows; where it is clear the source does.
        cr = (1.0f - ab) * c.r + ab * mr;
        cg = (1.0f - ab) * c.g + ab * mg;
        cb = (1.0f - ab) * c.b + ab * mb;
    }
    // Source over: the straight source is multiplied by its alpha here, while the backdrop already
    // is premultiplied. White at as = 0.5 over opaque black gives colour bytes of 128 and alpha
    // 0.5 + 1 * 0.5, so 255.
    const float keep = 1.0f - as;
    d[0] = toByte(cr * as + d[0] / 255.0f * keep);
    d[1] = toByte(cg * as + d[1] / 255.0f * keep);
    d[2] = toByte(cb * as + d[2] / 255.0f * keep);
    d[3] = toByte(as + ab * keep);
}

std::vector<float> gaussianKernel(float blur) {
    // The floor on sigma keeps the exponent's divisor above zero. Three sigmas on each side hold
    // nearly all of the curve: blur 4 gives sigma 2, radius 6 and 13 weights.
    const float sigma = std::max(blur * 0.5f, 0.01f);
    const int radius = std::max(1, int(std::ceil(sigma * 3.0f)));
    std::vector<float> k(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        k[i + radius] = std::exp(-(i * i) / (2.0f * sigma * sigma));
        sum += k[i + radius];
    }
    // Weights that add up to 1 leave a fully covered area at full strength, away from the plane's
    // edges.
    for (float& v : k)
        v /= sum;
    return k;
}

// Separable Gaussian blur of a width x height plane, treating everything outside as 0.
void blurPlane(std::vector<float>& plane, int width, int height, float blur) {
    if (blur <= 0.0f || width <= 0 || height <= 0)
        return;
    const std::vector<float> k = gaussianKernel(blur);
    const int r = int(k.size() / 2);
    // The rows are blurred into tmp and the columns of tmp back into plane. A separate buffer is
    // needed because neighbouring pixels still read the unblurred values.
    std::vector<float> tmp(plane.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                const int xx = x + i;
                if (xx >= 0 && xx < width)
                    s += k[i + r] * plane[std::size_t(y) * width + xx];
            }
            tmp[std::size_t(y) * width + x] = s;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float s = 0;
            for (int i = -r; i <= r; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < height)
                    s += k[i + r] * tmp[std::size_t(yy) * width + x];
            }
            plane[std::size_t(y) * width + x] = s;
        }
}

} // namespace

BitmapContext::BitmapContext(int width, int height, RowOrder order)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_order(order) {
    // One missing dimension clears both, so the size and the empty pixel buffer agree.
    if (m_width == 0 || m_height == 0)
        m_width = m_height = 0;
    m_pixels.assign(std::size_t(m_width) * m_height * 4, 0);
}

std::vector<std::uint8_t> BitmapContext::takePixels() {
    std::vector<std::uint8_t> out;
    out.swap(m_pixels);
    // The size must go to 0 with the bytes: the drawing loops run over it and would otherwise
    // index an empty buffer. Open layers still have the old size, so they go too.
    m_width = m_height = 0;
    m_layers.clear();
    return out;
}

std::uint8_t* BitmapContext::pixelAt(int x, int y) {
    // Flips the row for bottom-first memory: with a height of 10, y = 0 is found in memory row 9.
    const int row = m_order == RowOrder::TopFirst ? y : m_height - 1 - y;
    return m_pixels.data() + (std::size_t(row) * m_width + x) * 4;
}

const std::uint8_t* BitmapContext::pixelAt(int x, int y) const {
    return const_cast<BitmapContext*>(this)->pixelAt(x, y);
}

std::uint8_t* BitmapContext::target(int x, int y) {
    // Layers are stored top first whatever m_order says, so they bypass pixelAt and its flip.
    if (!m_layers.empty())
        return m_layers.back().pixels.data() + (std::size_t(y) * m_width + x) * 4;
    return pixelAt(x, y);
}

void BitmapContext::fillAllBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    for (std::size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        m_pixels[i] = r;
        m_pixels[i + 1] = g;
        m_pixels[i + 2] = b;
        m_pixels[i + 3] = a;
    }
}

void BitmapContext::setShadow(float offsetX, float offsetY, float blur, Rgba color) {
    m_shadow = Shadow{offsetX, offsetY, std::max(blur, 0.0f), color};
}

void BitmapContext::clearShadow() {
    m_shadow = Shadow{};
}

void BitmapContext::beginTransparencyLayer() {
    Layer layer;
    layer.pixels.assign(std::size_t(m_width) * m_height * 4, 0);
    layer.shadow = m_shadow;
    m_layers.push_back(std::move(layer));
    // Inside a layer nothing casts a shadow of its own; the layer casts one when it ends.
    m_shadow = Shadow{};
}

void BitmapContext::endTransparencyLayer() {
    if (m_layers.empty())
        return;
    // The layer is taken off the stack before anything is painted, so that target now means the
    // surface below it: the enclosing layer, or the base picture.
    Layer layer = std::move(m_layers.back());
    m_layers.pop_back();
    m_shadow = layer.shadow;
    if (m_shadow.color.a > 0.0f) {
        std::vector<float> alpha(std::size_t(m_width) * m_height);
        for (std::size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = layer.pixels[i * 4 + 3] / 255.0f;
        castShadow(alpha, m_shadow);
    }
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* s = layer.pixels.data() + (std::size_t(y) * m_width + x) * 4;
            if (s[3] == 0 && s[0] == 0 && s[1] == 0 && s[2] == 0)
                continue;
            std::uint8_t* d = target(x, y);
            // Layer bytes are premultiplied already, so unlike in blendPixel the source is added
            // without another multiplication by its alpha.
            const float keep = 1.0f - s[3] / 255.0f;
            for (int c = 0; c < 4; ++c)
                d[c] = toByte(s[c] / 255.0f + d[c] / 255.0f * keep);
        }
}

void BitmapContext::castShadow(const std::vector<float>& alpha, const Shadow& shadow) {
    // Offsets are rounded to whole pixels. Each pixel then looks back at its source: with dx = 3,
    // x = 5 takes the alpha of x = 2, and sources outside the context count as 0.
    const int dx = int(std::lround(shadow.dx));
    const int dy = int(std::lround(shadow.dy));
    std::vector<float> plane(alpha.size(), 0.0f);
    for (int y = 0; y < m_height; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= m_height)
            continue;
        for (int x = 0; x < m_width; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < m_width)
                plane[std::size_t(y) * m_width + x] = alpha[std::size_t(sy) * m_width + sx];
        }
    }
    blurPlane(plane, m_width, m_height, shadow.blur);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const float a = plane[std::size_t(y) * m_width + x] * shadow.color.a;
            if (a > 0.0f)
                blendPixel(target(x, y), shadow.color, std::min(a, 1.0f), BlendMode::Normal);
        }
}

void BitmapContext::composite(const CoverageMask& mask, Rgba color, BlendMode mode) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t m = mask.alpha[std::size_t(y) * m_width + x];
            if (m == 0)
                continue;
            blendPixel(target(x, y), color, color.a * (m / 255.0f), mode);
        }
}

void BitmapContext::fillMask(const CoverageMask& mask, Rgba color, BlendMode mode) {
    // A mask of another size is ignored as a whole, since composite indexes it with this context's
    // width.
    if (mask.width != m_width || mask.height != m_height ||
        mask.alpha.size() < std::size_t(m_width) * m_height || color.a <= 0.0f)
        return;
    // The shadow is painted first so that it lies under the shape. Scaling the coverage by the
    // colour's alpha gives a translucent fill a fainter shadow.
    if (m_shadow.color.a > 0.0f) {
        std::vector<float> alpha(std::size_t(m_width) * m_height);
        for (std::size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = mask.alpha[i] / 255.0f * color.a;
        castShadow(alpha, m_shadow);
    }
    composite(mask, color, mode);
}

void BitmapContext::fillRect(int x, int y, int w, int h, Rgba color, BlendMode mode) {
    CoverageMask mask{m_width, m_height, std::vector<std::uint8_t>(std::size_t(m_width) * m_height, 0)};
    // 64-bit edges: a rectangle reaching past INT_MAX is clipped, not wrapped.
    const auto clip = [](long long v, int limit) { return int(std::clamp<long long>(v, 0, limit)); };
    // With x = -5 and w = 10 the span is 0 to 5. A negative size counts as 0, so x1 is never below
    // x0 and the fill length stays valid.
    const int x0 = clip(x, m_width), x1 = clip(static_cast<long long>(x) + std::max(w, 0), m_width);
    const int y0 = clip(y, m_height), y1 = clip(static_cast<long long>(y) + std::max(h, 0), m_height);
    for (int yy = y0; yy < y1; ++yy)
        std::fill_n(mask.alpha.begin() + std::size_t(yy) * m_width + x0, x1 - x0, std::uint8_t(255));
    fillMask(mask, color, mode);
}

} // namespace platform
