// A picture read from a file keeps its pixels only until its texture holds them: it must still draw,
// and answer for its pixels and its opacity, exactly as one that keeps them.

#include "platform/png_codec.h"
#include "platform/texture_bytes.h"
#include "platform/ui/compositor.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "support/temp_dir.h"
#include "support/ui_gl_fixture.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

/// A 64x48 picture of ramps; with `holes`, a band of half-transparent and clear pixels.
void writePNG(const std::string& path, bool holes) {
    platform::RasterImage raster;
    raster.width = 64;
    raster.height = 48;
    raster.channels = 4;
    raster.pixels.resize(std::size_t(64) * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &raster.pixels[(std::size_t(y) * 64 + x) * 4];
            p[0] = std::uint8_t(x * 4);
            p[1] = std::uint8_t(y * 5);
            p[2] = std::uint8_t((x * y) & 255);
            p[3] = holes && y >= 20 && y < 30 ? std::uint8_t(x * 3) : 255;
        }
    std::string error;
    ASSERT_TRUE(platform::encodePNG(path, raster, &error)) << error;
}

class ImageTextureTest : public test::UiGLFixture {
protected:
    /// The picture as the compositor draws it 1:1.
    std::vector<std::uint8_t> drawn(const Image::Ptr& image) {
        auto view = std::make_shared<ImageView>(image);
        view->setFrame(Rect(0, 0, 64, 48));
        Compositor compositor;
        Image::Ptr shot = compositor.snapshot(*view, {64, 48});
        return shot ? shot->pixels() : std::vector<std::uint8_t>{};
    }
    test::TempDir dir;
};

TEST_F(ImageTextureTest, APictureFromAFileLetsItsPixelsGoOnceUploadedAndStillDrawsAndAnswersAsOneThatKeepsThem) {
    for (const bool holes : {false, true}) {
        SCOPED_TRACE(holes ? "with clear pixels" : "opaque");
        const std::string path = dir.file(holes ? "holes.png" : "solid.png");
        writePNG(path, holes);
        Image::Ptr file = Image::fromFile(path);
        ASSERT_NE(file, nullptr);
        const std::vector<std::uint8_t> pixels = file->pixels();
        // Read premultiplied: at (10, 25) red 40 lies under alpha 30 in the band.
        const std::uint8_t* p = &pixels[(25 * 64 + 10) * 4];
        EXPECT_EQ(p[0], holes ? (40 * 30 + 127) / 255 : 40);
        EXPECT_EQ(p[3], holes ? 30 : 255);
        // The same pixels made in memory: nothing to read them back from, so they stay.
        Image::Ptr kept = Image::fromPremultiplied(64, 48, pixels);
        const std::size_t before = platform::TextureBytes::held();

        const std::vector<std::uint8_t> fromFile = drawn(file);
        EXPECT_FALSE(file->holdsPixels()) << "the texture holds them";
        EXPECT_EQ(platform::TextureBytes::held() - before, std::size_t(64) * 48 * 4);
        EXPECT_EQ(file->isOpaque(), !holes);
        EXPECT_FALSE(file->holdsPixels()) << "its opacity was learnt before they went";
        // What the compositor asks of a turning or covering picture is read from the file for the
        // look alone: the same answers as a picture holding its pixels, and still none kept.
        EXPECT_EQ(file->reachFromCentre(), kept->reachFromCentre());
        EXPECT_EQ(file->opaqueInterior(), kept->opaqueInterior());
        EXPECT_FALSE(file->holdsPixels());
        ASSERT_FALSE(fromFile.empty());
        EXPECT_EQ(fromFile, drawn(kept));
        EXPECT_TRUE(kept->holdsPixels());

        // Asked for again, they come back from the file as they were, and stay.
        EXPECT_EQ(file->pixels(), pixels);
        EXPECT_NE(file->texture(), 0u);
        EXPECT_TRUE(file->holdsPixels());
        Image::Ptr right = file->crop(Rect(32, 0, 32, 48));
        ASSERT_NE(right, nullptr);
        EXPECT_EQ(right->pixels()[0], pixels[32 * 4]);

        // A stretchable copy reads the same file again after its own upload.
        Image::Ptr caps = Image::fromFile(path)->stretchable(10, 10);
        EXPECT_NE(caps->texture(), 0u);
        EXPECT_FALSE(caps->holdsPixels());
        EXPECT_EQ(caps->pixels(), pixels);

        file.reset();
        kept.reset();
        caps.reset();
        right.reset();
        EXPECT_EQ(platform::TextureBytes::held(), before) << "a picture's texture is counted out with it";
    }
}

} // namespace
