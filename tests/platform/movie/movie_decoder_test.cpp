#include "movie_fixture.h"
#include "platform/ffmpeg_library.h"
#include "platform/movie_decoder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::MovieDecoder;
using platform::MovieFrame;
using Status = MovieDecoder::Status;

std::array<int, 3> pixel(const MovieFrame& f, int x, int y) {
    const std::uint8_t* p = &f.rgba[(std::size_t(y) * f.width + x) * 4];
    return {p[0], p[1], p[2]};
}

void expectColour(const std::array<int, 3>& actual, const std::array<int, 3>& expected) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 12) << "channel " << c;
    }
}

/// Root mean square and the frequency (from rising zero crossings) of one channel of stereo floats.
/// Root mean square and frequency (from upward zero crossings) of one channel of stereo sound.
std::pair<double, double> measureTone(const std::vector<float>& stereo, int rate, int channel = 0) {
    double sum = 0;
    int crossings = 0;
    std::size_t frames = stereo.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = stereo[2 * i + std::size_t(channel)];
        sum += double(v) * v;
        if (i > 0 && stereo[2 * (i - 1) + std::size_t(channel)] < 0 && v >= 0) {
            ++crossings;
        }
    }
    double seconds = double(frames) / rate;
    return {frames ? std::sqrt(sum / double(frames)) : 0.0, seconds > 0 ? crossings / seconds : 0.0};
}

class MovieDecoderTest : public ::testing::Test {
protected:
    test_movie::ResourceFolder resources;
};

TEST_F(MovieDecoderTest, ReadsEveryPictureWithItsTimeAndColour) {
    test_movie::ClipSpec spec;
    spec.frames = 12;
    spec.fps = 12;
    std::string path = resources.clip("clip.m4v", spec);
    std::string error;
    auto decoder = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(decoder->width(), 64);
    EXPECT_EQ(decoder->height(), 48);
    EXPECT_DOUBLE_EQ(decoder->frameRate(), 12);
    EXPECT_NEAR(decoder->duration(), 1.0, 0.1);

    std::vector<MovieFrame> frames;
    MovieFrame frame;
    Status status;
    while ((status = decoder->readVideoFrame(frame, error)) == Status::Ok) {
        ASSERT_EQ(frame.rgba.size(), std::size_t(64 * 48 * 4));
        frames.push_back(frame);
    }
    EXPECT_EQ(status, Status::End) << error;
    EXPECT_EQ(decoder->readVideoFrame(frame, error), Status::End) << "the end stays the end";
    ASSERT_EQ(frames.size(), 12u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].time, double(i) / 12, 1e-6) << "picture " << i;
    }
    expectColour(pixel(frames.front(), 0, 0), {220, 30, 30});
    expectColour(pixel(frames.front(), 63, 47), {220, 30, 30});
    expectColour(pixel(frames[5], 32, 24), {30, 200, 30});
    expectColour(pixel(frames.back(), 63, 47), {30, 30, 220});
}

// Files that declare their pictures' size and rate in the index (H.264) are opened without reading
// packets first, others (MPEG-4) after reading some: pictures are timed the same either way.
TEST_F(MovieDecoderTest, PictureTimesCountFromTheFilesFirstTimestamp) {
    for (const bool h264 : {false, true}) {
        test_movie::ClipSpec spec;
        spec.frames = 4;
        spec.fps = 12;
        spec.sound = false;
        spec.firstPicture = 3;
        spec.h264 = h264;
        std::string error;
        const std::string name = h264 ? "late-h264.m4v" : "late.m4v";
        auto decoder = MovieDecoder::open(resources.clip(name, spec), MovieDecoder::Media::Video, error);
        ASSERT_TRUE(decoder) << name << ": " << error;
        EXPECT_EQ(decoder->width(), 64) << name;
        EXPECT_DOUBLE_EQ(decoder->frameRate(), 12) << name;
        for (int i = 0; i < spec.frames; ++i) {
            double time = -1;
            ASSERT_EQ(decoder->decodeVideoFrame(time, error), Status::Ok) << name << ": " << error;
            EXPECT_NEAR(time, double(i) / 12, 1e-6) << name << ", picture " << i;
        }
    }
}

// The scaler writes whole vector registers; narrow and odd pictures once made it write past the end of
// a picture sized exactly width x height x 4 (caught by AddressSanitizer).
TEST_F(MovieDecoderTest, SmallAndOddSizedPicturesDecodeWithinTheirBuffer) {
    const std::pair<int, int> sizes[] = {{2, 2}, {4, 4}, {8, 6}, {3, 5}, {17, 9}, {30, 2}, {478, 10}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        test_movie::ClipSpec spec;
        spec.width = w;
        spec.height = h;
        spec.frames = 3;
        spec.sound = false;
        std::string error;
        auto decoder = MovieDecoder::open(resources.clip("small.m4v", spec), MovieDecoder::Media::Video, error);
        ASSERT_TRUE(decoder) << error;
        MovieFrame frame;
        int pictures = 0;
        while (decoder->readVideoFrame(frame, error) == Status::Ok) {
            ASSERT_EQ(frame.width, w);
            ASSERT_EQ(frame.height, h);
            ASSERT_EQ(frame.rgba.size(), std::size_t(w) * std::size_t(h) * 4);
            ++pictures;
        }
        EXPECT_EQ(pictures, 3) << error;
        if (w >= 8 && h >= 6) {
            expectColour(pixel(frame, w / 2, h / 2), {30, 30, 220}); // the clip's last picture
        }
    }
}

// A picture written for a window takes the window's byte order and nothing else: the same picture as
// for a texture with red and blue swapped, opaque, at its own size and scaled, in place or copied.
TEST_F(MovieDecoderTest, APictureInTheWindowsByteOrderIsTheSamePictureWithRedAndBlueSwapped) {
    test_movie::ClipSpec spec;
    spec.frames = 1;
    spec.sound = false;
    spec.luma = [](int x, int y) { return 40 + (x * 7 + y * 3) % 180; };
    std::string error;
    auto decoder = MovieDecoder::open(resources.clip("order.m4v", spec), MovieDecoder::Media::Video, error);
    ASSERT_TRUE(decoder) << error;
    double time = 0;
    ASSERT_EQ(decoder->decodeVideoFrame(time, error), Status::Ok) << error;
    const std::pair<int, int> sizes[] = {{64, 48}, {128, 96}, {130, 97}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        decoder->setPictureSize(w, h);
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        std::vector<std::uint8_t> rgba(bytes + MovieDecoder::kPicturePadding, 7);
        std::vector<std::uint8_t> bgra(bytes + MovieDecoder::kPicturePadding, 7);
        ASSERT_EQ(decoder->convertPicture(rgba.data(), rgba.size(), error), Status::Ok) << error;
        ASSERT_EQ(decoder->convertPicture(bgra.data(), bgra.size(), error, MovieDecoder::PixelOrder::BGRA), Status::Ok)
            << error;
        int most = 0, opaque = 0;
        for (std::size_t i = 0; i < bytes; i += 4) {
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(bgra[i + std::size_t(c)]) - int(rgba[i + 2 - std::size_t(c)])));
            opaque += bgra[i + 3] == 255;
        }
        EXPECT_LE(most, 1) << "rounding only";
        EXPECT_EQ(opaque, w * h);
        EXPECT_NE(rgba[0], rgba[2]) << "red and blue differ, so a swap shows";
    }
}

// A picture scaled up is scaled in planes kept in the end of the very buffer it is converted into:
// every row, down to the last, must come out as the picture has it, whether written in place (a
// window's buffer with room to spare) or copied out of a padded one, at sizes even and odd.
TEST_F(MovieDecoderTest, APictureScaledUpKeepsEveryRowDownToTheLast) {
    test_movie::ClipSpec spec;
    spec.frames = 1;
    spec.sound = false;
    spec.luma = [](int, int y) { return 30 + 4 * y; }; // brighter row by row, 48 rows
    std::string error;
    auto decoder = MovieDecoder::open(resources.clip("rows.m4v", spec), MovieDecoder::Media::Video, error);
    ASSERT_TRUE(decoder) << error;
    double time = 0;
    ASSERT_EQ(decoder->decodeVideoFrame(time, error), Status::Ok) << error;
    // Each row's mean against the picture at its own size (converted without scaling).
    MovieFrame own;
    own.width = 64;
    own.height = 48;
    own.rgba.resize(64 * 48 * 4 + MovieDecoder::kPicturePadding);
    ASSERT_EQ(decoder->convertPicture(own.rgba.data(), own.rgba.size(), error), Status::Ok) << error;
    auto rowMean = [](const std::vector<std::uint8_t>& rgba, int w, int y, int c) {
        double sum = 0;
        for (int x = 0; x < w; ++x)
            sum += rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)];
        return sum / w;
    };
    const std::pair<int, int> sizes[] = {{128, 96}, {192, 144}, {130, 97}, {256, 192}};
    for (auto [w, h] : sizes) {
        for (std::size_t padding : {MovieDecoder::kPicturePadding, std::size_t(0)}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " padding " + std::to_string(padding));
            decoder->setPictureSize(w, h);
            std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4 + padding, 7);
            ASSERT_EQ(decoder->convertPicture(rgba.data(), rgba.size(), error), Status::Ok) << error;
            for (int y = 0; y < h; ++y) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(rowMean(rgba, w, y, c), rowMean(own.rgba, 64, y * 48 / h, c), 12)
                        << "row " << y << " channel " << c;
            }
        }
    }
}

TEST_F(MovieDecoderTest, ReadsTheSoundAsStereoAtTheMixRate) {
    // Stereo keeps its sides apart; one channel goes to both 3 dB down, as FFmpeg mixes it; another
    // rate is converted to the mix rate.
    struct Case {
        const char* name;
        int channels;
        int rate;
        double leftHz, rightHz;
        double level; ///< of a sine at half amplitude, on each side
    } cases[] = {
        {"stereo", 2, 44100, 441, 882, 1.0},
        {"mono", 1, 44100, 441, 441, M_SQRT1_2},
        {"stereo at 22050 Hz", 2, 22050, 441, 882, 1.0},
        {"mono at 22050 Hz", 1, 22050, 441, 441, M_SQRT1_2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_movie::ClipSpec spec;
        spec.frames = 10;
        spec.fps = 10;
        spec.toneHz = c.leftHz;
        spec.rightToneHz = c.rightHz;
        spec.channels = c.channels;
        spec.soundRate = c.rate;
        std::string path = resources.clip(std::string("tone") + std::to_string(&c - cases) + ".m4v", spec);
        std::string error;
        auto decoder = MovieDecoder::open(path, MovieDecoder::Media::Audio, error);
        ASSERT_TRUE(decoder) << error;
        std::vector<float> sound;
        Status status;
        int chunks = 0;
        while ((status = decoder->readAudio(sound, error)) == Status::Ok) {
            ++chunks;
        }
        EXPECT_EQ(status, Status::End) << error;
        EXPECT_GT(chunks, 5);
        double seconds = double(sound.size() / 2) / MovieDecoder::kAudioRate;
        EXPECT_NEAR(seconds, 1.0, 0.1);
        // Away from the encoder's start-up and tail: a clean sine on each side.
        std::vector<float> middle(sound.begin() + 2 * 4410, sound.begin() + 2 * 39690);
        for (int side = 0; side < 2; ++side) {
            auto [rms, hz] = measureTone(middle, MovieDecoder::kAudioRate, side);
            EXPECT_NEAR(rms, c.level * 0.5 / std::sqrt(2.0), 0.03) << "side " << side;
            EXPECT_NEAR(hz, side == 0 ? c.leftHz : c.rightHz, 5) << "side " << side;
        }
    }
}

// Pictures and sound read from one opening of the file, in whatever order they are pulled, are what
// each gives read on its own: the packets one passes over wait for the other.
TEST_F(MovieDecoderTest, PicturesAndSoundReadAlongsideAreWhatEachGivesAlone) {
    test_movie::ClipSpec spec;
    spec.frames = 12;
    spec.fps = 12;
    spec.colour = [](int i) { return std::array<int, 3>{20 * i, 100, 240 - 20 * i}; };
    const std::string path = resources.clip("both.m4v", spec);
    std::string error;
    struct Read {
        std::vector<double> times;
        std::vector<std::vector<std::uint8_t>> pictures;
        std::vector<float> sound;
    };
    // `order`: per step, 'v' reads a picture, 'a' a chunk of sound, until both have ended.
    auto read = [&](MovieDecoder& video, MovieDecoder& audio, const std::string& order) {
        Read r;
        bool videoDone = false, audioDone = false;
        for (std::size_t step = 0; !videoDone || !audioDone; ++step) {
            const bool wantVideo = (order[step % order.size()] == 'v' && !videoDone) || audioDone;
            if (wantVideo) {
                MovieFrame frame;
                const Status status = video.readVideoFrame(frame, error);
                videoDone = status != Status::Ok;
                EXPECT_NE(status, Status::Error) << error;
                if (!videoDone) {
                    r.times.push_back(frame.time);
                    r.pictures.push_back(frame.rgba);
                }
            } else {
                const Status status = audio.readAudio(r.sound, error);
                audioDone = status != Status::Ok;
                EXPECT_NE(status, Status::Error) << error;
            }
        }
        return r;
    };
    auto video = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
    auto audio = MovieDecoder::open(path, MovieDecoder::Media::Audio, error);
    ASSERT_TRUE(video && audio) << error;
    const Read alone = read(*video, *audio, "v");
    ASSERT_EQ(alone.times.size(), 12u);
    ASSERT_GT(alone.sound.size(), 40000u);

    for (const std::string order : {"v", "a", "va", "aaaav"}) {
        SCOPED_TRACE("order " + order);
        auto pictures = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
        ASSERT_TRUE(pictures) << error;
        auto sound = MovieDecoder::openAlongside(*pictures, MovieDecoder::Media::Audio, error);
        ASSERT_TRUE(sound) << error;
        const Read together = read(*pictures, *sound, order);
        EXPECT_EQ(together.times, alone.times);
        EXPECT_TRUE(together.pictures == alone.pictures);
        EXPECT_TRUE(together.sound == alone.sound);
    }

    // Only before anything was read, and only the other kind of media.
    auto pictures = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
    ASSERT_TRUE(pictures) << error;
    EXPECT_FALSE(MovieDecoder::openAlongside(*pictures, MovieDecoder::Media::Video, error));
    MovieFrame frame;
    ASSERT_EQ(pictures->readVideoFrame(frame, error), Status::Ok) << error;
    error.clear();
    EXPECT_FALSE(MovieDecoder::openAlongside(*pictures, MovieDecoder::Media::Audio, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(MovieDecoderTest, ASilentMovieHasNoSoundStream) {
    test_movie::ClipSpec spec;
    spec.sound = false;
    std::string path = resources.clip("silent.m4v", spec);
    std::string error;
    EXPECT_FALSE(MovieDecoder::open(path, MovieDecoder::Media::Audio, error));
    EXPECT_EQ(error, "no sound stream");
    EXPECT_TRUE(MovieDecoder::open(path, MovieDecoder::Media::Video, error)) << error;
}

TEST_F(MovieDecoderTest, FilesThatAreNoMovieAreRefusedWithAReason) {
    std::string good = resources.clip("good.m4v");
    std::size_t size = test_movie::ResourceFolder::sizeOf(good);
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"missing", resources.dir().file("missing.m4v")},
        {"folder", resources.dir().mkdir("folder.m4v")},
        {"empty", resources.dir().write("empty.m4v", "")},
        {"text", resources.dir().write("text.m4v", std::string(4000, 'x'))},
        {"png", resources.dir().write("picture.m4v", "\x89PNG\r\n\x1a\n" + std::string(200, '\0'))},
        // The index is written at the end: a file cut well before it cannot be opened.
        {"first half", resources.truncated(good, "half.m4v", size / 2)},
        {"header only", resources.truncated(good, "header.m4v", 40)},
    };
    for (const Case& c : cases) {
        for (auto media : {MovieDecoder::Media::Video, MovieDecoder::Media::Audio}) {
            std::string error;
            EXPECT_FALSE(MovieDecoder::open(c.path, media, error)) << c.what;
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
    EXPECT_EQ(platform::FfmpegLibrary::loaded(), nullptr) << "a refused file keeps nothing of FFmpeg's loaded";
}

// FFmpeg's libraries stay loaded while any decoder is open, shared by all, and are let go with the
// last one; a movie opened after that loads them again and decodes as the first did.
TEST_F(MovieDecoderTest, FfmpegIsLoadedWhileAnyDecoderIsOpenAndAgainForTheNextMovie) {
    const std::string path = resources.clip("twice.m4v");
    EXPECT_EQ(platform::FfmpegLibrary::loaded(), nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string error;
        auto video = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
        ASSERT_TRUE(video) << error;
        const platform::FfmpegLibrary* functions = platform::FfmpegLibrary::loaded();
        ASSERT_NE(functions, nullptr);
        auto audio = MovieDecoder::open(path, MovieDecoder::Media::Audio, error);
        ASSERT_TRUE(audio) << error;
        EXPECT_EQ(platform::FfmpegLibrary::loaded(), functions) << "one loading for both";
        video.reset();
        std::vector<float> sound;
        EXPECT_EQ(audio->readAudio(sound, error), Status::Ok) << "still loaded for the sound: " << error;
        audio.reset();
        EXPECT_EQ(platform::FfmpegLibrary::loaded(), nullptr) << "let go with the last decoder";

        video = MovieDecoder::open(path, MovieDecoder::Media::Video, error);
        ASSERT_TRUE(video) << error;
        MovieFrame frame;
        ASSERT_EQ(video->readVideoFrame(frame, error), Status::Ok) << error;
        expectColour(pixel(frame, 0, 0), {220, 30, 30});
    }
}

TEST_F(MovieDecoderTest, ACutFileWithItsIndexFirstEndsEarlyWithoutCrashing) {
    test_movie::ClipSpec spec;
    spec.frames = 20;
    spec.faststart = true;
    std::string good = resources.clip("front.m4v", spec);
    std::size_t size = test_movie::ResourceFolder::sizeOf(good);
    std::string cut = resources.truncated(good, "cut.m4v", size * 6 / 10);
    std::string error;
    auto video = MovieDecoder::open(cut, MovieDecoder::Media::Video, error);
    ASSERT_TRUE(video) << error;
    MovieFrame frame;
    int pictures = 0;
    Status status;
    while ((status = video->readVideoFrame(frame, error)) == Status::Ok) {
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    EXPECT_LT(pictures, 20);
    EXPECT_EQ(status, Status::Error) << "a cut file is damaged, not finished";
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    auto audio = MovieDecoder::open(cut, MovieDecoder::Media::Audio, error);
    ASSERT_TRUE(audio) << error;
    std::vector<float> sound;
    while (audio->readAudio(sound, error) == Status::Ok) {
    }
    EXPECT_LT(sound.size() / 2, std::size_t(2 * 44100));
}

TEST_F(MovieDecoderTest, AFileCutAnywhereIsRefusedOrReadsItsGoodPartThenReportsTheCut) {
    for (bool faststart : {false, true}) {
        test_movie::ClipSpec spec;
        spec.frames = 8;
        spec.faststart = faststart;
        std::string good = resources.clip("whole.m4v", spec);
        std::size_t size = test_movie::ResourceFolder::sizeOf(good);
        for (int tenth = 1; tenth < 20; ++tenth) {
            std::size_t bytes = size * tenth / 20;
            std::string cut = resources.truncated(good, "cut-" + std::to_string(tenth) + ".m4v", bytes);
            SCOPED_TRACE(std::to_string(bytes) + " of " + std::to_string(size) + " bytes" +
                         (faststart ? ", index first" : ", index last"));
            std::string error;
            auto video = MovieDecoder::open(cut, MovieDecoder::Media::Video, error);
            if (!video) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            MovieFrame frame;
            int pictures = 0;
            Status status;
            while ((status = video->readVideoFrame(frame, error)) == Status::Ok) {
                ++pictures;
            }
            // Either the cut lost pictures and says so, or it lost only sound and the pictures are whole.
            if (status == Status::End) {
                EXPECT_EQ(pictures, 8);
            } else {
                EXPECT_EQ(status, Status::Error);
                EXPECT_LT(pictures, 8);
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

} // namespace
