/*
 * Turns text into painted pixels with FreeType: it opens faces, measures and wraps lines, and
 * draws them into a bitmap context. UTF-8 becomes code points, then glyph indices, then coverage
 * collected in masks the size of the context, and the masks are painted once at the end. Measuring
 * and drawing advance the pen by the same unhinted widths, without kerning, so a measured line
 * ends where its drawing does. A face holds one current size and one loaded glyph, which nearly
 * every call here changes, so sizes must be set before metrics, advances or outlines are read.
 */
#include "platform/text_rasterizer.h"

#include "platform/font_resolver.h"
#include "platform/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// FreeType's library object is not thread-safe for making and dropping faces; everything that touches
// it directly holds this lock.
std::mutex& libraryMutex() {
    static std::mutex m;
    return m;
}

FT_Library library() {
    // Initialised on first use and kept until exit. A failed start leaves null for good, which is
    // why the factories test it before opening a face.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

// Glyph bitmaps grow with the square of the size; nothing we draw needs more than this.
constexpr float kMaxSize = 512.0f;

} // namespace

// The state behind a face. `size` and `advances` belong together: the cached widths hold for that
// size alone, and -1 means no size is set.
struct FontFace::Impl {
    FT_Face face = nullptr;
    std::vector<std::uint8_t> bytes;
    std::string family;
    std::string style;
    float size = -1;
    std::unordered_map<std::uint32_t, float> advances; // at `size`

    // Must succeed before anything size-dependent is read from the face. The clamp comes before
    // the comparison, so requests for 600 and 512 are the same size and keep the cache.
    bool setSize(float wanted) {
        wanted = std::clamp(wanted, 1.0f, kMaxSize);
        if (wanted == size)
            return true;
        advances.clear();
        // Forgotten before FreeType is asked, so that after a failure no later request matches a
        // size the face may not have, and the next call tries again.
        size = -1;
        // FreeType takes 1/64 points, and at 72 dpi a point is a pixel: 22 pixels are passed as
        // 1408.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(wanted * 64.0f)), 72, 72) != 0)
            return false;
        size = wanted;
        return true;
    }

    // Puts the glyph's outline, scaled to the current size, into the face's single slot, replacing
    // the one before. Indices may come straight from a caller of drawGlyphs, hence the range
    // check.
    bool load(std::uint32_t glyph) {
        return glyph < std::uint32_t(face->num_glyphs) &&
               FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0;
    }

    // The width is 16.16 fixed point, so 720896 is 11 pixels. A glyph that cannot be loaded is
    // cached as 0, matching rasterRun, which skips it without moving the pen.
    float advance(std::uint32_t glyph) {
        if (auto it = advances.find(glyph); it != advances.end())
            return it->second;
        const float a = load(glyph) ? float(face->glyph->linearHoriAdvance) / 65536.0f : 0.0f;
        advances.emplace(glyph, a);
        return a;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// The body runs before m_impl is destroyed, so the bytes of a face opened from memory are still
// there while FreeType closes it.
FontFace::~FontFace() {
    std::lock_guard lock(libraryMutex());
    FT_Done_Face(m_impl->face);
}

namespace {

// Takes ownership of an open face, whose release is from here on the destructor's work. FreeType
// may give null for either name, which a std::string cannot be built from.
std::shared_ptr<FontFace> finish(FT_Face face, std::vector<std::uint8_t> bytes,
                                 std::unique_ptr<FontFace::Impl> impl) {
    impl->face = face;
    impl->bytes = std::move(bytes);
    impl->family = face->family_name ? face->family_name : "";
    impl->style = face->style_name ? face->style_name : "";
    return std::shared_ptr<FontFace>(new FontFace(std::move(impl)));
}

} // namespace

std::shared_ptr<FontFace> FontFace::fromFile(const std::string& path, int index) {
    FT_Face face = nullptr;
    {
        std::lock_guard lock(libraryMutex());
        if (!library() || FT_New_Face(library(), path.c_str(), index, &face) != 0)
            return nullptr;
        // Drawing works on outlines alone, so a face with only fixed bitmaps is closed again and
        // refused.
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
    }
    return std::shared_ptr<FontFace>(finish(face, {}, std::make_unique<Impl>()));
}

std::shared_ptr<FontFace> FontFace::fromMemory(std::vector<std::uint8_t> bytes, int index) {
    if (bytes.empty())
        return nullptr;
    FT_Face face = nullptr;
    {
        std::lock_guard lock(libraryMutex());
        // The face reads the bytes for as long as it lives: they move into the face's Impl below, and a
        // vector's buffer does not move with it.
        if (!library() ||
            FT_New_Memory_Face(library(), bytes.data(), FT_Long(bytes.size()), index, &face) != 0)
            return nullptr;
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
    }
    return finish(face, std::move(bytes), std::make_unique<Impl>());
}

std::shared_ptr<FontFace> FontFace::fromName(const std::string& name) {
    static std::mutex mutex;
    // Never deleted, so no cached face is closed during the destruction of statics, when the
    // library lock might already be gone.
    static auto* cache = new std::map<std::string, std::shared_ptr<FontFace>>;
    // Held through the loading as well, so two threads asking for one new name do not open it
    // twice. The library lock is taken inside this one; taking them the other way round elsewhere
    // could deadlock.
    std::lock_guard lock(mutex);
    if (auto it = cache->find(name); it != cache->end())
        return it->second;
    ResolvedFont resolved;
    if (!resolveFontName(name, resolved))
        return nullptr;
    // Only successes are cached: a name that fails is resolved afresh at the next call.
    auto face = fromFile(resolved.path, resolved.index);
    if (face)
        (*cache)[name] = face;
    return face;
}

const std::string& FontFace::familyName() const {
    return m_impl->family;
}

const std::string& FontFace::styleName() const {
    return m_impl->style;
}

int FontFace::glyphCount() const {
    return int(m_impl->face->num_glyphs);
}

std::uint32_t FontFace::glyphForChar(char32_t c) const {
    return FT_Get_Char_Index(m_impl->face, FT_ULong(c));
}

FontMetrics FontFace::metrics(float size) const {
    FontMetrics m;
    if (!m_impl->setSize(size))
        return m;
    const FT_Size_Metrics& s = m_impl->face->size->metrics;
    m.ascent = float(s.ascender) / 64.0f;
    // FreeType gives the descender as negative below the baseline; the sign is turned to make it a
    // positive distance.
    m.descent = float(-s.descender) / 64.0f;
    m.lineHeight = float(s.height) / 64.0f;
    return m;
}

float FontFace::glyphAdvance(std::uint32_t glyph, float size) const {
    if (!m_impl->setSize(size))
        return 0.0f;
    return m_impl->advance(glyph);
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // A character takes at least one byte, so the byte count is an upper bound on the characters.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = readUtf8Char(text, i);
        out.push_back(c.codePoint);
        i += c.length;
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    for (char32_t c : decodeUtf8(text)) {
        if (c >= 0x10000) {
            // For example U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the
            // lower ten, 0x200, give 0xDE00.
            c -= 0x10000;
            out.push_back(char16_t(0xd800 + (c >> 10)));
            out.push_back(char16_t(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

namespace {

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

std::vector<std::uint32_t> glyphsFor(const FontFace& face, std::string_view text) {
    std::vector<std::uint32_t> glyphs;
    for (char32_t c : decodeUtf8(text))
        glyphs.push_back(face.glyphForChar(c));
    return glyphs;
}

float measureCodepoints(const FontFace& face, float size, std::u32string_view text) {
    float w = 0;
    for (char32_t c : text)
        w += face.glyphAdvance(face.glyphForChar(c), size);
    return w;
}

// Where to break a word of which the first `fit` characters fit a line: just after the last slash or
// hyphen among them (not between the two slashes of "//", not leaving an empty line), else at `fit`.
std::size_t softBreakWithin(std::u32string_view word, std::size_t fit) {
    // Reads word[fit], so `fit` must be less than the word's length. With "ab/cdef" and a fit of 5
    // the search steps back to 3, giving "ab/" and leaving "cdef".
    for (std::size_t at = fit; at > 1; --at) {
        const char32_t before = word[at - 1];
        if ((before == U'/' || before == U'-') && word[at] != U'/')
            return at;
    }
    return fit;
}

// Takes the coverage of one glyph's bitmap into a context-sized mask (union by maximum).
void blit(const FT_BitmapGlyph bg, int left, int top, CoverageMask& mask) {
    const FT_Bitmap& b = bg->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    for (unsigned row = 0; row < b.rows; ++row) {
        const int y = top + int(row);
        if (y < 0 || y >= mask.height)
            continue;
        // Rows are stepped by pitch, since they may be padded beyond the glyph's width.
        const unsigned char* src = b.buffer + std::ptrdiff_t(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col) {
            const int x = left + int(col);
            if (x < 0 || x >= mask.width)
                continue;
            std::uint8_t& d = mask.alpha[std::size_t(y) * mask.width + x];
            // The maximum keeps overlapping glyphs from adding up: 200 over 100 stays 200.
            d = std::max<std::uint8_t>(d, src[col]);
        }
    }
}

// Works on a copy of the loaded glyph, so the slot stays intact and the same glyph can be rendered
// first as fill and then, with a stroker, as outline. Stroking and conversion each replace the
// copy and free the previous one, leaving a single glyph to release on every path.
void renderInto(FT_Face face, float penX, int baseline, FT_Stroker stroker, CoverageMask& mask) {
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE || (stroker && FT_Glyph_Stroke(&glyph, stroker, 1) != 0)) {
        FT_Done_Glyph(glyph);
        return;
    }
    // Splits the pen into a whole pixel and a fraction in 1/64: 10.25 gives 10 and 16, and -0.25
    // gives -1 and 48. Floor keeps the fraction from being negative left of the edge.
    const float whole = std::floor(penX);
    FT_Vector origin{FT_Pos(std::lround((penX - whole) * 64.0f)), 0};
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        auto bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
        // The bitmap's top counts upwards from the baseline while mask rows count downwards:
        // baseline 30 and top 14 start at row 16.
        blit(bg, int(whole) + bg->left, baseline - bg->top, mask);
    }
    FT_Done_Glyph(glyph);
}

// Coverage for a whole drawing, gathered over all its glyphs and lines before anything is painted.
// The stroke mask stays empty unless `stroking` is set, so test that before using it.
struct Masks {
    CoverageMask fill;
    CoverageMask stroke;
    bool stroking = false;

    Masks(const BitmapContext& ctx, const TextStyle& style) {
        const std::size_t n = std::size_t(ctx.width()) * ctx.height();
        fill = CoverageMask{ctx.width(), ctx.height(), std::vector<std::uint8_t>(n, 0)};
        stroking = style.strokeWidth > 0.0f && style.stroke.a > 0.0f;
        if (stroking)
            stroke = CoverageMask{ctx.width(), ctx.height(), std::vector<std::uint8_t>(n, 0)};
    }
};

std::atomic<std::uint64_t> g_glyphs_rasterised{0};

// How far the ink of any glyph of the face may lie from its pen position, in pixels, x right and y down:
// the face's box at the current size, widened by the outline, a pixel of hinting and the sub-pixel
// origin, and a quarter of the size for fonts whose box understates a glyph.
struct InkReach {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// At size 20 with 1000 units per em, no outline and an xMin of -200, the left reach is -4 - 7 =
// -11 pixels. An estimate too small would make rasterRun drop visible glyphs; one too large only
// costs time.
InkReach inkReach(const FT_Face face, float size, float strokeWidth) {
    const float perUnit = face->units_per_EM > 0 ? size / float(face->units_per_EM) : 2.0f;
    const float pad = strokeWidth + 2.0f + 0.25f * size;
    InkReach r;
    r.left = float(face->bbox.xMin) * perUnit - pad;
    r.right = float(face->bbox.xMax) * perUnit + pad;
    r.top = -float(face->bbox.yMax) * perUnit - pad;
    r.bottom = -float(face->bbox.yMin) * perUnit + pad;
    return r;
}

// Only glyphs whose ink can land in the masks are laid out and rasterised: a line far wider than the
// context costs what its visible part does. Advances are never negative, so the first glyph past the
// right edge ends the run.
float rasterRun(const FontFace& face, const TextStyle& style, const std::vector<std::uint32_t>& glyphs,
                float x, float baseline, Masks& masks) {
    FontFace::Impl& f = face.impl();
    if (!f.setSize(style.size))
        return x;
    const float strokeWidth = masks.stroking ? std::min(style.strokeWidth, 64.0f) : 0.0f;
    // Takes the clamped f.size, the one glyphs are really rendered at, rather than the size in the
    // style.
    const InkReach reach = inkReach(f.face, f.size, strokeWidth);
    if (baseline + reach.bottom <= 0.0f || baseline + reach.top >= float(masks.fill.height))
        return x;
    FT_Stroker stroker = nullptr;
    if (masks.stroking) {
        std::lock_guard lock(libraryMutex());
        // The radius is half the outline's width in 1/64 pixels, hence the factor 32: a width of 3
        // gives 96, or 1.5 pixels on each side of the edge.
        if (FT_Stroker_New(library(), &stroker) == 0)
            FT_Stroker_Set(stroker, FT_Fixed(std::lround(std::min(style.strokeWidth, 64.0f) * 32.0f)),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    const int base = int(std::lround(baseline));
    const float width = float(masks.fill.width);
    float pen = x;
    for (std::uint32_t g : glyphs) {
        if (pen + reach.left >= width)
            break;
        // Wholly left of the mask: only the advance matters, and it usually comes from the cache
        // without loading the glyph.
        if (pen + reach.right <= 0.0f) {
            pen += f.advance(g);
            continue;
        }
        if (!f.load(g))
            continue;
        const float adv = float(f.face->glyph->linearHoriAdvance) / 65536.0f;
        g_glyphs_rasterised.fetch_add(1, std::memory_order_relaxed);
        renderInto(f.face, pen, base, nullptr, masks.fill);
        if (stroker)
            renderInto(f.face, pen, base, stroker, masks.stroke);
        pen += adv;
    }
    if (stroker)
        FT_Stroker_Done(stroker);
    return pen;
}

// Fill and outline go into one layer so that the shadow falls from both together. The shadow is
// set before the layer begins and cleared after it ends, so later drawing in the context does not
// inherit it.
void paint(BitmapContext& ctx, const TextStyle& style, const Masks& masks) {
    const bool shadow = style.shadowColor.a > 0.0f;
    if (shadow)
        ctx.setShadow(style.shadowOffsetX, style.shadowOffsetY, style.shadowBlur, style.shadowColor);
    if (shadow || masks.stroking)
        ctx.beginTransparencyLayer();
    ctx.fillMask(masks.fill, style.fill);
    if (masks.stroking)
        ctx.fillMask(masks.stroke, style.stroke, style.strokeBlend);
    if (shadow || masks.stroking)
        ctx.endTransparencyLayer();
    if (shadow)
        ctx.clearShadow();
}

} // namespace

std::uint64_t glyphsRasterised() {
    // Relaxed order is enough, as the number is a plain count that guards no other data.
    return g_glyphs_rasterised.load(std::memory_order_relaxed);
}

float measureLine(const FontFace& face, float size, std::string_view text) {
    return measureCodepoints(face, size, decodeUtf8(text));
}

TextExtent measureLines(const FontFace& face, float size, const std::vector<std::string>& lines) {
    TextExtent e;
    for (const std::string& line : lines)
        e.width = std::max(e.width, measureLine(face, size, line));
    e.height = face.metrics(size).lineHeight * float(lines.size());
    return e;
}

std::vector<std::string> wrapText(const FontFace& face, float size, std::string_view text, float maxWidth) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The `<=` lets text ending in a line break yield a last empty line, and empty text yield one
    // empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view para = text.substr(start, end - start);
        if (!para.empty() && para.back() == '\r')
            para.remove_suffix(1);
        start = end + 1;
        if (maxWidth <= 0.0f) {
            out.emplace_back(para);
            continue;
        }
        const std::u32string chars = decodeUtf8(para);
        std::u32string line;
        std::size_t i = 0;
        bool any = false;
        // Fills lines greedily. With 10 pixels per character and a column of 50, "one two three"
        // becomes "one", "two" and "three", since "one two" needs 70. Two spaces in a row give an
        // empty word: within a line this keeps the extra space, at its start it is dropped.
        while (i <= chars.size()) {
            std::size_t j = chars.find(U' ', i);
            if (j == std::u32string::npos)
                j = chars.size();
            std::u32string word = chars.substr(i, j - i);
            i = j + 1;
            std::u32string candidate = line.empty() ? word : line + U' ' + word;
            if (measureCodepoints(face, size, candidate) <= maxWidth || (line.empty() && word.empty())) {
                line = std::move(candidate);
                continue;
            }
            if (!line.empty()) {
                out.push_back(utf8Of(line));
                any = true;
            }
            line = std::move(word);
            // A word wider than the column is broken after its last slash or hyphen that fits (an
            // address or a compound reads on), else between characters, at least one per line.
            while (line.size() > 1 && measureCodepoints(face, size, line) > maxWidth) {
                // `fit` stays between 1 and one less than the length, so each turn removes
                // something and leaves something, which ends the loop and meets softBreakWithin's
                // condition.
                std::size_t fit = 1;
                while (fit + 1 < line.size() &&
                       measureCodepoints(face, size, std::u32string_view(line).substr(0, fit + 1)) <=
                           maxWidth)
                    ++fit;
                fit = softBreakWithin(line, fit);
                out.push_back(utf8Of(line.substr(0, fit)));
                line.erase(0, fit);
            }
        }
        // An empty paragraph still gets its line, but a remainder left empty after earlier lines
        // adds none.
        if (!line.empty() || !any)
            out.push_back(utf8Of(line));
    }
    return out;
}

float fitFontSize(const FontFace& face, float size, float minSize, std::string_view text, float maxWidth) {
    const std::u32string chars = decodeUtf8(text);
    // From 20 down to 17.5 it tries 20, 19 and 18, then returns 17.5 unmeasured. If `size` is
    // already below `minSize`, `size` is returned.
    for (float s = size; s > minSize; s -= 1.0f)
        if (measureCodepoints(face, s, chars) <= maxWidth)
            return s;
    return std::min(size, minSize);
}

float drawGlyphs(BitmapContext& ctx, const FontFace& face, const TextStyle& style,
                 const std::vector<std::uint32_t>& glyphs, float x, float baseline) {
    Masks masks(ctx, style);
    const float end = rasterRun(face, style, glyphs, x, baseline, masks);
    paint(ctx, style, masks);
    return end;
}

float drawLine(BitmapContext& ctx, const FontFace& face, const TextStyle& style, std::string_view text,
               float x, float baseline) {
    return drawGlyphs(ctx, face, style, glyphsFor(face, text), x, baseline);
}

void drawLines(BitmapContext& ctx, const FontFace& face, const TextStyle& style,
               const std::vector<std::string>& lines, float left, float top, float width, TextAlign align,
               float lineHeight) {
    const FontMetrics m = face.metrics(style.size);
    const float pitch = lineHeight > 0 ? lineHeight : m.lineHeight;
    // One pair of masks serves all lines, so a single paint covers the block and shadows do not
    // fall on neighbouring lines.
    Masks masks(ctx, style);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float x = left;
        if (align != TextAlign::Left) {
            const float free = width - measureLine(face, style.size, lines[i]);
            // A 60-pixel line in a column of 100 moves right by 20 when centred and by 40 when
            // right-aligned. A line wider than the column gives a negative shift and sticks out on
            // the left.
            x += align == TextAlign::Center ? free * 0.5f : free;
        }
        // The ascent turns the line's top into its baseline: with top 4, pitch 20 and ascent 15
        // the second line sits at 39.
        rasterRun(face, style, glyphsFor(face, lines[i]), x, top + pitch * float(i) + m.ascent, masks);
    }
    paint(ctx, style, masks);
}

} // namespace platform
