/*
 * Draws paths, text and images with cairo, in points, onto a premultiplied surface that ensure()
 * creates on first use. Path calls collect a path in the cairo context until a fill, stroke or
 * clip uses it up. Fills, strokes, gradients, text and images pass through withShadow(), which
 * paints a blurred shadow underneath when one is set. Colours, line width, alpha and shadow live
 * in the canvas rather than in cairo, so saveState() and restoreState() keep them on a stack of
 * their own. makeImage() copies the result out as RGBA bytes.
 */
#include "platform/ui/canvas.h"

#include "platform/bitmap_context.h"
#include "platform/text_rasterizer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace platform::ui {

namespace {

// The header stores the cairo handles as void* so that it needs no cairo include; this gives the
// context its type back.
cairo_t* CR(void* p) {
    return static_cast<cairo_t*>(p);
}

// Cairo takes this colour unpremultiplied, so the canvas alpha multiplies only the alpha
// component.
void setSource(cairo_t* cr, const Color& c, float alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

// Premultiplied RGBA (ours) to cairo's premultiplied native-endian ARGB32 and back.
cairo_surface_t* surfaceFromRGBA(const std::uint8_t* rgba, int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may work from stale contents. The caller owns the returned surface and must destroy it.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst + y * stride);
        const std::uint8_t* src = rgba + std::size_t(y) * w * 4;
        // The bytes 10 20 30 FF (hex, red first) become the word FF102030.
        for (int x = 0; x < w; ++x)
            row[x] = (std::uint32_t(src[x * 4 + 3]) << 24) | (std::uint32_t(src[x * 4]) << 16) |
                     (std::uint32_t(src[x * 4 + 1]) << 8) | src[x * 4 + 2];
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Box blur of the alpha channel, three passes (close to a Gaussian of about `radius` / 2).
void blurAlpha(std::vector<float>& a, int w, int h, int radius) {
    // A radius of zero leaves the mask sharp.
    if (radius <= 0)
        return;
    std::vector<float> tmp(a.size());
    // Each pass goes over the rows from a into tmp and over the columns from tmp back into a, so
    // the result always ends up in a.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            float sum = 0;
            int n = 2 * radius + 1;
            // A running sum adds the sample entering the window and drops the one leaving it, so
            // the cost does not grow with the radius. Starting at -radius - 1 fills the window
            // before the first output at x = 0. Samples outside count as zero while n stays the
            // same, so edges fade. With radius 1, the row 0 0 1 0 0 becomes 0 1/3 1/3 1/3 0.
            for (int x = -radius - 1; x < w; ++x) {
                int add = x + radius, sub = x - radius - 1;
                if (add >= 0 && add < w)
                    sum += a[std::size_t(y) * w + add];
                if (sub >= 0 && sub < w)
                    sum -= a[std::size_t(y) * w + sub];
                if (x >= 0)
                    tmp[std::size_t(y) * w + x] = sum / n;
            }
        }
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            int n = 2 * radius + 1;
            for (int y = -radius - 1; y < h; ++y) {
                int add = y + radius, sub = y - radius - 1;
                if (add >= 0 && add < h)
                    sum += tmp[std::size_t(add) * w + x];
                if (sub >= 0 && sub < h)
                    sum -= tmp[std::size_t(sub) * w + x];
                if (y >= 0)
                    a[std::size_t(y) * w + x] = sum / n;
            }
        }
    }
}

} // namespace

Canvas::Canvas(Size size, float scale) : m_size(size), m_scale(scale) {}

// The context holds its own reference to the surface, so both handles have to be released. Both
// are null if nothing was ever drawn.
Canvas::~Canvas() {
    if (m_cr)
        cairo_destroy(CR(m_cr));
    if (m_surface)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(m_surface));
}

// Must run before any use of m_cr. Setting up a transform, a clip or a saved state is enough to
// create the surface, after which isUntouched() is false.
void Canvas::ensure() {
    if (m_cr)
        return;
    // Sizes round up so that a partly covered pixel is kept: 10.3 points at scale 2 need 21
    // pixels. The minimum of 1 gives an empty canvas a usable surface.
    int w = std::max(1, int(std::ceil(m_size.width * m_scale)));
    int h = std::max(1, int(std::ceil(m_size.height * m_scale)));
    auto* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    m_surface = s;
    m_cr = cairo_create(s);
    // From here on callers work in points and cairo converts to pixels.
    cairo_scale(CR(m_cr), m_scale, m_scale);
}

// The reverse of surfaceFromRGBA(), into a fresh buffer, so later drawing does not change the
// image. Anything inside a transparency layer that has not ended is still in cairo's group and is
// missing from the result.
Image::Ptr Canvas::makeImage() {
    if (!m_cr)
        return nullptr;
    auto* s = static_cast<cairo_surface_t*>(m_surface);
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<std::uint8_t> out(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            std::uint8_t* o = &out[(std::size_t(y) * w + x) * 4];
            o[0] = std::uint8_t(p >> 16);
            o[1] = std::uint8_t(p >> 8);
            o[2] = std::uint8_t(p);
            o[3] = std::uint8_t(p >> 24);
        }
    }
    return Image::fromPremultiplied(w, h, std::move(out));
}

// Cairo saves the transform and clip; the canvas's own settings are pushed beside them. The
// current path is part of neither.
void Canvas::saveState() {
    ensure();
    cairo_save(CR(m_cr));
    m_saved.push_back({m_shadow, {m_fill, m_stroke, m_lineWidth, m_alpha}});
}

// Needs a matching saveState(): cairo puts a context into an error state on an unmatched restore.
// The empty check only guards the canvas's own stack.
void Canvas::restoreState() {
    ensure();
    cairo_restore(CR(m_cr));
    if (!m_saved.empty()) {
        m_shadow = m_saved.back().first;
        std::tie(m_fill, m_stroke, m_lineWidth, m_alpha) = m_saved.back().second;
        m_saved.pop_back();
    }
}

// Transforms add up and affect only points added later; points already in the path stay where they
// are.
void Canvas::translate(float x, float y) {
    ensure();
    cairo_translate(CR(m_cr), x, y);
}
void Canvas::scale(float sx, float sy) {
    ensure();
    cairo_scale(CR(m_cr), sx, sy);
}
void Canvas::rotate(float r) {
    ensure();
    cairo_rotate(CR(m_cr), r);
}

void Canvas::beginPath() {
    ensure();
    cairo_new_path(CR(m_cr));
}
void Canvas::moveTo(Point p) {
    ensure();
    cairo_move_to(CR(m_cr), p.x, p.y);
}
void Canvas::lineTo(Point p) {
    ensure();
    cairo_line_to(CR(m_cr), p.x, p.y);
}
void Canvas::addArc(Point c, float r, float a0, float a1, bool clockwise) {
    ensure();
    // y points down, so cairo's positive (increasing-angle) arcs turn clockwise on screen.
    if (clockwise)
        cairo_arc(CR(m_cr), c.x, c.y, r, a0, a1);
    else
        cairo_arc_negative(CR(m_cr), c.x, c.y, r, a0, a1);
}

void Canvas::addArcToPoint(Point p1, Point p2, float radius) {
    ensure();
    cairo_t* cr = CR(m_cr);
    double x0, y0;
    // Without a current point there is no incoming line to round, so the path just starts at p1.
    if (!cairo_has_current_point(cr)) {
        cairo_move_to(cr, p1.x, p1.y);
        return;
    }
    cairo_get_current_point(cr, &x0, &y0);
    // The circle tangent to both lines (p0→p1 and p1→p2).
    double ax = x0 - p1.x, ay = y0 - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // A side of no length or a radius of zero leaves nothing to round, so the corner stays sharp.
    if (la < 1e-6 || lb < 1e-6 || radius <= 0) {
        cairo_line_to(cr, p1.x, p1.y);
        return;
    }
    ax /= la;
    ay /= la;
    bx /= lb;
    by /= lb;
    // ax, ay and bx, by are now unit vectors from the corner along both lines, so their dot
    // product is the cosine of the angle between them.
    double cosT = ax * bx + ay * by;
    double theta = std::acos(std::clamp(cosT, -1.0, 1.0));
    // Lines that fold back or run straight on have no usable tangent circle: the tangent or the
    // bisector's length would be near zero in the divisions below.
    if (theta < 1e-6 || std::fabs(theta - M_PI) < 1e-6) {
        cairo_line_to(cr, p1.x, p1.y);
        return;
    }
    // dist is how far from the corner the circle touches each line, cd how far its centre lies
    // along the bisector. With p0 = (0, 10), p1 = (0, 0), p2 = (10, 0) and radius 5, theta is pi /
    // 2, dist is 5 and cd is 7.07, so the circle touches at (0, 5) and (5, 0) with its centre at
    // (5, 5).
    double dist = radius / std::tan(theta / 2);
    double t1x = p1.x + ax * dist, t1y = p1.y + ay * dist;
    double t2x = p1.x + bx * dist, t2y = p1.y + by * dist;
    double bisx = ax + bx, bisy = ay + by, bl = std::hypot(bisx, bisy);
    double cd = radius / std::sin(theta / 2);
    double cx = p1.x + bisx / bl * cd, cy = p1.y + bisy / bl * cd;
    double s = std::atan2(t1y - cy, t1x - cx), e = std::atan2(t2y - cy, t2x - cx);
    // The sign tells which way the path turns and so which arc is the short one. In the example
    // cross is -1, s is pi and e is -pi / 2; cairo_arc raises e to 3 pi / 2 and draws a quarter
    // circle.
    double cross = ax * by - ay * bx;
    cairo_line_to(cr, t1x, t1y);
    if (cross < 0)
        cairo_arc(cr, cx, cy, radius, s, e);
    else
        cairo_arc_negative(cr, cx, cy, radius, s, e);
}

void Canvas::addRect(const Rect& r) {
    ensure();
    cairo_rectangle(CR(m_cr), r.x(), r.y(), r.width(), r.height());
}

void Canvas::addRoundedRect(const Rect& r, float radius) {
    ensure();
    float x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // Corners may not overlap: a rectangle of 100 by 20 with radius 50 gets radius 10, which makes
    // both ends half circles.
    radius = std::min({radius, w / 2, h / 2});
    // addArcToPoint() needs a current point, so the outline starts on the left edge and runs
    // clockwise from there.
    moveTo({x, y + radius});
    addArcToPoint({x, y}, {x + radius, y}, radius);
    lineTo({x + w - radius, y});
    addArcToPoint({x + w, y}, {x + w, y + radius}, radius);
    lineTo({x + w, y + h - radius});
    addArcToPoint({x + w, y + h}, {x + w - radius, y + h}, radius);
    lineTo({x + radius, y + h});
    addArcToPoint({x, y + h}, {x, y + h - radius}, radius);
    lineTo({x, y + radius});
    closePath();
}

void Canvas::addEllipseInRect(const Rect& r) {
    ensure();
    cairo_t* cr = CR(m_cr);
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    // The ellipse is a unit circle under a scale. Cairo fails on a scale of zero, hence the lower
    // bound for flat rectangles.
    cairo_scale(cr, std::max(1e-3f, r.width() / 2), std::max(1e-3f, r.height() / 2));
    // Keeps cairo from joining an earlier current point to the ellipse with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore, and with the scale gone a later stroke has an even width all
    // round.
    cairo_restore(cr);
}

void Canvas::closePath() {
    ensure();
    cairo_close_path(CR(m_cr));
}

// Turns the drawing in pattern into a blurred mask in the shadow's colour and paints that onto the
// context. The caller keeps ownership of pattern and paints the drawing itself afterwards, so that
// it lies on top.
void Canvas::paintShadow(void* pattern) {
    cairo_t* cr = CR(m_cr);
    auto* surface = static_cast<cairo_surface_t*>(m_surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // Render the drawing's alpha at device scale, blur it, colour it and paint it offset.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* mc = cairo_create(mask);
    cairo_set_source(mc, static_cast<cairo_pattern_t*>(pattern));
    cairo_paint(mc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    int stride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    std::vector<float> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] =
                float(reinterpret_cast<std::uint32_t*>(data + y * stride)[x] >> 24) / 255.f;
    // Blur is in points: 4 points at scale 2 give a box radius of 4 pixels.
    blurAlpha(alpha, w, h, int(std::lround(m_shadow.blur * m_scale / 2)));
    const Color& c = m_shadow.color;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            // The mask's colour is replaced by the shadow's, premultiplied. Coverage 0.5 with a
            // shadow alpha of 0.4 gives a = 0.2, so A is 51 and a full red component is also 51.
            float a = alpha[std::size_t(y) * w + x] * c.a;
            auto A = std::uint32_t(std::lround(a * 255));
            row[x] = (A << 24) | (std::uint32_t(std::lround(c.r * a * 255)) << 16) |
                     (std::uint32_t(std::lround(c.g * a * 255)) << 8) |
                     std::uint32_t(std::lround(c.b * a * 255));
        }
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    // With the transform and clip reset, the offset counts in surface pixels, and the shadow may
    // fall outside the current clip.
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    // The offset's y points up while the surface's y points down, hence the minus: a height of -4
    // at scale 2 moves the shadow 8 pixels down.
    cairo_set_source_surface(cr, mask, m_shadow.offset.width * m_scale, -m_shadow.offset.height * m_scale);
    cairo_paint_with_alpha(cr, m_alpha);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// Runs draw once. Without a shadow it paints straight onto the context; otherwise it paints into a
// group, whose result serves first as the shape of the shadow and then as the picture on top. The
// source is left changed, so draw has to set its own.
template <class F> void Canvas::withShadow(F&& draw) {
    ensure();
    cairo_t* cr = CR(m_cr);
    if (!m_shadow.on) {
        draw();
        return;
    }
    cairo_push_group(cr);
    draw();
    cairo_pattern_t* group = cairo_pop_group(cr);
    paintShadow(group);
    cairo_set_source(cr, group);
    cairo_paint(cr);
    cairo_pattern_destroy(group);
}

void Canvas::fillPath() {
    withShadow([&] {
        setSource(CR(m_cr), m_fill, m_alpha);
        cairo_fill(CR(m_cr));
    });
    cairo_new_path(CR(m_cr));
}

void Canvas::strokePath() {
    withShadow([&] {
        setSource(CR(m_cr), m_stroke, m_alpha);
        // The width goes through the transform in force at this moment: 1.6 points at canvas scale
        // 2 are 3.2 pixels, and scale() thickens lines further.
        cairo_set_line_width(CR(m_cr), m_lineWidth);
        cairo_stroke(CR(m_cr));
    });
    cairo_new_path(CR(m_cr));
}

// A clip can only shrink. To widen it again, call saveState() before and restoreState() after.
void Canvas::clip() {
    ensure();
    cairo_clip(CR(m_cr));
}

void Canvas::clipToRect(const Rect& r) {
    ensure();
    // Drops any path in progress, so that only the rectangle clips.
    cairo_new_path(CR(m_cr));
    cairo_rectangle(CR(m_cr), r.x(), r.y(), r.width(), r.height());
    cairo_clip(CR(m_cr));
}

// Starts a new path, so an unfinished one is lost.
void Canvas::fillRect(const Rect& r) {
    beginPath();
    addRect(r);
    fillPath();
}

void Canvas::strokeRect(const Rect& r) {
    beginPath();
    addRect(r);
    strokePath();
}

// Erases to transparent within the clip. It bypasses withShadow(), as erasing casts no shadow, and
// the restore brings back the normal operator.
void Canvas::clearRect(const Rect& r) {
    ensure();
    cairo_t* cr = CR(m_cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::fillEllipseInRect(const Rect& r) {
    beginPath();
    addEllipseInRect(r);
    fillPath();
}

void Canvas::drawLinearGradient(const std::vector<Color>& colors, const std::vector<float>& locations,
                                Point start, Point end) {
    if (colors.empty())
        return;
    withShadow([&] {
        cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // Colours without a location are spread evenly, so three of them sit at 0, 0.5 and 1.
            // A single colour goes to 0, which avoids dividing by zero.
            float at = i < locations.size() ? locations[i]
                       : colors.size() == 1 ? 0.f
                                            : float(i) / float(colors.size() - 1);
            cairo_pattern_add_color_stop_rgba(p, at, colors[i].r, colors[i].g, colors[i].b,
                                              colors[i].a * m_alpha);
        }
        cairo_set_source(CR(m_cr), p);
        cairo_paint(CR(m_cr));
        cairo_pattern_destroy(p);
    });
}

// Offset and blur scale with the canvas only; translate(), scale() and rotate() do not affect
// them.
void Canvas::setShadow(Size offset, float blur, const Color& color) {
    m_shadow = {offset, blur, color, !color.isClear()};
}

void Canvas::clearShadow() {
    m_shadow.on = false;
}

// Each call needs its endTransparencyLayer(), and saveState() pairs inside the layer must be
// closed before it ends, because cairo keeps groups and saved states on one stack.
void Canvas::beginTransparencyLayer() {
    ensure();
    m_layerShadows.push_back(m_shadow);
    m_shadow.on = false; // the layer casts one shadow when it ends
    cairo_push_group(CR(m_cr));
}

void Canvas::endTransparencyLayer() {
    // Popping a group that was never pushed would put the cairo context into an error state.
    if (m_layerShadows.empty())
        return;
    cairo_pattern_t* group = cairo_pop_group(CR(m_cr));
    // The shadow set before the layer returns, so shadow changes made inside it are dropped.
    m_shadow = m_layerShadows.back();
    m_layerShadows.pop_back();
    if (m_shadow.on)
        paintShadow(group);
    cairo_set_source(CR(m_cr), group);
    cairo_paint(CR(m_cr));
    cairo_pattern_destroy(group);
}

Size Canvas::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                      TextAlignment alignment, LineBreakMode mode) {
    if (text.empty() || !font.isValid())
        return {};
    auto lines = font.layout(text, rect.width(), mode, 0);
    float lh = font.lineHeight();
    if (rect.height() > 0) {
        // Only whole lines are kept, but at least one: height 50 with lines of 20 keeps 2. The
        // 0.01 stops rounding from losing a line that fits exactly. A height of zero sets no
        // limit.
        auto maxLines = std::size_t(std::max(1.f, std::floor(rect.height() / lh + 0.01f)));
        if (lines.size() > maxLines)
            lines.resize(maxLines);
    }
    float width = 0;
    for (auto& l : lines)
        width = std::max(width, measureLine(*font.face(), font.pointSize(), l));
    // Without a width, the longest line sets the box in which the text is aligned.
    float boxWidth = rect.width() > 0 ? rect.width() : width;
    // A margin in pixels gives glyph edges that reach past the box some room; the translate below
    // takes it off again.
    int pad = 2;
    int w = int(std::ceil(boxWidth * m_scale)) + 2 * pad,
        h = int(std::ceil(lines.size() * lh * m_scale)) + 2 * pad;
    BitmapContext ctx(w, h);
    TextStyle style;
    // The text is rasterised at pixel size and scaled back by 1 / m_scale when painted, so it
    // stays sharp on a scaled canvas.
    style.size = font.pointSize() * m_scale;
    style.fill = {color.r, color.g, color.b, color.a};
    TextAlign align = alignment == TextAlignment::Center  ? TextAlign::Center
                      : alignment == TextAlignment::Right ? TextAlign::Right
                                                          : TextAlign::Left;
    drawLines(ctx, *font.face(), style, lines, float(pad), float(pad), boxWidth * m_scale, align, lh * m_scale);
    cairo_surface_t* s = surfaceFromRGBA(ctx.data(), w, h);
    withShadow([&] {
        cairo_t* cr = CR(m_cr);
        cairo_save(cr);
        cairo_translate(cr, rect.x() - pad / m_scale, rect.y() - pad / m_scale);
        cairo_scale(cr, 1 / m_scale, 1 / m_scale);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint_with_alpha(cr, m_alpha);
        cairo_restore(cr);
    });
    cairo_surface_destroy(s);
    // The size is in points and uses the longest line, not the width of the box.
    return {width, float(lines.size()) * lh};
}

void Canvas::drawImage(const Image& image, const Rect& rect) {
    if (rect.isEmpty())
        return;
    cairo_surface_t* s = surfaceFromRGBA(image.pixels().data(), image.width(), image.height());
    withShadow([&] {
        cairo_t* cr = CR(m_cr);
        // Stretches one source rectangle, in pixels, over one target rectangle, in points.
        auto piece = [&](float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh) {
            // Also skips middle bands that vanish or turn negative when the target is smaller than
            // its caps, and prevents a division by zero below.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
                return;
            cairo_save(cr);
            cairo_rectangle(cr, dx, dy, dw, dh);
            cairo_clip(cr);
            cairo_translate(cr, dx, dy);
            cairo_scale(cr, dw / sw, dh / sh);
            cairo_set_source_surface(cr, s, -sx, -sy);
            // Repeating the border pixels keeps stretched edges from fading into transparency; the
            // clip above stops them from spilling over.
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint_with_alpha(cr, m_alpha);
            cairo_restore(cr);
        };
        if (!image.isStretchable()) {
            piece(0, 0, float(image.width()), float(image.height()), rect.x(), rect.y(), rect.width(),
                  rect.height());
            return;
        }
        EdgeInsets c = image.capInsets();
        const float sc = image.scale(); // caps are points, the surface is pixels
        // Cuts the image into nine pieces whose corners keep their size. With 20 pixels at scale 2
        // and side caps of 4 points, the source cuts are 0, 8, 12, 20. On a target from 0 to 50
        // the cuts are 0, 4, 46, 50, so the middle 4 pixels stretch over 42 points.
        float sxs[4] = {0, c.left * sc, float(image.width()) - c.right * sc, float(image.width())};
        float sys[4] = {0, c.top * sc, float(image.height()) - c.bottom * sc, float(image.height())};
        float dxs[4] = {rect.x(), rect.x() + c.left, rect.maxX() - c.right, rect.maxX()};
        float dys[4] = {rect.y(), rect.y() + c.top, rect.maxY() - c.bottom, rect.maxY()};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                piece(sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j], dxs[i], dys[j],
                      dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]);
    });
    cairo_surface_destroy(s);
}

void Canvas::drawTiledImage(const Image& image, const Rect& rect) {
    cairo_surface_t* s = surfaceFromRGBA(image.pixels().data(), image.width(), image.height());
    withShadow([&] {
        cairo_t* cr = CR(m_cr);
        cairo_save(cr);
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr);
        // The pattern repeats at the picture's size in points.
        cairo_translate(cr, rect.x(), rect.y());
        // An image 64 pixels wide at scale 2 repeats every 32 points.
        cairo_scale(cr, 1.0 / image.scale(), 1.0 / image.scale());
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
        cairo_paint_with_alpha(cr, m_alpha);
        cairo_restore(cr);
    });
    cairo_surface_destroy(s);
}

} // namespace platform::ui
