#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct RasterImage;
}

namespace platform::ui {

/// A picture in premultiplied RGBA bytes (rows top first), one pixel per point, with optional
/// stretchable caps and a GL texture made the first time it is drawn. Immutable once made; share it
/// through shared_ptr.
class Image {
public:
    using Ptr = std::shared_ptr<Image>;

    /// Loads a PNG or JPEG file; null when it cannot be read or decoded.
    static Ptr fromFile(const std::string& path);
    /// Any raster (grey, grey+alpha, RGB, RGBA with straight alpha).
    static Ptr fromRaster(const RasterImage& raster);
    /// Premultiplied RGBA bytes, top row first; null when the sizes do not match.
    static Ptr fromPremultiplied(int width, int height, std::vector<std::uint8_t> pixels);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    Size size() const { return {float(m_width), float(m_height)}; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

    /// The part inside `rect` (clipped to the image); null when nothing is left.
    Ptr crop(const Rect& rect) const;
    /// The same picture whose middle column right of `leftCap` and row below `topCap` stretch.
    Ptr stretchable(int leftCap, int topCap) const;
    /// The same picture drawn with fixed caps and a stretched middle.
    Ptr resizable(const EdgeInsets& caps) const;
    bool isStretchable() const { return m_stretchable; }
    EdgeInsets capInsets() const { return m_caps; }

    /// Straight-alpha RGBA, for saving.
    RasterImage toRaster() const;
    bool savePNG(const std::string& path) const;

    /// The GL texture (made in the current context on first use); 0 when there is no context.
    unsigned texture() const;

private:
    Image() = default;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    bool m_stretchable = false;
    EdgeInsets m_caps;
    mutable unsigned m_texture = 0;
    mutable void* m_textureContext = nullptr;
};

} // namespace platform::ui
