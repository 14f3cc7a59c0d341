// A movie that alone fills the window goes straight into the window's pixels, outside GL. Offscreen
// windows have no such way, so the tests give the application's context one that keeps what it is sent.

#include "movie_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "platform/gl_context.h"
#include "platform/gl_context_window_pixels.h"
#include "platform/png_codec.h"
#include "platform/ui/application.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/movie_view.h"
#include "platform/ui/window.h"
#include "support/gl_fixture.h"
#include "support/ui_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::ui::Application;
using platform::ui::MoviePlayer;

/// Keeps the last frame put on screen, as RGBA, top row first.
class KeptWindowPixels : public platform::WindowPixels {
public:
    std::uint8_t* frame(int width, int height) override {
        m_width = width;
        m_height = height;
        m_buffer.assign(std::size_t(width) * std::size_t(height) * 4 + kPadding, 0);
        return m_buffer.data();
    }
    bool present() override {
        shown.resize(std::size_t(m_width) * std::size_t(m_height) * 4);
        for (std::size_t i = 0; i < shown.size(); i += 4) {
            shown[i] = m_buffer[i + 2];
            shown[i + 1] = m_buffer[i + 1];
            shown[i + 2] = m_buffer[i];
            shown[i + 3] = 255; // the window takes no alpha
        }
        ++presents;
        return true;
    }

    std::vector<std::uint8_t> shown;
    int presents = 0;

private:
    std::vector<std::uint8_t> m_buffer;
    int m_width = 0, m_height = 0;
};

/// Mean and largest difference of the colour channels of two RGBA frames, outside the top-left
/// `skip` x `skip` pixels.
std::pair<double, int> difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w,
                                  int h, int skip) {
    double sum = 0;
    int most = 0;
    long n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = y < skip ? skip : 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c);
                const int d = std::abs(int(a[i]) - int(b[i]));
                sum += d;
                most = std::max(most, d);
                ++n;
            }
        }
    }
    return {n > 0 ? sum / double(n) : 0, most};
}

void save(const std::vector<std::uint8_t>& rgba, int w, int h, const std::string& name) {
    platform::RasterImage image;
    image.width = w;
    image.height = h;
    image.channels = 4;
    image.pixels = rgba;
    std::string error;
    EXPECT_TRUE(platform::encodePNG(test::testOutputPath(name + ".png"), image, &error)) << error;
}

class MovieWindowPixelsTest : public ui_test::UiFixture {
protected:
    test_movie::ResourceFolder resources;
    platform::AudioMixer mixer{platform::AudioMixer::Output::Manual};
};

TEST_F(MovieWindowPixelsTest, AMovieAloneInTheWindowGoesStraightToItsPixelsAndLooksAsDrawn) {
    // The game's window: 480 x 320 points at two pixels a point, a movie of 480 x 320 filling it. Every
    // picture is the same (fine luma detail, no colour change), so pictures sent straight and drawn
    // with GL can be compared.
    test_movie::ClipSpec spec;
    spec.width = 480;
    spec.height = 320;
    spec.fps = 10;
    spec.frames = 6;
    spec.sound = false;
    spec.luma = [](int x, int y) { return int(126 + 90 * std::sin(x / 2.5) * std::cos(y / 3.5)); };
    spec.colour = [](int) { return std::array<int, 3>{200, 120, 60}; };
    const std::string path = resources.dir().file("same.m4v");
    ASSERT_TRUE(test_movie::writeClip(path, spec));

    Application app(nullptr, {2, true, "movie window pixels test"});
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.glContext()->windowPixels(), nullptr) << "an offscreen window has no pixels of its own";
    auto kept = std::make_unique<KeptWindowPixels>();
    KeptWindowPixels& window = *kept;
    app.glContext()->setWindowPixels(std::move(kept));
    auto root = std::make_shared<platform::ui::Window>();
    root->setBackgroundColor(platform::ui::Color(0.3f, 0.6f, 0.3f));
    app.setWindow(root);
    step(0);
    const long presentsBefore = app.presentCount();

    auto player = MoviePlayer::create(path, mixer);
    ASSERT_TRUE(player->isLoaded()) << player->error();
    player->setScalingMode(platform::ui::MovieScalingMode::AspectFill);
    player->play();
    step(0);
    ASSERT_EQ(window.presents, 1) << "the first picture goes straight to the window";
    EXPECT_EQ(app.presentCount() - presentsBefore, 1) << "and nothing is drawn besides";
    EXPECT_FALSE(player->view()->hasPicture()) << "the view's own buffer is not filled";
    const int w = app.glContext()->width(), h = app.glContext()->height();
    ASSERT_EQ(window.shown.size(), std::size_t(w) * std::size_t(h) * 4);
    save(window.shown, w, h, "movie_window_pixels_straight");

    // Passes between pictures put nothing on screen.
    for (int i = 0; i < 3; ++i)
        step(0.02);
    EXPECT_EQ(window.presents, 1);
    EXPECT_EQ(app.presentCount() - presentsBefore, 1);

    // Something over the movie: the frame is drawn with GL, the movie's part the picture due next
    // (not black, not an older one), which looks as the picture sent straight did.
    auto badge = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 20, 20));
    badge->setBackgroundColor(platform::ui::Color(1, 1, 1));
    root->addSubview(badge);
    step(0);
    EXPECT_EQ(window.presents, 1);
    EXPECT_EQ(app.presentCount() - presentsBefore, 2);
    const auto drawn = app.glContext()->readPixelsRGBA();
    save(drawn, w, h, "movie_window_pixels_drawn");
    const auto [mean, most] = difference(window.shown, drawn, w, h, 40);
    EXPECT_LT(mean, 1.5) << "the largest difference is " << most;
    double black = difference(window.shown, std::vector<std::uint8_t>(drawn.size(), 0), w, h, 40).first;
    EXPECT_GT(black, 40) << "the picture is there";

    // Covered, the next picture is drawn as usual; uncovered, the one after goes straight again.
    step(0.1);
    EXPECT_EQ(window.presents, 1);
    EXPECT_EQ(app.presentCount() - presentsBefore, 3);
    badge->removeFromSuperview();
    step(0.1);
    EXPECT_EQ(window.presents, 2);
    EXPECT_EQ(app.presentCount() - presentsBefore, 4);

    // Once the movie is over, the window under it is drawn whole again.
    for (int i = 0; i < 10 && player->isPlaying(); ++i)
        step(0.1);
    EXPECT_FALSE(player->isPlaying());
    step(0);
    const auto after = app.glContext()->readPixelsRGBA();
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(test::pixelNear({after[0], after[1], after[2], after[3]}, {77, 153, 77, 255}, 3))
        << int(after[0]) << "," << int(after[1]) << "," << int(after[2]);
    EXPECT_TRUE(test::pixelNear({after[after.size() - 4], after[after.size() - 3], after[after.size() - 2], 255},
                                {77, 153, 77, 255}, 3));
    app.setWindow(nullptr);
}

} // namespace
