#include "core/file_mgr.h"
#include "media/image/font.h"
#include "media/image/image.h"
#include "media/opengl/pixel_scale.h"
#include "platform/log.h"
#include "platform/text_rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace image {
namespace {

// The TrueType path draws into a bitmap this many pixels wide.
constexpr int kTrueTypeWidth = 512;
// The installed-font path measures lines up to this size.
constexpr float kMaxExtent = 512.0f;
// A bitmap beyond this is treated like one the platform could not allocate.
constexpr std::size_t kMaxBitmapBytes = std::size_t(64) << 20;
constexpr int kOwnCharacterMap = 10000;

platform::Rgba rgba(const Color<float>& c) {
    return {c.r, c.g, c.b, c.a};
}

std::uint8_t backgroundByte(float level) {
    return std::uint8_t(std::clamp(level, 0.0f, 1.0f) * 255.0f);
}

ImageFormat textFormat(int width, int height) {
    ImageFormat f;
    f.m_frame_speed = 0;
    f.m_loops = true;
    f.m_frame_count = 1;
    f.m_smooth = true;
    f.m_type = ImageFormat::TYPE_UNCOMPRESSED;
    f.m_width = width;
    f.m_height = height;
    f.m_row_alignment = 4;
    f.m_bytes_per_pixel = 4;
    return f;
}

// Resource names come from level scripts: only a plain file name may name a font file.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".." &&
           name.find('\0') == std::string::npos;
}

bool loadTextWithTrueType(const Font& font, Image& target, const std::vector<std::string>& lines,
                          const FontFormat& style) {
    const platform::FontFace& face = *font.m_face;
    // A level's label names any int as its font size and outline: summed in 64 bits, a line too high
    // for the bitmap is refused instead of wrapping round to a small one drawn with a huge outline.
    const std::int64_t lineHeight = std::int64_t(style.m_font_size) + 2 * std::int64_t(style.m_outline);
    // The width is in points: text drawn for several pixels per point may be as many times wider.
    const int bitmapWidth = int(float(kTrueTypeWidth) * opengl::pixelsPerPoint());
    const std::int64_t maxHeight = std::int64_t(kMaxBitmapBytes / (std::size_t(bitmapWidth) * 4));
    if (lineHeight <= 0 || lines.empty() || lineHeight > maxHeight ||
        std::int64_t(lines.size()) > maxHeight / lineHeight)
        return false;
    const std::int64_t height = lineHeight * std::int64_t(lines.size());
    platform::BitmapContext ctx(bitmapWidth, int(height));
    const std::uint8_t g = backgroundByte(style.m_background);
    ctx.fillAllBytes(g, g, g, 0);

    platform::TextStyle ts;
    ts.size = float(style.m_font_size);
    ts.fill = rgba(style.m_fill_color);
    ts.stroke = rgba(style.m_stroke_color);
    if (style.m_stroke_color.a > 0.0f && style.m_outline > 0) {
        ts.strokeWidth = float(style.m_outline);
        // The outline is drawn in colour blend mode: over the fill it keeps the fill's brightness.
        ts.strokeBlend = platform::BlendMode::Color;
    }
    const bool ownMap = style.m_glyph_offset == kOwnCharacterMap;
    const float baseOffset = float(0.3 * double(style.m_font_size));
    float widest = 2.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::uint32_t> glyphs;
        for (char16_t unit : platform::utf8ToUtf16(lines[i]))
            glyphs.push_back(ownMap ? face.glyphForChar(unit) : std::uint16_t(unit + style.m_glyph_offset));
        // Baselines measured up from the bottom edge; line 0 is the top line.
        const float up = float(lines.size() - 1 - i) * float(lineHeight) + baseOffset;
        const float end =
            platform::drawGlyphs(ctx, face, ts, glyphs, float(style.m_outline), float(height) - up);
        widest = std::max(widest, end);
    }
    const int width = std::min(int(widest + 2.0f), bitmapWidth);
    target.create(textFormat(width, int(height)));
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < int(height); ++y)
        std::memcpy(target.m_data.data() + std::size_t(height - 1 - y) * rowBytes, ctx.pixelAt(0, y),
                    rowBytes);
    return true;
}

} // namespace

Font* getFont(const std::string& name) {
    static auto* cache = new std::map<std::string, Font*>;
    if (!isPlainName(name))
        return nullptr;
    Font*& entry = (*cache)[name];
    if (entry)
        return entry;
    std::string bytes;
    if (!file::FileMgr::readFile(bytes, name + ".ttf") &&
        !file::FileMgr::readFile(bytes, "fonts/" + name + ".ttf"))
        return nullptr;
    auto face = platform::FontFace::fromMemory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!face)
        return nullptr;
    entry = new Font{std::move(face)};
    return entry;
}

bool loadTextWithBuiltInFont(const platform::FontFace& font, Image& target,
                             std::vector<unsigned char>& pixels, const std::vector<std::string>& lines,
                             const FontFormat& style) {
    const bool shadow = style.m_shadow_blur > 0.0f;
    const float blur = style.m_shadow_blur;
    const float x0 = shadow ? blur - 0.5f * float(style.m_shadow_offset.x) : 0.0f;
    const float y0 = shadow ? blur - 0.5f * float(style.m_shadow_offset.y) : 0.0f;
    const float size = float(style.m_font_size);
    float drawSize = size;
    // The limit is in points: text drawn for several pixels per point may be as many times larger.
    const float extent = kMaxExtent * opengl::pixelsPerPoint();

    // Measuring: the block is as wide as its widest line and as high as all lines together.
    float width = 0.0f, height = 0.0f;
    std::vector<float> heights;
    for (const std::string& line : lines) {
        float w = 0.0f;
        const float h = font.metrics(size).lineHeight;
        if (style.m_max_width > 0.0f) {
            const float room = style.m_max_width - std::fabs(x0);
            const float actual = platform::fitFontSize(font, size, 6.0f, line, room);
            drawSize = std::min(drawSize, actual);
            w = std::min(platform::measureLine(font, actual, line), std::max(room, 0.0f));
        } else {
            w = std::min(platform::measureLine(font, size, line), extent);
        }
        if (std::max(width, w) > extent || height + h > extent)
            break;
        width = std::max(width, w);
        height += h;
        heights.push_back(h);
    }
    if (shadow) {
        width += blur + std::fabs(0.5f * float(style.m_shadow_offset.x));
        height += blur + std::fabs(0.5f * float(style.m_shadow_offset.y));
    }
    const int w = int(width), h = int(height);
    if (w <= 0 || h <= 0) {
        platform::log(platform::LogLevel::Error, "Unable to create bitmap context at %s:%d", __FILE__,
                      __LINE__);
        return false;
    }
    platform::BitmapContext ctx(w, h, platform::RowOrder::BottomFirst);
    if (ctx.pixels().size() != std::size_t(w) * h * 4) {
        platform::log(platform::LogLevel::Error, "Unable to create memory buffer of size %d at %s:%d",
                      w * h * 4, __FILE__, __LINE__);
        return false;
    }
    const std::uint8_t g = backgroundByte(style.m_background);
    ctx.fillAllBytes(g, g, g, 0);

    platform::TextStyle ts;
    ts.size = drawSize;
    ts.fill = rgba(style.m_fill_color);
    ts.stroke = rgba(style.m_stroke_color);
    if (style.m_stroke_color.a > 0.0f && style.m_outline > 0)
        ts.strokeWidth = float(style.m_outline);
    if (shadow) {
        ctx.setShadow(float(style.m_shadow_offset.x), float(style.m_shadow_offset.y), blur,
                      rgba(style.m_shadow_color));
        ctx.beginTransparencyLayer();
    }
    const platform::FontMetrics drawn = font.metrics(drawSize);
    float y = y0;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // Centred baseline: a line shrunk to fit sits in the middle of the height measured for it.
        const float baseline = y + (heights[i] - drawn.lineHeight) * 0.5f + drawn.ascent;
        platform::drawLine(ctx, font, ts, lines[i], x0, baseline);
        y += heights[i];
    }
    if (shadow) {
        ctx.endTransparencyLayer();
        ctx.clearShadow();
    }
    target.create(textFormat(w, h));
    pixels = ctx.takePixels();
    return true;
}

bool Image::loadText(const std::string& text, const FontFormat& style) {
    return loadText(std::vector<std::string>{text}, style);
}

bool Image::loadText(const std::vector<std::string>& lines, const FontFormat& style) {
    // Text is rasterised at the drawing scale, so that it stays sharp in a framebuffer of several
    // pixels per point; its texture still measures in points.
    const float scale = opengl::pixelsPerPoint();
    FontFormat scaled = style;
    if (scale > 1.0f) {
        scaled.m_font_size = int(std::lround(float(style.m_font_size) * scale));
        scaled.m_outline = int(std::lround(float(style.m_outline) * scale));
        scaled.m_shadow_blur = style.m_shadow_blur * scale;
        scaled.m_shadow_offset = Vector2<int>(int(std::lround(float(style.m_shadow_offset.x) * scale)),
                                              int(std::lround(float(style.m_shadow_offset.y) * scale)));
        scaled.m_max_width = style.m_max_width * scale;
    }
    bool ok = false;
    if (auto face = platform::FontFace::fromName(style.m_font_name)) {
        ok = loadTextWithBuiltInFont(*face, *this, m_data, lines, scaled);
    } else if (Font* font = getFont(style.m_font_name)) {
        ok = loadTextWithTrueType(*font, *this, lines, scaled);
    }
    if (ok)
        m_format.m_pixels_per_point = scale;
    return ok;
}

} // namespace image
