// The pictures read ahead while the window is made: each one as the splash would have loaded it itself
// (the sharper "@2x" file for a window of two pixels per point, when there is one), handed over once.

#include "app/start_up_read_ahead.h"
#include "platform/png_codec.h"
#include "platform/ui/image.h"
#include "support/fresh_process_death_test.h"
#include "support/temp_dir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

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

// A program that quits during its first frames must not end while the worker still reads: the statics
// it fills would be destroyed under it. Here the worker has a large launch picture to decode.
TEST(StartUpReadAheadDeathTest, FinishWaitsForTheWorker) {
    test::TempDir dir;
    writePicture(dir.file("Default.png"), 2048, 2048, 30);
    // The worker starts once per process: the child runs this test alone, in a fresh one (the style is
    // put back for the tests after this one).
    const test::FreshProcessDeathTest fresh;
    EXPECT_EXIT(
        {
            start_up_read_ahead::start(dir.path() + "/", 1);
            start_up_read_ahead::finish();
            // A joined thread can be listed for a moment after the join; the decoding alone takes longer.
            int threads = 0;
            for (int attempt = 0; attempt < 5 && threads != 1; ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(attempt == 0 ? 0 : 2));
                threads = int(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                            std::filesystem::directory_iterator()));
            }
            std::_Exit(threads == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
