#pragma once

// Text drawing over FreeType, shared by text images and the UI toolkit's labels.
//
//   auto face = platform::FontFace::fromName("TimesNewRomanPS-BoldMT"); // null when the name is unknown
//   platform::TextStyle style;
//   style.size = 22;
//   style.fill = {1, 1, 1, 1};
//   style.shadowColor = {0, 0, 0, 1};
//   style.shadowBlur = 3;
//   style.shadowOffsetX = style.shadowOffsetY = 2;
//   platform::TextExtent e = platform::measureLines(*face, style.size, {"Score", "12"});
//   platform::BitmapContext ctx(int(e.width) + 8, int(e.height) + 8);
//   platform::drawLines(ctx, *face, style, {"Score", "12"}, 4, 4, e.width, platform::TextAlign::Center);
//
// Sizes are in pixels (one point is one pixel at the game's scale). Text is UTF-8; bytes that are not
// valid UTF-8 count as U+FFFD. Faces are not thread-safe: use one face from one thread at a time.

#include "platform/bitmap_context.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Vertical measures of a face at one size, in pixels.
struct FontMetrics {
    float ascent = 0;     ///< baseline to the top of the tallest glyphs (positive)
    float descent = 0;    ///< baseline to the bottom of the lowest glyphs (positive)
    float lineHeight = 0; ///< distance between two baselines
};

/// One loaded font face (a FreeType face over a file or over bytes the face keeps alive).
class FontFace {
public:
    /// Opens the face that `resolveFontName` finds for a name; faces are shared per name and live until
    /// exit. Null when the name is unknown or the file cannot be read.
    static std::shared_ptr<FontFace> fromName(const std::string& name);
    /// Opens face `index` of a font file; null on failure.
    static std::shared_ptr<FontFace> fromFile(const std::string& path, int index = 0);
    /// Opens face `index` of a font file held in memory (the face keeps the bytes); null when FreeType
    /// refuses them.
    static std::shared_ptr<FontFace> fromMemory(std::vector<std::uint8_t> bytes, int index = 0);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& familyName() const;
    const std::string& styleName() const;
    int glyphCount() const;
    /// The glyph the face's character map gives for a character, 0 (the missing glyph) when none.
    std::uint32_t glyphForChar(char32_t c) const;
    FontMetrics metrics(float size) const;
    /// Horizontal advance of one glyph in pixels; 0 for a glyph the face does not have.
    float glyphAdvance(std::uint32_t glyph, float size) const;

    struct Impl;
    Impl& impl() const { return *m_impl; }
    /// Made by the factories above (Impl is private to the rasterizer).
    explicit FontFace(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

enum class TextAlign { Left, Center, Right };

/// How text is painted: fill, optional outline, optional blurred shadow.
struct TextStyle {
    float size = 17;         ///< pixels
    Rgba fill{0, 0, 0, 1};   ///< glyph colour
    Rgba stroke{0, 0, 0, 0}; ///< outline colour
    float strokeWidth = 0;   ///< outline width in pixels, centred on the glyph edge; drawn when
                             ///< above 0 with a stroke alpha above 0, after the fill
    BlendMode strokeBlend = BlendMode::Normal; ///< how the outline meets the fill
    Rgba shadowColor{0, 0, 0, 0};              ///< shadow colour; alpha 0 means no shadow
    float shadowBlur = 0;                      ///< shadow blur radius in pixels
    float shadowOffsetX = 0;                   ///< shadow offset in pixels, right
    float shadowOffsetY = 0;                   ///< shadow offset in pixels, down
};

/// Width and height of a block of text.
struct TextExtent {
    float width = 0;  ///< widest line's advance
    float height = 0; ///< lines x line height
};

/// UTF-8 to code points; invalid or truncated sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
/// UTF-8 to UTF-16 code units (characters beyond the basic plane become surrogate pairs).
std::u16string utf8ToUtf16(std::string_view text);

/// Advance width of one line of text.
float measureLine(const FontFace& face, float size, std::string_view text);
/// Extent of lines drawn one below the other.
TextExtent measureLines(const FontFace& face, float size, const std::vector<std::string>& lines);
/// Splits text at line breaks ("\n", "\r\n") and, when maxWidth is above 0, wraps it at spaces so that
/// each line fits maxWidth; a word wider than maxWidth is broken between characters.
std::vector<std::string> wrapText(const FontFace& face, float size, std::string_view text, float maxWidth);
/// The largest size from `size` down to `minSize` (steps of 1 pixel, then `minSize`) at which the line
/// fits maxWidth; `minSize` when none does.
float fitFontSize(const FontFace& face, float size, float minSize, std::string_view text, float maxWidth);

/// Draws glyph indices (not characters) on a baseline starting at x; glyphs the face lacks are skipped
/// with no advance. Returns the pen position after the last glyph laid out. Only what can land in the
/// context is laid out: a run stops at the first glyph past its right edge (the pen returned is then
/// beyond that edge), and a baseline so far above or below it that nothing shows lays out nothing
/// (x is returned). Shadow and outline as the style says.
float drawGlyphs(BitmapContext& ctx, const FontFace& face, const TextStyle& style,
                 const std::vector<std::uint32_t>& glyphs, float x, float baseline);
/// Draws one line of text with its left end at x and its baseline at `baseline`; returns the end x as
/// drawGlyphs does.
float drawLine(BitmapContext& ctx, const FontFace& face, const TextStyle& style, std::string_view text,
               float x, float baseline);
/// Draws lines top to bottom in a column of the given width whose top edge is `top`, each line aligned in
/// the column; the whole block casts one shadow. Lines are `lineHeight` pixels apart (0: the face's line
/// height at the style's size).
void drawLines(BitmapContext& ctx, const FontFace& face, const TextStyle& style,
               const std::vector<std::string>& lines, float left, float top, float width,
               TextAlign align = TextAlign::Left, float lineHeight = 0);

/// Glyphs rasterised since the start, by every face: what drawing texts has cost.
std::uint64_t glyphsRasterised();

} // namespace platform
