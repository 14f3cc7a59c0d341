// Pictures with a sharper version for windows of two pixels per point.

#include "platform/png_codec.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

/// Writes an opaque PNG of one colour.
void writePNG(const std::string& path, int w, int h, std::uint8_t red) {
    platform::RasterImage raster;
    raster.width = w;
    raster.height = h;
    raster.channels = 4;
    raster.pixels.assign(std::size_t(w) * h * 4, 255);
    // Everything starts at 255 and just the first byte of each pixel is replaced, so green, blue
    // and alpha stay full.
    for (std::size_t i = 0; i < raster.pixels.size(); i += 4)
        raster.pixels[i] = red;
    std::string error;
    // A fatal assertion in a helper ends the helper, not the test that called it.
    ASSERT_TRUE(platform::encodePNG(path, raster, &error)) << error;
}

class ImageScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two panel files cover the same 40 by 20 points, the second with twice the pixels
        // each way. The plain picture has no sharper version, for the fallback case.
        writePNG(dir.file("panel.png"), 40, 20, 10);
        writePNG(dir.file("panel@2x.png"), 80, 40, 200);
        writePNG(dir.file("plain.png"), 40, 20, 10);
    }
    // The preferred scale is shared by the whole process, so it goes back to 1 to keep later tests
    // from loading sharp versions.
    void TearDown() override { Image::setPreferredScale(1); }
    test::TempDir dir;
};

TEST_F(ImageScaleTest, TheSharpVersionIsTakenOnlyForADoubleScaleWindowAndMeasuresInPoints) {
    struct Case {
        int preferred;
        const char* file;
        int pixelWidth;
        float scale;
    };
    // A preferred scale of 3 still gets the double version, and a picture without one loads at
    // scale 1. Both come to 40 points: 80 / 2 and 40 / 1.
    const Case cases[] = {
        {1, "panel.png", 40, 1},
        {2, "panel.png", 80, 2},
        {3, "panel.png", 80, 2},
        {2, "plain.png", 40, 1},
    };
    for (const Case& c : cases) {
        // The scale has to be set before loading, because the choice of file is made in fromFile.
        Image::setPreferredScale(c.preferred);
        Image::Ptr image = Image::fromFile(dir.file(c.file));
        ASSERT_NE(image, nullptr) << c.file;
        EXPECT_EQ(image->width(), c.pixelWidth) << c.file << " at " << c.preferred;
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size().width, 40.f) << "sizes are points whatever the pixels";
        EXPECT_EQ(image->size().height, 20.f);
    }
    Image::setPreferredScale(2);
    EXPECT_EQ(Image::fromFile(dir.file("missing.png")), nullptr);
}

TEST_F(ImageScaleTest, CropsAndCapsOfASharpPictureAreInPoints) {
    Image::setPreferredScale(2);
    Image::Ptr image = Image::fromFile(dir.file("panel.png"));
    ASSERT_NE(image, nullptr);
    Image::Ptr left = image->crop(Rect(0, 0, 10, 20));
    ASSERT_NE(left, nullptr);
    // The 10 points asked for are 20 pixels at scale 2, and the crop keeps that scale so that it
    // still measures 10 points.
    EXPECT_EQ(left->width(), 20);
    EXPECT_EQ(left->scale(), 2.f);
    EXPECT_EQ(left->size().width, 10.f);
    Image::Ptr caps = image->stretchable(15, 8);
    EXPECT_EQ(caps->scale(), 2.f);
    EXPECT_EQ(caps->capInsets().left, 15.f);
    // The caps leave one point between them to stretch: 40 - 15 - 1 = 24 on the right and 20 - 8 -
    // 1 = 11 at the bottom, counted in points and not pixels.
    EXPECT_EQ(caps->capInsets().right, 40.f - 15 - 1);
    EXPECT_EQ(caps->capInsets().bottom, 20.f - 8 - 1);
}

} // namespace
