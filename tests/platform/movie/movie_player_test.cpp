/*
 * Plays small generated clips on a clock the tests set by hand, and checks the pictures in the
 * view, the samples in the mixer and the notices posted. The fixture listens for the preload and
 * finish notices and appends what it hears to `seen`, stamped with that clock. A test acts on the
 * player, runs the loop with step, runUntil or runPass, then reads `seen` through count and last.
 * The mixer's output is manual, so the tests fetch sound themselves with render.
 */
#include "movie_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "platform/log.h"
#include "platform/ui/movie_player.h"
#include "platform/ui/movie_view.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/window.h"
#include "support/ui_fixture.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using platform::AudioMixer;
using platform::ui::MovieFinishReason;
using platform::ui::MoviePlayer;
using platform::ui::Notification;
using platform::ui::NotificationCenter;

/// One notice as the test saw it.
struct Seen {
    std::string name;
    double time = 0; ///< run-loop clock
    std::string error;
    // Kept apart from `error`, so a notice whose error text is empty still counts as one with an
    // error.
    bool hasError = false;
    // Stays at this default when the notice carries no reason key, so PlaybackEnded can also mean
    // that no reason was given.
    MovieFinishReason reason = MovieFinishReason::PlaybackEnded;
};

class MoviePlayerTest : public ui_test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        window = std::make_shared<platform::ui::Window>();
        window->makeKeyAndVisible();
        for (const char* name :
             {MoviePlayer::kContentPreloadDidFinishNotification, MoviePlayer::kPlaybackDidFinishNotification}) {
            // Both observers are registered under `this`, so the single removeObserver call in
            // TearDown drops the pair. The callback writes into the fixture and must be gone
            // before the fixture is.
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
                Seen s;
                s.name = n.name;
                s.time = clock.now();
                if (auto it = n.userInfo.find(MoviePlayer::kErrorKey); it != n.userInfo.end()) {
                    s.hasError = true;
                    // any_cast throws if the stored value is not exactly a std::string, so a
                    // changed type fails the test.
                    s.error = std::any_cast<std::string>(it->second);
                }
                if (auto it = n.userInfo.find(MoviePlayer::kFinishReasonKey); it != n.userInfo.end()) {
                    s.reason = std::any_cast<MovieFinishReason>(it->second);
                }
                seen.push_back(s);
            });
        }
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        window.reset();
        UiFixture::TearDown();
    }

    std::shared_ptr<MoviePlayer> make(const std::string& path) { return MoviePlayer::create(path, mixer); }
    int count(const char* name) const {
        return int(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.name == name; }));
    }
    // Searches from the newest notice back and gives null when there is none, so tests assert the
    // count before using the result. The pointer goes into `seen`: a further notice or a clear()
    // can leave it dangling.
    const Seen* last(const char* name) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->name == name) {
                return &*it;
            }
        }
        return nullptr;
    }
    // Four bytes a pixel, rows from the top without gaps: (63, 47) in a picture 64 wide starts at
    // byte (47 * 64 + 63) * 4 = 12284. Nothing checks the range, so the view must already hold a
    // picture that contains the point.
    std::array<int, 3> shownPixel(const MoviePlayer& player, int x, int y) const {
        const auto& p = player.view()->picture();
        const std::uint8_t* px = &p[(std::size_t(y) * player.view()->pictureWidth() + x) * 4];
        return {px[0], px[1], px[2]};
    }

    test_movie::ResourceFolder resources;
    AudioMixer mixer{AudioMixer::Output::Manual};
    std::shared_ptr<platform::ui::Window> window;
    std::vector<Seen> seen;
};

// Colours come back from an encoded clip close but not equal, hence the margin: an expected 220
// accepts 208 to 232.
void expectColour(const std::array<int, 3>& actual, const std::array<int, 3>& expected) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], expected[c], 12) << "channel " << c;
    }
}

TEST_F(MoviePlayerTest, PreloadIsReportedOnTheNextPass) {
    auto player = make(resources.clip("clip.m4v"));
    EXPECT_TRUE(player->isLoaded()) << player->error();
    EXPECT_TRUE(player->hasAudio());
    EXPECT_EQ(player->naturalWidth(), 64);
    EXPECT_EQ(player->naturalHeight(), 48);
    EXPECT_DOUBLE_EQ(player->frameRate(), 10);
    EXPECT_TRUE(seen.empty()) << "never from inside create";
    // The notice waits for this pass, so whoever calls create already holds the player when it
    // arrives.
    step();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, MoviePlayer::kContentPreloadDidFinishNotification);
    EXPECT_FALSE(seen[0].hasError);
    step(1);
    EXPECT_EQ(seen.size(), 1u) << "nothing plays until play()";
    EXPECT_FALSE(player->view()->superview());
}

TEST_F(MoviePlayerTest, PicturesFollowTheRunLoopClockAtTheMovieFrameRate) {
    test_movie::ClipSpec spec;
    spec.frames = 10;
    spec.fps = 10;
    auto player = make(resources.clip("clip.m4v", spec));
    step();
    // Starting away from zero shows that playback time counts from play() and not from the clock's
    // own origin.
    clock.set(5);
    player->play();
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(player->view()->superview(), window.get()) << "full screen on the key window";
    EXPECT_EQ(player->view()->frame().size.width, 480);
    EXPECT_EQ(player->currentFrameIndex(), 0) << "the first picture shows at once";
    expectColour(shownPixel(*player, 0, 0), {220, 30, 30});

    // Each picture at exactly its time, not a pass earlier.
    for (int i = 1; i < 10; ++i) {
        // Two milliseconds early must still show the previous picture. For i = 3 the clock reads
        // 5.298 with picture 2 on screen, then 5.3 brings picture 3.
        clock.set(5 + i * 0.1 - 0.002);
        platform::ui::RunLoop::main().runPass();
        EXPECT_EQ(player->currentFrameIndex(), i - 1) << "just before " << i;
        clock.set(5 + i * 0.1);
        platform::ui::RunLoop::main().runPass();
        EXPECT_EQ(player->currentFrameIndex(), i) << "at " << i;
        EXPECT_NEAR(player->currentPlaybackTime(), i * 0.1, 1e-9);
    }
    EXPECT_EQ(player->framesShown(), 10);
    expectColour(shownPixel(*player, 63, 47), {30, 30, 220});
    EXPECT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 0) << "the last picture has its full time";

    // Ten pictures at 10 a second last one second from play() at 5, so the end is due at 6.0. The
    // last picture came at 5.9 and keeps its tenth of a second.
    clock.set(5.999);
    platform::ui::RunLoop::main().runPass();
    EXPECT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 0);
    clock.set(6.0);
    platform::ui::RunLoop::main().runPass();
    ASSERT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1);
    const Seen* done = last(MoviePlayer::kPlaybackDidFinishNotification);
    EXPECT_EQ(done->reason, MovieFinishReason::PlaybackEnded);
    EXPECT_FALSE(done->hasError);
    EXPECT_DOUBLE_EQ(done->time, 6.0);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->view()->superview()) << "off the screen when it ends";
    EXPECT_EQ(player->framesShown(), 10);

    runUntil(8);
    EXPECT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1) << "once";
    player->play();
    step();
    EXPECT_FALSE(player->isPlaying()) << "a movie plays once";
}

// At 0.95 s and 10 pictures a second, picture 9 is due; 1 to 8 are passed over, so only 0 and 9
// count as shown. The second step reaches 2.0 s, the end of 20 pictures, and the index still moves
// on to 19.
TEST_F(MoviePlayerTest, AClockThatJumpsSkipsPicturesItOvertook) {
    test_movie::ClipSpec spec;
    spec.frames = 20;
    auto player = make(resources.clip("clip.m4v", spec));
    player->play();
    step(0.95);
    EXPECT_EQ(player->currentFrameIndex(), 9);
    EXPECT_EQ(player->framesShown(), 2);
    step(1.05);
    EXPECT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1);
    EXPECT_EQ(player->currentFrameIndex(), 19);
}

TEST_F(MoviePlayerTest, TheSoundIsHeardOnTheMixerOnlyWhilePlaying) {
    test_movie::ClipSpec spec;
    spec.frames = 20;
    spec.fps = 10;
    spec.toneHz = 441;
    auto player = make(resources.clip("tone.m4v", spec));
    step();
    // Room for 4410 stereo frames, left and right interleaved: 0.1 s at 44100 Hz, as long as one
    // picture at 10 a second.
    std::vector<float> before(2 * 4410);
    mixer.render(before.data(), 4410);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](float v) { return v == 0.0f; }))
        << "silent before play";

    player->play();
    // The capture: what the output heard, one picture's worth after each pass.
    std::vector<float> heard;
    // Rendering comes before the step, so the first block is taken right after play() and the
    // twentieth before the step that ends the movie. The other way round, the last block would
    // fall after the end and be silent.
    for (int i = 0; i < 20; ++i) {
        std::vector<float> out(2 * 4410);
        mixer.render(out.data(), 4410);
        heard.insert(heard.end(), out.begin(), out.end());
        step(0.1);
    }
    ASSERT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1);

    // Away from the encoder's start-up and the end: the tone at half amplitude, without gaps.
    double sum = 0;
    int crossings = 0;
    // Drops the first and last 0.1 s and leaves 79380 frames, or 1.8 s. Starting above zero also
    // matters because the loop reads frame i - 1.
    std::size_t from = 4410, to = 19 * 4410;
    for (std::size_t i = from; i < to; ++i) {
        float v = heard[2 * i];
        sum += double(v) * v;
        // Counts upward crossings on the left channel, one for each period: 441 Hz over 1.8 s
        // gives about 794.
        if (heard[2 * (i - 1)] < 0 && v >= 0) {
            ++crossings;
        }
    }
    double seconds = double(to - from) / 44100;
    // A sine of amplitude 0.5 has a root mean square of about 0.354. Gaps in the sound would pull
    // the figure down, and lost periods would lower the crossing rate below.
    EXPECT_NEAR(std::sqrt(sum / double(to - from)), 0.5 / std::sqrt(2.0), 0.04);
    EXPECT_NEAR(crossings / seconds, 441, 5);

    std::vector<float> after(2 * 4410);
    mixer.render(after.data(), 4410);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0f; }))
        << "silent once finished";
}

TEST_F(MoviePlayerTest, AMovieWithoutSoundPlaysItsPictures) {
    test_movie::ClipSpec spec;
    spec.sound = false;
    auto player = make(resources.clip("silent.m4v", spec));
    EXPECT_TRUE(player->isLoaded());
    EXPECT_FALSE(player->hasAudio());
    player->play();
    runUntil(1.0, 0.1);
    EXPECT_EQ(player->framesShown(), 10);
    ASSERT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1);
    EXPECT_EQ(last(MoviePlayer::kPlaybackDidFinishNotification)->reason, MovieFinishReason::PlaybackEnded);
}

TEST_F(MoviePlayerTest, MoviesThatCannotBeOpenedReportPreloadAndFinishWithTheError) {
    std::string good = resources.clip("good.m4v");
    test::TempDir elsewhere;
    std::string outside = elsewhere.file("outside.m4v");
    // A whole, valid clip, so its place is the only ground for refusing it.
    test_movie::writeClip(outside, {});
    struct Case {
        const char* what;
        std::string address;
        const char* error; ///< part of the reported error
    };
    // The climbing address begins with the resource folder's own path, so comparing the start of
    // the text is not enough to refuse it. It relies on both temporary folders having the same
    // parent.
    const Case cases[] = {
        {"missing", resources.dir().file("GameOver.m4v"), "no such file"},
        {"truncated", resources.truncated(good, "cut.m4v", test_movie::ResourceFolder::sizeOf(good) / 2),
         "not a movie"},
        {"not a movie", resources.dir().write("notes.m4v", "just some text, not a movie at all"), "not a movie"},
        {"outside the resource folder", outside, "not in the resource folder"},
        {"climbing out of it",
         resources.dir().path() + "/../" + std::filesystem::path(elsewhere.path()).filename().string() +
             "/outside.m4v",
         "not in the resource folder"},
        {"a web address", "http://127.0.0.1:1/GameOver.m4v", "only local files"},
        {"relative", "GameOver.m4v", "not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks below use positions 0 and 1, so each case must start with an empty list.
        seen.clear();
        platform::LogCapture log;
        auto player = make(c.address);
        EXPECT_FALSE(player->isLoaded());
        EXPECT_NE(player->error().find(c.error), std::string::npos) << player->error();
        EXPECT_TRUE(log.contains(c.error)) << "reported in the log";
        step();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].hasError);
        EXPECT_EQ(seen[0].error, player->error());

        // Whoever starts it anyway hears that it finished, on the next pass, and nothing shows.
        player->play();
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->view()->superview());
        // Still one: play() on a movie that failed to load does not post from inside the call.
        EXPECT_EQ(seen.size(), 1u);
        step();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].name, MoviePlayer::kPlaybackDidFinishNotification);
        EXPECT_EQ(seen[1].reason, MovieFinishReason::PlaybackError);
        EXPECT_EQ(seen[1].error, player->error());
        step(1);
        EXPECT_EQ(seen.size(), 2u);
    }
}

TEST_F(MoviePlayerTest, AMovieCutShortPlaysWhatItHasThenFinishesWithAnError) {
    test_movie::ClipSpec spec;
    spec.frames = 20;
    // Puts the index at the front of the file, so a copy cut at 60% still opens and runs out of
    // pictures later. With the index at the end, the cut would remove it and the movie would not
    // load.
    spec.faststart = true;
    std::string good = resources.clip("front.m4v", spec);
    auto player = make(resources.truncated(good, "cut.m4v", test_movie::ResourceFolder::sizeOf(good) * 6 / 10));
    ASSERT_TRUE(player->isLoaded()) << player->error();
    player->play();
    runUntil(2.5, 0.1);
    ASSERT_EQ(count(MoviePlayer::kPlaybackDidFinishNotification), 1);
    const Seen* done = last(MoviePlayer::kPlaybackDidFinishNotification);
    EXPECT_EQ(done->reason, MovieFinishReason::PlaybackError);
    EXPECT_NE(done->error.find("ends early"), std::string::npos) << done->error;
    EXPECT_GT(player->framesShown(), 1);
    EXPECT_LT(player->framesShown(), 20);
    EXPECT_LT(done->time, 2.0) << "it does not wait for pictures that never come";
    EXPECT_FALSE(player->view()->superview());
}

TEST_F(MoviePlayerTest, StopLeavesTheScreenAndReportsAtOnceEvenToAnObserverThatLetsGo) {
    auto player = make(resources.clip("clip.m4v"));
    step();
    player->play();
    step(0.3);
    std::weak_ptr<MoviePlayer> weak = player;
    int finished = 0;
    // Registered under the address of `finished`, apart from the fixture's own observers, which
    // hear the notice too. The callback refers to locals, so it is removed before the test
    // returns.
    NotificationCenter::defaultCenter().addObserver(&finished, MoviePlayer::kPlaybackDidFinishNotification,
                                                    [&](const Notification&) {
                                                        ++finished;
                                                        player.reset();
                                                    });
    // The temporary from lock() becomes the last owner once the observer resets `player`, and it
    // keeps the object alive until stop() has returned. It goes at the end of this statement,
    // which is why `weak` has expired on the checks below.
    weak.lock()->stop();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->subviews().empty());
    EXPECT_EQ(last(MoviePlayer::kPlaybackDidFinishNotification)->reason, MovieFinishReason::UserExited);
    // Runs well past the clip's natural end at one second, to show that a stopped movie does not
    // report a second finish.
    runUntil(3);
    EXPECT_EQ(finished, 1);
    NotificationCenter::defaultCenter().removeObserver(&finished);
}

// Notices waiting for the next pass must go with their player. The missing movie has two of them
// pending, the failed preload and the failed play, and neither may arrive.
TEST_F(MoviePlayerTest, APlayerLetGoBeforeItsPreloadNoticePostsNothing) {
    auto player = make(resources.clip("clip.m4v"));
    player.reset();
    auto missing = make(resources.dir().file("missing.m4v"));
    missing->play();
    missing.reset();
    runUntil(2);
    EXPECT_TRUE(seen.empty());
}

} // namespace
