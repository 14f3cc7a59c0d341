#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

/// A colour with straight (not premultiplied) components, each 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

/// How a source colour meets what is already in the context.
enum class BlendMode {
    Normal, ///< source over
    Color,  ///< hue and saturation of the source with the luminosity of the backdrop, then source over
};

/// Which picture row the first memory row holds.
enum class RowOrder {
    TopFirst,    ///< memory row 0 is the top of the picture (screens, PNG files)
    BottomFirst, ///< memory row 0 is the bottom (GL textures): a block copy gives an upright texture
};

/// An 8-bit coverage value per pixel, the size of the context it is drawn into, rows top first.
struct CoverageMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha; ///< width * height bytes
};

/// A CPU drawing surface of premultiplied RGBA bytes (4 per pixel, rows exactly 4 * width bytes).
/// Coordinates are in pixels with the origin at the top left and y growing downward, whatever the row
/// order in memory. Like a platform bitmap context it keeps a shadow state and a stack of transparency
/// layers: with a shadow set, each drawing operation outside a layer casts its own shadow, and a layer
/// is composited as one group (one shadow for all it holds) when it ends. Not thread-safe.
class BitmapContext {
public:
    /// A context of width x height pixels, every byte 0; sizes below 1 make an empty context.
    BitmapContext(int width, int height, RowOrder order = RowOrder::TopFirst);

    int width() const { return m_width; }
    int height() const { return m_height; }
    RowOrder rowOrder() const { return m_order; }
    /// Bytes per memory row (always 4 * width).
    int stride() const { return m_width * 4; }
    std::uint8_t* data() { return m_pixels.data(); }
    const std::uint8_t* data() const { return m_pixels.data(); }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    /// Gives the pixel bytes away; the context is empty afterwards.
    std::vector<std::uint8_t> takePixels();
    /// The 4 bytes of the pixel at (x, y) in top-down coordinates; x and y must lie inside.
    std::uint8_t* pixelAt(int x, int y);
    const std::uint8_t* pixelAt(int x, int y) const;

    /// Sets every pixel to exactly these bytes (the base layer, not an open transparency layer).
    void fillAllBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

    /// Shadow cast by later drawing: offset in pixels (x right, y down), blur radius in pixels
    /// (a Gaussian of standard deviation blur / 2), colour. A colour with alpha 0 switches it off.
    void setShadow(float offsetX, float offsetY, float blur, Rgba color);
    void clearShadow();

    /// Starts a group: drawing goes into a clear layer until the matching end, which composites the
    /// layer (with the shadow that was set when the layer began) onto what lies below. Layers nest.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    /// Paints `color` through a coverage mask of this context's size.
    void fillMask(const CoverageMask& mask, Rgba color, BlendMode mode = BlendMode::Normal);
    /// Paints an axis-aligned rectangle (pixel edges, clipped to the context).
    void fillRect(int x, int y, int w, int h, Rgba color, BlendMode mode = BlendMode::Normal);

private:
    struct Shadow {
        float dx = 0, dy = 0, blur = 0;
        Rgba color;
    };
    struct Layer {
        std::vector<std::uint8_t> pixels; ///< rows top first
        Shadow shadow;
    };

    std::uint8_t* target(int x, int y);
    void composite(const CoverageMask& mask, Rgba color, BlendMode mode);
    void castShadow(const std::vector<float>& alpha, const Shadow& shadow);

    int m_width = 0;
    int m_height = 0;
    RowOrder m_order = RowOrder::TopFirst;
    std::vector<std::uint8_t> m_pixels;
    Shadow m_shadow;
    std::vector<Layer> m_layers;
};

} // namespace platform
