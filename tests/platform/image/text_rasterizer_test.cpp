#include "platform/font_resolver.h"
#include "platform/png_codec.h"
#include "platform/text_rasterizer.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using platform::BitmapContext;
using platform::FontFace;
using platform::TextStyle;

// Composites the premultiplied context over a flat colour so that shadows and outlines are visible.
void saveForViewing(const BitmapContext& ctx, const std::string& name) {
    const char* dir = std::getenv("ZD_TEST_OUTPUT_DIR");
    if (!dir)
        return;
    platform::RasterImage img;
    img.width = ctx.width();
    img.height = ctx.height();
    img.channels = 3;
    const std::uint8_t bg[3] = {70, 110, 170};
    for (int y = 0; y < ctx.height(); ++y)
        for (int x = 0; x < ctx.width(); ++x) {
            const std::uint8_t* p = ctx.pixelAt(x, y);
            for (int c = 0; c < 3; ++c)
                img.pixels.push_back(std::uint8_t(std::min(255, p[c] + bg[c] * (255 - p[3]) / 255)));
        }
    std::string error;
    EXPECT_TRUE(platform::encodePNG(std::string(dir) + "/" + name, img, &error)) << error;
}

int countAlpha(const BitmapContext& ctx, int x0, int y0, int x1, int y1, int minAlpha = 1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += ctx.pixelAt(x, y)[3] >= minAlpha;
    return n;
}

TEST(FontResolver, GameAndSystemNamesResolveToInstalledFaces) {
    struct Case {
        const char* name;
        const char* family;
        const char* style;
    } cases[] = {
        {"TimesNewRomanPS-BoldMT", "Liberation Serif", "Bold"},
        {"timesnewromanps-boldmt", "Liberation Serif", "Bold"},
        {"system", "Liberation Sans", "Regular"},
        {"system-bold", "Liberation Sans", "Bold"},
        {"Helvetica-Bold", "Liberation Sans", "Bold"},
        {"LiberationSans-Bold", "Liberation Sans", "Bold"},
        {"DejaVu Serif", "DejaVu Serif", "Book"},
    };
    for (const Case& c : cases) {
        platform::ResolvedFont f;
        ASSERT_TRUE(platform::resolveFontName(c.name, f)) << c.name;
        EXPECT_EQ(f.family, c.family) << c.name;
        EXPECT_EQ(f.style, c.style) << c.name;
        EXPECT_FALSE(f.path.empty());
    }
}

TEST(FontResolver, UnknownNamesAreNotReplacedByAFallback) {
    platform::ResolvedFont f;
    EXPECT_FALSE(platform::resolveFontName("NoSuchFont-Regular", f));
    EXPECT_FALSE(platform::resolveFontName("", f));
    EXPECT_EQ(FontFace::fromName("NoSuchFont-Regular"), nullptr);
}

TEST(FontResolver, AliasesOnlyResolveToTheirOwnFamily) {
    platform::registerFontAlias("GameFont", "Liberation Mono:style=Bold");
    platform::ResolvedFont f;
    ASSERT_TRUE(platform::resolveFontName("GameFont", f));
    EXPECT_EQ(f.family, "Liberation Mono");
    platform::registerFontAlias("MissingFont", "Not Installed Family");
    EXPECT_FALSE(platform::resolveFontName("MissingFont", f));
}

TEST(TextRasterizer, Utf8DecodingReplacesInvalidSequences) {
    EXPECT_EQ(platform::decodeUtf8("a\xc3\xa9"), U"a\u00e9");
    EXPECT_EQ(platform::decodeUtf8("\xf0\x9f\x98\x80"), U"\U0001F600");
    EXPECT_EQ(platform::decodeUtf8("\xc3"), U"\ufffd");         // truncated
    EXPECT_EQ(platform::decodeUtf8("\xc0\xaf"), U"\ufffd");     // overlong
    EXPECT_EQ(platform::decodeUtf8("\xed\xa0\x80"), U"\ufffd"); // surrogate
    EXPECT_EQ(platform::decodeUtf8("\xff"
                                   "b"),
              U"\ufffd"
              "b");
    EXPECT_EQ(platform::utf8ToUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
}

TEST(TextRasterizer, MeasuresLinesByTheWidestAndWraps) {
    auto face = FontFace::fromName("system");
    ASSERT_NE(face, nullptr);
    const float shortW = platform::measureLine(*face, 20, "ab");
    const float longW = platform::measureLine(*face, 20, "abcdef");
    EXPECT_GT(shortW, 0.0f);
    EXPECT_GT(longW, shortW * 2);
    const platform::TextExtent e = platform::measureLines(*face, 20, {"ab", "abcdef"});
    EXPECT_FLOAT_EQ(e.width, longW);
    EXPECT_FLOAT_EQ(e.height, 2 * face->metrics(20).lineHeight);

    EXPECT_EQ(platform::wrapText(*face, 20, "one\r\ntwo\n\nthree", 0),
              (std::vector<std::string>{"one", "two", "", "three"}));
    const auto wrapped = platform::wrapText(*face, 20, "the quick brown fox", longW);
    ASSERT_GE(wrapped.size(), 3u);
    for (const auto& line : wrapped)
        EXPECT_LE(platform::measureLine(*face, 20, line), longW) << line;
    const auto broken = platform::wrapText(*face, 20, "abcdefabcdef", shortW);
    EXPECT_GE(broken.size(), 6u);
    // A word too long for its line breaks after a slash or hyphen that fits, not inside a part.
    struct Case {
        const char* text;
        const char* fits; ///< the column is as wide as this
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"https://vantrel.example.org/games/orbit-gardener", "https://vantrel.example.org/games/orb",
         {"https://vantrel.example.org/games/", "orbit-gardener"}},
        {"https://vantrel.example.org/games/orbit-gardener", "https://vantrel.example.org/games/orbit-gar",
         {"https://vantrel.example.org/games/orbit-", "gardener"}},
    };
    for (const Case& c : cases) {
        const float width = platform::measureLine(*face, 20, c.fits);
        const auto lines = platform::wrapText(*face, 20, c.text, width);
        EXPECT_EQ(lines, c.lines) << c.fits;
    }
    const float fit = platform::fitFontSize(*face, 40, 6, "abcdef", longW);
    EXPECT_LE(fit, 20.0f);
    EXPECT_LE(platform::measureLine(*face, fit, "abcdef"), longW);
    EXPECT_EQ(platform::fitFontSize(*face, 40, 6, "abcdef", 1), 6.0f);
}

TEST(TextRasterizer, FillOutlineAndShadowLandWhereExpected) {
    auto face = FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    BitmapContext plain(80, 40), styled(80, 40);
    TextStyle style;
    style.size = 22;
    style.fill = {1, 1, 1, 1};
    platform::drawLine(plain, *face, style, "88", 4, 24);
    style.stroke = {0, 0, 0, 1};
    style.strokeWidth = 2;
    style.strokeBlend = platform::BlendMode::Color;
    style.shadowColor = {0, 0, 0, 1};
    style.shadowBlur = 3;
    style.shadowOffsetX = 2;
    style.shadowOffsetY = 2;
    platform::drawLine(styled, *face, style, "88", 4, 24);
    // Outline and shadow cover more pixels than the fill alone, and the shadow reaches below the glyphs.
    EXPECT_GT(countAlpha(styled, 0, 0, 80, 40, 128), countAlpha(plain, 0, 0, 80, 40, 128));
    EXPECT_EQ(countAlpha(plain, 0, 28, 80, 40), 0);
    EXPECT_GT(countAlpha(styled, 0, 28, 80, 40), 0);
    // With the colour blend the outline keeps the white of the glyphs it is drawn over.
    int white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const std::uint8_t* p = styled.pixelAt(x, y);
            white += p[0] >= 250 && p[3] == 255;
        }
    EXPECT_GT(white, 10);
}

TEST(TextRasterizer, BottomFirstContextHoldsTheSamePictureFlipped) {
    auto face = FontFace::fromName("system");
    ASSERT_NE(face, nullptr);
    BitmapContext top(40, 30), bottom(40, 30, platform::RowOrder::BottomFirst);
    TextStyle style;
    style.size = 16;
    platform::drawLine(top, *face, style, "Ag", 2, 20);
    platform::drawLine(bottom, *face, style, "Ag", 2, 20);
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(0, std::memcmp(top.data() + y * top.stride(), bottom.data() + (29 - y) * bottom.stride(),
                                 std::size_t(top.stride())));
}

TEST(TextRasterizer, MemoryFacesWorkAndGarbageIsRefused) {
    platform::ResolvedFont f;
    ASSERT_TRUE(platform::resolveFontName("TimesNewRomanPS-BoldMT", f));
    std::ifstream in(f.path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto face = FontFace::fromMemory(bytes);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->familyName(), "Liberation Serif");
    EXPECT_NE(face->glyphForChar(U'A'), 0u);
    EXPECT_EQ(face->glyphAdvance(std::uint32_t(face->glyphCount()) + 5, 20), 0.0f);
    EXPECT_EQ(FontFace::fromMemory({}), nullptr);
    EXPECT_EQ(FontFace::fromMemory(std::vector<std::uint8_t>(200, 0x41)), nullptr);
}

TEST(TextRasterizer, HudStyleLabelRendersForViewing) {
    auto face = FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    TextStyle style;
    style.size = 22;
    style.fill = {1, 1, 1, 1};
    style.stroke = {0, 0, 0, 1};
    style.strokeWidth = 2;
    style.shadowColor = {0, 0, 0, 1};
    style.shadowBlur = 3;
    style.shadowOffsetX = 2;
    style.shadowOffsetY = 2;
    const std::vector<std::string> lines{"Ragdolls: 12", "Level 3-7"};
    const platform::TextExtent e = platform::measureLines(*face, style.size, lines);
    BitmapContext ctx(int(e.width) + 12, int(e.height) + 12);
    platform::drawLines(ctx, *face, style, lines, 4, 4, e.width, platform::TextAlign::Center);
    EXPECT_GT(countAlpha(ctx, 0, 0, ctx.width(), ctx.height() / 2), 50);
    EXPECT_GT(countAlpha(ctx, 0, ctx.height() / 2, ctx.width(), ctx.height()), 50);
    saveForViewing(ctx, "platform_text_hud.png");
}

// A line far longer than its context (a level may hand over a label of thousands of characters) costs
// what its visible part does: only glyphs whose ink can land in the context are rasterised, wherever
// the line lies, with outline and shadow as ever.
struct FarLine {
    const char* name;
    platform::TextAlign align; ///< in a column as wide as the context
    float top;                 ///< of the line, in pixels down from the context's top
    bool shows;
};

void PrintTo(const FarLine& line, std::ostream* out) {
    *out << line.name;
}

class TextRasterizerFarLineTest : public ::testing::TestWithParam<FarLine> {};

TEST_P(TextRasterizerFarLineTest, RasterisesOnlyTheGlyphsThatCanShow) {
    auto face = FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    TextStyle style;
    style.size = 22;
    style.fill = {1, 1, 1, 1};
    style.stroke = {0, 0, 0, 1};
    style.strokeWidth = 2;
    style.shadowColor = {0, 0, 0, 1};
    style.shadowBlur = 3;
    const std::vector<std::string> lines{std::string(20000, 'W')};
    BitmapContext ctx(200, 40);
    const std::uint64_t before = platform::glyphsRasterised();
    platform::drawLines(ctx, *face, style, lines, 0, GetParam().top, 200, GetParam().align);
    const std::uint64_t rasterised = platform::glyphsRasterised() - before;
    // About ten W's fill the context; a few more are rasterised for the ink that may reach into it.
    EXPECT_LE(rasterised, 20u);
    if (GetParam().shows) {
        EXPECT_GE(rasterised, 9u);
        EXPECT_GT(countAlpha(ctx, 0, 0, 200, 40, 128), 500);
    } else {
        EXPECT_EQ(rasterised, 0u);
        EXPECT_EQ(countAlpha(ctx, 0, 0, 200, 40), 0);
    }
}

const FarLine kFarLines[] = {
    {"StartingAtTheLeftEdge", platform::TextAlign::Left, 8, true},
    {"Centred", platform::TextAlign::Center, 8, true},
    {"EndingAtTheRightEdge", platform::TextAlign::Right, 8, true},
    {"FarBelow", platform::TextAlign::Left, 5000, false},
    {"FarAbove", platform::TextAlign::Left, -5000, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, TextRasterizerFarLineTest, ::testing::ValuesIn(kFarLines),
                         [](const auto& info) { return std::string(info.param.name); });

// What is left out could not have shown: the long line's picture is its visible part's.
TEST(TextRasterizer, ALongLineLooksLikeItsVisiblePart) {
    auto face = FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    TextStyle style;
    style.size = 22;
    style.fill = {1, 1, 1, 1};
    style.stroke = {0, 0, 0, 1};
    style.strokeWidth = 2;
    BitmapContext whole(200, 40), part(200, 40);
    platform::drawLine(whole, *face, style, std::string(20000, 'W'), -3, 30);
    platform::drawLine(part, *face, style, std::string(20, 'W'), -3, 30);
    EXPECT_GT(countAlpha(part, 150, 0, 200, 40, 128), 50) << "the part reaches past the right edge";
    EXPECT_EQ(whole.pixels(), part.pixels());
}

// An outline reaches half its width past the glyph's ink: a line beside the context, whose glyphs lie
// wholly outside it, still draws the part of its outline that reaches in. Each context is cut from a
// larger one holding the whole line, at whole pixels, so its picture is the larger one's there.
TEST(TextRasterizer, AWideOutlineReachesIntoTheContextFromBeside) {
    auto face = FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    TextStyle style;
    style.size = 10;
    style.fill = {1, 1, 1, 1};
    style.stroke = {0, 0, 0, 1};
    style.strokeWidth = 64; // the widest outline drawn: 32 pixels round the ink
    const int lineX = 100, baseline = 80;
    BitmapContext whole(240, 160);
    platform::drawLine(whole, *face, style, "AW", float(lineX), float(baseline));
    saveForViewing(whole, "platform_text_wide_outline.png");
    const struct {
        const char* where;
        int left, top; ///< of the 40 x 40 context in the whole picture
    } cases[] = {
        {"left of the line", lineX - 50, baseline - 25},
        {"right of the line", lineX + 30, baseline - 25},
        {"above the line", lineX - 10, baseline - 60},
        {"below the line", lineX - 10, baseline + 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        BitmapContext part(40, 40);
        platform::drawLine(part, *face, style, "AW", float(lineX - c.left), float(baseline - c.top));
        EXPECT_GT(countAlpha(part, 0, 0, 40, 40, 128), 40) << "the outline reaches in";
        int differ = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                differ += std::memcmp(part.pixelAt(x, y), whole.pixelAt(c.left + x, c.top + y), 4) != 0;
        EXPECT_EQ(differ, 0);
    }
}

} // namespace

namespace {

TEST(BitmapContext, RectsClipShadowsFallBelowAndLayersGroup) {
    BitmapContext ctx(10, 10);
    ctx.fillRect(8, 8, 2147483647, 2147483647, {1, 0, 0, 1});
    EXPECT_EQ(ctx.pixelAt(9, 9)[0], 255);
    EXPECT_EQ(ctx.pixelAt(7, 7)[3], 0);

    // A half-transparent white square with a hard black shadow two pixels down and right.
    BitmapContext shadowed(10, 10);
    shadowed.setShadow(2, 2, 0, {0, 0, 0, 1});
    shadowed.fillRect(2, 2, 4, 4, {1, 1, 1, 0.5f});
    EXPECT_EQ(shadowed.pixelAt(7, 7)[3], 128); // shadow alone: alpha 0.5
    EXPECT_EQ(shadowed.pixelAt(7, 7)[0], 0);
    EXPECT_EQ(shadowed.pixelAt(2, 2)[0], 128);      // square over nothing
    EXPECT_NEAR(shadowed.pixelAt(5, 5)[3], 191, 1); // square over its own shadow

    // Two overlapping squares in one layer cast one shadow, not two stacked ones.
    BitmapContext grouped(14, 14), separate(14, 14);
    for (BitmapContext* c : {&grouped, &separate}) {
        c->setShadow(4, 4, 0, {0, 0, 0, 0.5f});
        if (c == &grouped)
            c->beginTransparencyLayer();
        c->fillRect(0, 0, 6, 6, {1, 1, 1, 1});
        c->fillRect(3, 3, 6, 6, {1, 1, 1, 1});
        if (c == &grouped)
            c->endTransparencyLayer();
    }
    EXPECT_NEAR(grouped.pixelAt(9, 9)[3], 128, 1);
    EXPECT_NEAR(separate.pixelAt(9, 9)[3], 191, 1);
    EXPECT_EQ(grouped.pixelAt(4, 4)[0], 255);
}

} // namespace
