#include "movie_fixture.h"
#include "platform/movie_decoder.h"
#include "platform/ui/compositor.h"
#include "platform/ui/movie_view.h"
#include "platform/ui/window.h"
#include "support/gl_fixture.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using platform::MovieDecoder;
using platform::ui::ContentMode;
using platform::ui::MovieView;

/// A 4:3 picture: red on the left half, blue on the right, a white column at each edge.
std::vector<std::uint8_t> picture(int w, int h) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            bool edge = x == 0 || x == w - 1;
            p[0] = edge ? 255 : (x < w / 2 ? 230 : 20);
            p[1] = edge ? 255 : 20;
            p[2] = edge ? 255 : (x < w / 2 ? 20 : 230);
            p[3] = 255;
        }
    }
    return rgba;
}

class MovieViewTest : public test::GLFixture {
protected:
    std::array<int, 4> pixelAtTop(int x, int y) const { return pixelAt(x, height() - 1 - y); }
};

TEST_F(MovieViewTest, AspectFitLeavesBarsAndAspectFillCrops) {
    struct Case {
        ContentMode mode;
        const char* png;
        bool bars; ///< black at the far left and right
    };
    for (const Case& c : {Case{ContentMode::ScaleAspectFit, "movie_view_fit", true},
                          Case{ContentMode::ScaleAspectFill, "movie_view_fill", false}}) {
        SCOPED_TRACE(c.png);
        platform::ui::Window window;
        auto view = std::make_shared<MovieView>();
        view->setContentMode(c.mode);
        view->setPicture(64, 48, picture(64, 48));
        window.addSubview(view);
        platform::ui::Compositor compositor;
        compositor.render(window, width(), height());
        savePNG(c.png);
        // Fit: 4:3 in 3:2 is 427 wide, with bars of 27 points; fill: 480 wide, 40 points cut top and bottom.
        auto farLeft = pixelAtTop(5, 160);
        if (c.bars) {
            EXPECT_TRUE(test::pixelNear(farLeft, {0, 0, 0, 255}, 8)) << "bar";
        } else {
            EXPECT_GT(farLeft[0], 180) << "picture reaches the edge";
        }
        EXPECT_GT(pixelAtTop(120, 160)[0], 180);
        EXPECT_GT(pixelAtTop(360, 160)[2], 180);
        EXPECT_GT(pixelAtTop(120, 2)[0], 180) << "the picture covers the full height";

        // A new picture replaces the old one in the same texture.
        std::vector<std::uint8_t> green(std::size_t(64) * 48 * 4, 255);
        for (std::size_t i = 0; i < green.size(); i += 4) {
            green[i] = 0;
            green[i + 2] = 0;
        }
        view->setPicture(64, 48, std::move(green));
        compositor.render(window, width(), height());
        EXPECT_TRUE(test::pixelNear(pixelAtTop(240, 160), {0, 255, 0, 255}, 8));
        view->clearPicture();
        compositor.render(window, width(), height());
        EXPECT_TRUE(test::pixelNear(pixelAtTop(240, 160), {0, 0, 0, 255}, 8)) << "background only";
    }
}

/// Mean difference of the colour channels of two frames of the same size, `b` read `shift` pixels
/// further right.
double meanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w, int h,
                      int shift = 0) {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x + shift < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(int(a[(std::size_t(y) * w + x) * 4 + c]) - int(b[(std::size_t(y) * w + x + shift) * 4 + c]));
                ++n;
            }
        }
    }
    return n > 0 ? sum / double(n) : 0;
}

TEST_F(MovieViewTest, APictureScaledToTheSizeItFillsIsCopiedAndLooksAsTheRendererWouldScaleIt) {
    // The window is 240 x 160 points at two pixels a point, as the game shows 480 x 320 at 960 x 640,
    // and the movie's pictures are 240 x 160 with fine detail in every direction.
    test_movie::ResourceFolder folder;
    test_movie::ClipSpec spec;
    spec.width = 240;
    spec.height = 160;
    spec.frames = 1;
    spec.sound = false;
    spec.luma = [](int x, int y) { return int(126 + 90 * std::sin(x / 2.5) * std::cos(y / 3.5)); };
    std::string error;
    auto decoder = MovieDecoder::open(folder.clip("pattern.m4v", spec), MovieDecoder::Media::Video, error);
    ASSERT_TRUE(decoder) << error;
    double time = 0;
    ASSERT_EQ(decoder->decodeVideoFrame(time, error), MovieDecoder::Status::Ok) << error;

    platform::ui::Window window(platform::ui::Rect(0, 0, 240, 160));
    auto view = std::make_shared<MovieView>(window.bounds());
    view->setNaturalSize(240, 160);
    window.addSubview(view);
    platform::ui::Compositor compositor;
    auto show = [&] {
        EXPECT_TRUE(view->fillPicture(decoder->pictureWidth(), decoder->pictureHeight(), MovieDecoder::kPicturePadding,
                                      [&](std::uint8_t* rgba, std::size_t bytes) {
                                          return decoder->convertPicture(rgba, bytes, error) == MovieDecoder::Status::Ok;
                                      }))
            << error;
        compositor.render(window, width(), height(), platform::ui::Size{240, 160});
        return readPixels();
    };
    const auto filtered = show(); // at the movie's own size: the renderer filters it up
    savePNG("movie_view_filtered");
    EXPECT_EQ(view->pictureWidth(), 240);
    ASSERT_EQ(view->drawnWidth(), width());
    ASSERT_EQ(view->drawnHeight(), height());

    decoder->setPictureSize(view->drawnWidth(), view->drawnHeight());
    const auto copied = show();
    savePNG("movie_view_copied");
    ASSERT_EQ(view->pictureWidth(), width());
    ASSERT_EQ(view->pictureHeight(), height());
    // On screen is the picture itself, pixel for pixel...
    const std::size_t bytes = std::size_t(width()) * height() * 4;
    ASSERT_GE(view->picture().size(), bytes);
    EXPECT_TRUE(std::equal(copied.begin(), copied.begin() + std::ptrdiff_t(bytes), view->picture().begin()));
    // ...which differs from the renderer's own scaling by rounding only: not shifted, not blurred.
    const double same = meanDifference(copied, filtered, width(), height());
    EXPECT_LT(same, 2.5);
    EXPECT_GT(meanDifference(copied, filtered, width(), height(), 1), 2 * same) << "the pattern shows a shift";
    EXPECT_GT(meanDifference(copied, std::vector<std::uint8_t>(bytes, 0), width(), height()), 40) << "not black";
}

TEST_F(MovieViewTest, APictureOfTheWrongSizeIsNotShown) {
    MovieView view;
    view.setPicture(64, 48, std::vector<std::uint8_t>(100));
    EXPECT_FALSE(view.hasPicture());
    view.setPicture(0, 48, {});
    EXPECT_FALSE(view.hasPicture());
}

} // namespace
