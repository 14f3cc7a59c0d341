// The pictures read ahead while the window is made: each one as the splash would have loaded it itself
// (the sharper "@2x" file for a window of two pixels per point, when there is one), handed over once.

#include "app/start_up_read_ahead.h"
#include "platform/png_codec.h"
#include "platform/ui/image.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Image;

void writePicture(const std::string& file, int width, int height, std::uint8_t shade) {
    platform::RasterImage png;
    png.width = width;
    png.height = height;
    png.channels = 4;
    png.pixels.resize(std::size_t(width * height * 4));
    for (std::size_t i = 0; i < png.pixels.size(); ++i)
        png.pixels[i] = std::uint8_t(i % 4 == 3 ? 100 + i % 50 : shade + i % 7); // straight alpha
    ASSERT_TRUE(platform::encodePNG(file, png));
}

TEST(StartUpReadAhead, PicturesComeAsTheSplashWouldLoadThemAndOnlyOnce) {
    test::TempDir dir;
    dir.mkdir("img/UI");
    writePicture(dir.file("Default.png"), 6, 4, 10);
    writePicture(dir.file("Default@2x.png"), 12, 8, 60);
    writePicture(dir.file("img/UI/menu_bg.png"), 5, 3, 120); // no sharper version
    // img/UI/logo.png is missing.
    start_up_read_ahead::start(dir.path() + "/", 2);

    const int scale = Image::preferredScale();
    Image::setPreferredScale(2);
    for (const std::string path : {"Default.png", "img/UI/menu_bg.png"}) {
        Image::Ptr ahead = start_up_read_ahead::take(path);
        Image::Ptr own = Image::fromFile(dir.file(path));
        ASSERT_NE(ahead, nullptr) << path;
        ASSERT_NE(own, nullptr) << path;
        EXPECT_EQ(ahead->width(), own->width()) << path;
        EXPECT_EQ(ahead->height(), own->height()) << path;
        EXPECT_EQ(ahead->scale(), own->scale()) << path;
        EXPECT_TRUE(ahead->pixels() == own->pixels()) << path;
        EXPECT_EQ(start_up_read_ahead::take(path), nullptr) << path << ": handed over twice";
    }
    Image::setPreferredScale(scale);
    EXPECT_EQ(start_up_read_ahead::take("img/UI/logo.png"), nullptr);  // could not be read
    EXPECT_EQ(start_up_read_ahead::take("img/UI/other.png"), nullptr); // never read ahead
}

} // namespace
