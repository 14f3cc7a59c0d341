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

/// A picture in premultiplied RGBA bytes (rows top first) with optional stretchable caps and a GL
/// texture made the first time it is drawn. It has one pixel per point, or two when it was loaded from
/// a file's "@2x" version for a window of two pixels per point; sizes and caps are in points, `width`
/// and `height` in pixels. Immutable once made; share it through shared_ptr.
class Image {
public:
    using Ptr = std::shared_ptr<Image>;

    /// Loads a PNG or JPEG file; null when it cannot be read or decoded. When the preferred scale is
    /// 2 or more and the file has a version at two pixels per point beside it ("menu_bg@2x.png" for
    /// "menu_bg.png"), that one is loaded instead.
    static Ptr fromFile(const std::string& path);
    /// As fromFile, for a screen of `scale` pixels per point instead of the preferred scale (any thread:
    /// it reads nothing the application sets).
    static Ptr fromFile(const std::string& path, int scale);
    /// Pixels per point of the screen the pictures are for (the application sets it); 1 at first.
    static void setPreferredScale(int scale);
    static int preferredScale();
    /// Any raster (grey, grey+alpha, RGB, RGBA with straight alpha).
    static Ptr fromRaster(const RasterImage& raster);
    /// Premultiplied RGBA bytes, top row first, at `scale` pixels per point; null when the sizes do not
    /// match.
    static Ptr fromPremultiplied(int width, int height, std::vector<std::uint8_t> pixels, float scale = 1);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return m_width; }   ///< pixels
    int height() const { return m_height; } ///< pixels
    /// Pixels per point: 1, or 2 for a picture made for a window of two pixels per point.
    float scale() const { return m_scale; }
    /// Points.
    Size size() const { return {float(m_width) / m_scale, float(m_height) / m_scale}; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }

    /// The part inside `rect` (points, clipped to the image); null when nothing is left.
    Ptr crop(const Rect& rect) const;
    /// The same picture whose middle column right of `leftCap` and row below `topCap` (points) stretch.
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
    /// Samples the texture, bound, nearest or linear (as made), setting it only when that changes:
    /// every change of a texture's state is work for the driver at the next draw.
    void setNearestSampling(bool nearest) const;
    /// Whether every pixel is fully opaque (found on first use): drawn whole, it hides what is under it.
    bool isOpaque() const;
    /// How far from the picture's centre (pixels) its farthest pixel that is not fully transparent
    /// reaches, that pixel's far corner included; 0 when every pixel is transparent (found on first use).
    /// Turned about its centre, the picture changes nothing outside this circle.
    float reachFromCentre() const;
    /// The largest rectangle (pixels) of fully opaque pixels; empty when the picture has none
    /// (found on first use). Drawn over it, the picture hides what is under it.
    Rect opaqueInterior() const;
    /// Where the opaque interior lands when the picture is drawn over `dst` as the compositor draws it
    /// (stretchable caps honoured), less the edge linear sampling blends with the pixels around it.
    Rect opaqueAreaDrawnOver(const Rect& dst) const;

private:
    Image() = default;
    int m_width = 0;
    int m_height = 0;
    float m_scale = 1;
    std::vector<std::uint8_t> m_pixels;
    bool m_stretchable = false;
    EdgeInsets m_caps;
    mutable unsigned m_texture = 0;
    mutable signed char m_opaque = -1; ///< -1 until isOpaque has looked
    mutable float m_reach = -1;        ///< -1 until reachFromCentre has looked
    mutable Rect m_opaqueInterior;
    mutable bool m_interiorFound = false;
    mutable void* m_textureContext = nullptr;
    mutable bool m_nearest = false; ///< the texture samples nearest
};

} // namespace platform::ui
