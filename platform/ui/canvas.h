#pragma once

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform::ui {

enum class TextAlignment { Left, Center, Right };

/// CPU drawing for `View::drawRect`: a transparent RGBA surface of the view's size with the origin at
/// the top left. Paths (lines, arcs, rectangles), fill, stroke, clip, linear gradients, shadows,
/// transparency layers, text and images. Nothing is allocated until the first drawing call, so views
/// that draw nothing cost nothing.
class Canvas {
public:
    explicit Canvas(Size size, float scale = 1);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const { return m_size; }
    /// True until something was drawn.
    bool isUntouched() const { return m_cr == nullptr; }
    /// The drawing so far as an image (null when untouched).
    Image::Ptr makeImage();

    void saveState();
    void restoreState();
    void translate(float x, float y);
    void scale(float sx, float sy);
    void rotate(float radians);

    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    /// An arc around `center` from angle `start` to `end` (radians, clockwise on screen when
    /// `clockwise`).
    void addArc(Point center, float radius, float start, float end, bool clockwise);
    /// A line towards `p1` rounded into the line from `p1` to `p2` with `radius`.
    void addArcToPoint(Point p1, Point p2, float radius);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, float radius);
    void addEllipseInRect(const Rect& r);
    void closePath();

    void setFillColor(const Color& c) { m_fill = c; }
    void setStrokeColor(const Color& c) { m_stroke = c; }
    void setLineWidth(float w) { m_lineWidth = w; }
    void setAlpha(float a) { m_alpha = a; }

    void fillPath();
    void strokePath();
    /// Intersects the clip with the current path (and clears the path).
    void clip();
    void clipToRect(const Rect& r);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);
    void fillEllipseInRect(const Rect& r);

    /// Fills the clip area with a colour ramp from `start` to `end`.
    void drawLinearGradient(const std::vector<Color>& colors, const std::vector<float>& locations,
                            Point start, Point end);

    /// Shadows of later drawing. The offset's y points up, as on the platform: (0, -4) falls 4 points
    /// below. Blur in points. A clear colour switches it off.
    void setShadow(Size offset, float blur, const Color& color);
    void clearShadow();
    /// Groups drawing so that it composites (and casts its shadow) as one picture.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    /// Draws text laid out in `rect` (top-aligned); returns the size used.
    Size drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                  TextAlignment alignment = TextAlignment::Left,
                  LineBreakMode mode = LineBreakMode::WordWrap);
    /// Draws the image stretched over `rect` (honouring its stretchable caps).
    void drawImage(const Image& image, const Rect& rect);
    /// Repeats the image at its own size from the top-left corner of `rect`, clipped to it.
    void drawTiledImage(const Image& image, const Rect& rect);

private:
    void ensure();
    template <class F> void withShadow(F&& draw);
    void paintShadow(void* pattern);

    Size m_size;
    float m_scale;
    void* m_surface = nullptr; ///< cairo_surface_t
    void* m_cr = nullptr;      ///< cairo_t
    Color m_fill = Color::black();
    Color m_stroke = Color::black();
    float m_lineWidth = 1;
    float m_alpha = 1;
    struct Shadow {
        Size offset;
        float blur = 0;
        Color color;
        bool on = false;
    } m_shadow;
    std::vector<Shadow> m_layerShadows;
    std::vector<std::pair<Shadow, std::tuple<Color, Color, float, float>>> m_saved;
};

} // namespace platform::ui
