#include "platform/ui/compositor.h"
#include "platform/ui/movie_view.h"
#include "platform/ui/window.h"
#include "support/gl_fixture.h"

#include <gtest/gtest.h>

namespace {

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

TEST_F(MovieViewTest, APictureOfTheWrongSizeIsNotShown) {
    MovieView view;
    view.setPicture(64, 48, std::vector<std::uint8_t>(100));
    EXPECT_FALSE(view.hasPicture());
    view.setPicture(0, 48, {});
    EXPECT_FALSE(view.hasPicture());
}

} // namespace
