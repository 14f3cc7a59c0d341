// The end movie the game ships (data/GameOver.m4v) is one our player reads whole: its size, rate and
// length, its sound, and its pictures from the fade in to the fade out. A few decoded pictures are saved
// for a person to look at.

#include "platform/movie_decoder.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "support/gl_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::MovieDecoder;
using platform::MovieFrame;

// Averages the three colour channels over the picture on a scale of 0 to 255 and leaves out alpha:
// a pixel of 30, 60, 90 counts as 60. The picture must not be empty, or the division is 0 by 0.
double meanBrightness(const MovieFrame& f) {
    double sum = 0;
    for (std::size_t i = 0; i < f.rgba.size(); i += 4)
        sum += (f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2]) / 3.0;
    return sum / double(f.rgba.size() / 4);
}

TEST(ShippedMovieTest, TheEndMovieDecodesWholeFromFadeInToFadeOut) {
    const std::string path = platform::resourceDir() + "/GameOver.m4v";
    std::string error;
    auto video = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->width(), 480);
    EXPECT_EQ(video->height(), 320);
    EXPECT_DOUBLE_EQ(video->frameRate(), 24);
    EXPECT_GT(video->duration(), 10);
    EXPECT_LT(video->duration(), 60) << "under a minute";

    MovieFrame frame;
    int count = 0;
    double first = -1, middle = -1, last = -1;
    MovieDecoder::Status status;
    // The status outlives the loop, so the check after it can tell a proper end from a decoding
    // error, which would also stop the reading.
    while ((status = video->readVideoFrame(frame, error)) == MovieDecoder::Status::Ok) {
        double brightness = meanBrightness(frame);
        if (count == 0)
            first = brightness;
        last = brightness;
        // Picture 288 is at 12 s. In a shorter movie `middle` would stay at -1 and fail the check
        // on it.
        if (count == 288)
            middle = brightness;
        if (count == 48 || count == 110 || count == 288 || count == 400) {
            auto image = platform::ui::Image::fromPremultiplied(frame.width, frame.height, frame.rgba);
            ASSERT_TRUE(image);
            image->savePNG(test::testOutputPath("game_over_movie_" + std::to_string(count) + ".png"));
        }
        // Each time is compared with the picture's own number, so small errors cannot add up:
        // picture 48 belongs at 2.0 s.
        EXPECT_NEAR(frame.time, count / 24.0, 1e-6);
        ++count;
    }
    EXPECT_EQ(status, MovieDecoder::Status::End) << error;
    EXPECT_EQ(count, int(std::lround(video->duration() * 24)));
    EXPECT_LT(first, 10) << "it fades in from black";
    EXPECT_LT(last, 10) << "it fades out to black before the credits";
    EXPECT_GT(middle, 40) << "and shows something in between";

    auto audio = MovieDecoder::open(path, MovieDecoder::Media::Audio, error);
    ASSERT_TRUE(audio) << error;
    std::vector<float> sound;
    // The body is empty because each call adds its samples to the end of `sound`.
    while (audio->readAudio(sound, error) == MovieDecoder::Status::Ok) {
    }
    // Samples are interleaved stereo, so half their number is the number of frames.
    double seconds = double(sound.size() / 2) / MovieDecoder::kAudioRate;
    EXPECT_NEAR(seconds, video->duration(), 0.2) << "the sound lasts as long as the pictures";
    double sum = 0;
    for (float v : sound)
        sum += double(v) * v;
    EXPECT_GT(std::sqrt(sum / double(sound.size())), 0.05) << "and can be heard";
}

} // namespace
