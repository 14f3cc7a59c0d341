/*
 * Renders text into RGBA images by two routes, a .ttf resource found through the search paths and
 * a font installed on the system, and checks sizes, pixels and refusals. The fixture makes a
 * temporary directory the only search path and restores the shared path set afterwards. Expected
 * widths are mostly worked out from the glyph advances of the font in use, so they don't depend on
 * which font file the platform supplies. Helpers find the inked rows and can save an image for a
 * person to look at.
 */
#include "core/file_mgr.h"
#include "media/image/font.h"
#include "media/image/image.h"
#include "platform/font_resolver.h"
#include "platform/png_codec.h"
#include "platform/text_rasterizer.h"
#include "support/temp_dir.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using image::FontFormat;
using image::Image;

// The game's HUD style.
FontFormat hudStyle() {
    FontFormat f;
    f.m_font_name = "TimesNewRomanPS-BoldMT";
    f.m_fill_color = {1, 1, 1, 1};
    f.m_stroke_color = {0, 0, 0, 0};
    f.m_font_size = 22;
    f.m_glyph_offset = -29;
    f.m_shadow_color = {0, 0, 0, 1};
    f.m_shadow_blur = 3.0f;
    f.m_shadow_offset = Vector2<int>(2, 2);
    return f;
}

// Reads the whole file behind the resolved name. EXPECT_TRUE doesn't stop the function, so a
// failed lookup is recorded and a path that can't be opened gives an empty string.
std::string fontBytes() {
    platform::ResolvedFont f;
    EXPECT_TRUE(platform::resolveFontName("TimesNewRomanPS-BoldMT", f));
    std::ifstream in(f.path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a text image (premultiplied, bottom row first) over a flat colour, top row first, for a person.
void saveForViewing(const Image& img, const std::string& name) {
    // Without this variable nothing is written, so an ordinary run leaves no pictures behind.
    const char* dir = std::getenv("ZD_TEST_OUTPUT_DIR");
    if (!dir)
        return;
    platform::RasterImage out{img.m_format.m_width, img.m_format.m_height, 3, {}};
    const int stride = img.m_format.getRowSizeAligned();
    const int bg[3] = {60, 120, 190};
    for (int y = img.m_format.m_height - 1; y >= 0; --y)
        for (int x = 0; x < img.m_format.m_width; ++x) {
            const unsigned char* p = img.m_data.data() + y * stride + x * 4;
            // The colour is already multiplied by alpha, so only the background is scaled: red 127
            // at alpha 127 over 60 gives 127 + 60 * 128 / 255 = 157. The min stops a sum above 255
            // from wrapping when cut to a byte.
            for (int c = 0; c < 3; ++c)
                out.pixels.push_back(std::uint8_t(std::min(255, p[c] + bg[c] * (255 - p[3]) / 255)));
        }
    EXPECT_TRUE(platform::encodePNG(std::string(dir) + "/" + name, out));
}

// Rows of the image (counted from the top) that hold any visible pixel.
std::vector<int> inkedRowsFromTop(const Image& img) {
    std::vector<int> rows;
    const int stride = img.m_format.getRowSizeAligned();
    for (int r = 0; r < img.m_format.m_height; ++r) {
        // Storage runs bottom up: in an image 22 high, row 0 from the top is stored row 21.
        const int stored = img.m_format.m_height - 1 - r;
        // Alpha of 64 or less counts as empty, so faint edge pixels don't ink a row. Stopping at
        // the first hit lists a row once, in rising order, which lets callers use front() and
        // back() as the highest and lowest inked rows.
        for (int x = 0; x < img.m_format.m_width; ++x)
            if (img.m_data[stored * stride + x * 4 + 3] > 64) {
                rows.push_back(r);
                break;
            }
    }
    return rows;
}

// A ".ttf" resource under a name no installed font has, as the only search path.
class TextImage : public ::testing::Test {
protected:
    void SetUp() override {
        // base_paths is static and outlives the test, so it is copied here and put back in
        // TearDown; otherwise later tests would search a deleted directory.
        m_saved = file::FileMgr::base_paths;
        file::FileMgr::base_paths.clear();
        file::FileMgr::addPath(m_dir.path());
        m_dir.write("HudDigits.ttf", fontBytes());
        m_dir.write("fonts/LiberationSerif-Bold.ttf", "not a font: the installed face must win");
        m_dir.write("Broken.ttf", "not a font");
    }
    void TearDown() override { file::FileMgr::base_paths = m_saved; }

    FontFormat trueTypeStyle() {
        FontFormat f;
        f.m_font_name = "HudDigits";
        f.m_fill_color = {1, 1, 1, 1};
        f.m_stroke_color = {0, 0, 0, 1};
        f.m_font_size = 20;
        f.m_outline = 1;
        // With this value glyphs come from the font's own character map; the offset test below
        // swaps it for a real offset.
        f.m_glyph_offset = 10000;
        return f;
    }

    test::TempDir m_dir;
    std::set<std::string> m_saved;
};

TEST_F(TextImage, TrueTypeOneLineSize) {
    Image img;
    ASSERT_TRUE(img.loadText("123", trueTypeStyle()));
    // One line is the font size plus the outline on both sides: 20 + 2 * 1 = 22.
    EXPECT_EQ(img.m_format.m_height, 22);
    EXPECT_EQ(img.m_format.m_bytes_per_pixel, 4);
    EXPECT_EQ(img.m_format.m_row_alignment, 4);
    EXPECT_EQ(img.m_format.m_frame_count, 1);
    const image::Font* font = image::getFont("HudDigits");
    ASSERT_NE(font, nullptr);
    // Advances are summed as floats and cut to int once at the end. Rounding each glyph instead
    // could drift from the image's width.
    float advance = 0;
    for (char c : std::string("123"))
        advance += font->m_face->glyphAdvance(font->m_face->glyphForChar(char32_t(c)), 20);
    EXPECT_EQ(img.m_format.m_width, int(1 + advance + 2));
    EXPECT_EQ(img.m_data.size(), std::size_t(img.m_format.m_width) * 22 * 4);

    // Long text is capped at 512 pixels.
    ASSERT_TRUE(img.loadText(std::string(200, 'W'), trueTypeStyle()));
    EXPECT_EQ(img.m_format.m_width, 512);
}

TEST_F(TextImage, TrueTypeLinesTopToBottomWidestLineAndBackground) {
    FontFormat style = trueTypeStyle();
    style.m_background = 0.5f;
    Image img;
    ASSERT_TRUE(img.loadText(std::vector<std::string>{"8", ""}, style));
    // The empty string still takes up a line, so the height is 2 * 22.
    ASSERT_EQ(img.m_format.m_height, 44);
    const std::vector<int> rows = inkedRowsFromTop(img);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 22); // line 0 is the top line; line 1 is empty
    // Bottom-left pixel is background: grey 127, alpha 0.
    EXPECT_EQ(img.m_data[0], 127);
    EXPECT_EQ(img.m_data[3], 0);

    Image one, two;
    ASSERT_TRUE(one.loadText("88888", trueTypeStyle()));
    ASSERT_TRUE(two.loadText(std::vector<std::string>{"8", "88888"}, trueTypeStyle()));
    EXPECT_EQ(two.m_format.m_width, one.m_format.m_width);
}

// A level's label names its font size and outline as any int: a line higher than the bitmap holds is
// refused, however the two add up, and never drawn as a small line with an outline of billions.
TEST_F(TextImage, TrueTypeLinesPastTheBitmapAreRefusedForAnySizeAndOutline) {
    // In 32-bit arithmetic 20 + 2 * INT_MAX would wrap round to 18 and look like a small line,
    // while INT_MAX + 2 would wrap to a negative height. The two 40'000 rows overflow nothing and
    // are simply too high.
    const struct {
        int size;
        int outline;
    } refused[] = {
        {20, INT_MAX},      {20, INT_MAX / 2 + 1}, {20, 1 << 30}, {INT_MAX, 1},
        {INT_MAX, INT_MAX}, {20, 40'000},          {40'000, 0},
    };
    for (const auto& c : refused) {
        FontFormat style = trueTypeStyle();
        style.m_font_size = c.size;
        style.m_outline = c.outline;
        Image img;
        EXPECT_FALSE(img.loadText("12", style)) << c.size << " " << c.outline;
    }
    FontFormat wide = trueTypeStyle();
    // A large outline that fits is still accepted: two lines of 80 make 160.
    wide.m_outline = 30;
    Image img;
    ASSERT_TRUE(img.loadText(std::vector<std::string>{"1", "2"}, wide));
    EXPECT_EQ(img.m_format.m_height, 2 * (20 + 2 * 30));
}

TEST_F(TextImage, TrueTypeGlyphOffsetAddsToTheCharacterCode) {
    const image::Font* font = image::getFont("HudDigits");
    ASSERT_NE(font, nullptr);
    FontFormat own = trueTypeStyle();
    Image byMap, byOffset;
    ASSERT_TRUE(byMap.loadText("A", own));
    FontFormat shifted = own;
    // The glyph index is the character code plus the offset. If 'A' were glyph 36, the offset
    // would be 36 - 66 = -30, and drawing "B" (code 66) would pick glyph 36 again.
    shifted.m_glyph_offset = int(font->m_face->glyphForChar(U'A')) - 'B';
    ASSERT_TRUE(byOffset.loadText("B", shifted));
    EXPECT_EQ(byOffset.m_data, byMap.m_data);
    saveForViewing(byMap, "text_image_truetype.png");
}

TEST_F(TextImage, UnknownBrokenAndUnsafeFontNamesFail) {
    Image img;
    img.create(image::ImageFormat{});
    // Marker bytes: a failed load has to leave the earlier contents of the image as they were.
    img.m_data = {9, 9};
    for (const char* name : {"NoSuchFont", "Broken", "../HudDigits", "", "sub/HudDigits"}) {
        FontFormat style = trueTypeStyle();
        style.m_font_name = name;
        EXPECT_FALSE(img.loadText("12", style)) << name;
        EXPECT_EQ(img.m_data, (std::vector<unsigned char>{9, 9})) << name;
    }
    EXPECT_EQ(image::getFont("../HudDigits"), nullptr);
}

TEST_F(TextImage, InstalledFontWinsOverAResourceOfTheSameName) {
    FontFormat style = trueTypeStyle();
    // SetUp stored a file of this name that holds no font data, so a successful load can only have
    // come from the installed font.
    style.m_font_name = "LiberationSerif-Bold";
    Image img;
    ASSERT_TRUE(img.loadText("12", style));
    EXPECT_GT(img.m_format.m_width, 10);
}

TEST_F(TextImage, HudStyleHasShadowRoomAndRendersForViewing) {
    Image img;
    ASSERT_TRUE(img.loadText("Ragdolls 12", hudStyle()));
    auto face = platform::FontFace::fromName("TimesNewRomanPS-BoldMT");
    ASSERT_NE(face, nullptr);
    // Shadow blur 3 and offset (2, 2): 3 + 1 more pixels each way.
    EXPECT_EQ(img.m_format.m_width, int(platform::measureLine(*face, 22, "Ragdolls 12") + 4));
    EXPECT_EQ(img.m_format.m_height, int(face->metrics(22).lineHeight + 4));
    // The shadow darkens pixels next to the white glyphs.
    int shadowPixels = 0, whitePixels = 0;
    for (std::size_t i = 0; i < img.m_data.size(); i += 4) {
        // Comparisons add as 0 or 1. A shadow pixel is visible but dark, a glyph pixel is bright
        // and nearly opaque; red alone stands for the colour.
        shadowPixels += img.m_data[i + 3] > 40 && img.m_data[i] < 40;
        whitePixels += img.m_data[i] > 240 && img.m_data[i + 3] > 240;
    }
    EXPECT_GT(shadowPixels, 30);
    EXPECT_GT(whitePixels, 30);
    saveForViewing(img, "text_image_hud.png");

    FontFormat outlined = hudStyle();
    outlined.m_stroke_color = {0.6f, 0.1f, 0.0f, 1};
    outlined.m_outline = 2;
    outlined.m_fill_color = {1, 0.85f, 0.2f, 1};
    outlined.m_font_size = 30;
    ASSERT_TRUE(img.loadText(std::vector<std::string>{"LEVEL 3", "Complete!"}, outlined));
    const std::vector<int> rows = inkedRowsFromTop(img);
    EXPECT_LT(rows.front(), 12); // line 0 starts near the top
    saveForViewing(img, "text_image_hud_outline.png");
}

TEST_F(TextImage, InstalledFontLinesStopAtTheSizeLimitAndShrinkToFit) {
    FontFormat style = hudStyle();
    // Without blur the shadow takes no room, even though its offset stays (2, 2), so the sizes
    // below have no 4 pixels added.
    style.m_shadow_blur = 0;
    style.m_font_size = 100;
    Image img;
    ASSERT_TRUE(img.loadText(std::vector<std::string>(10, "1"), style));
    auto face = platform::FontFace::fromName(style.m_font_name);
    const float line = face->metrics(100).lineHeight;
    // Only whole lines that fit in 512 are kept. With a line height of 115, int(512 / 115) is 4,
    // so ten lines give an image 460 high.
    EXPECT_EQ(img.m_format.m_height, int(line * int(512 / line)));

    ASSERT_TRUE(img.loadText(std::vector<std::string>{"1", "1000"}, style));
    EXPECT_EQ(img.m_format.m_width, int(platform::measureLine(*face, 100, "1000")));

    style.m_max_width = 120;
    ASSERT_TRUE(img.loadText("A rather long title", style));
    EXPECT_LE(img.m_format.m_width, 120);
    // Shrinking to the width limit must still leave something drawn.
    EXPECT_FALSE(inkedRowsFromTop(img).empty());
}

} // namespace
