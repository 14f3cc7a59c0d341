// The end movie's screen on a hand-stepped clock: the finished level's picture fades out over one
// second, the movie is made only then, the sound is taken away just before it plays and given back by
// its finished notice, and the screen hands over to its own credits. A movie that cannot play goes
// straight on to the credits; a screen that goes while its movie plays stops it.

#include "ending_fixture.h"

#include "core/timer.h"
#include "platform/paths.h"
#include "platform/ui/movie_view.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace ending_test {
namespace {

TEST_F(EndingTest, ThePictureFadesForOneSecondThenTheMoviePlaysWithTheSoundTakenAway) {
    // A track is set before the push so that the music check below sees a change made by the
    // screen, not a state that was there already.
    zd2::GameOptions().setCurrentMusicTrack("music/zd2_level_1_loop.mp3");
    const double start = now();
    auto screen = pushGameOver();

    // A black screen with the finished level's picture on it, fading; the music stops at once.
    auto root = screen->view();
    EXPECT_EQ(root->backgroundColor(), ui::Color::black());
    ASSERT_EQ(root->subviews().size(), 1u);
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(root->viewWithTag(GameOverViewController::kBackgroundTag));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image(), screen->backgroundImage());
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), "");

    // The clock is put at an exact moment and the pass adds no time, so the fade is read at
    // precisely half its second: 1 - 0.5 leaves an alpha of 0.5.
    setNow(start + 0.5);
    pass(0);
    EXPECT_NEAR(picture->presentation().alpha, 0.5f, 0.05f) << "a linear fade over 1 s";
    // The reads at 0.98 s and 1.0 s bracket the end of the fade, so a movie made too early fails
    // as surely as one made too late.
    setNow(start + 0.98);
    pass(0);
    EXPECT_EQ(screen->moviePlayer(), nullptr) << "no movie before the fade is over";
    setNow(start + 1.0);
    pass(0);
    ASSERT_NE(screen->moviePlayer(), nullptr) << "the movie follows the fade";
    EXPECT_EQ(picture->alpha(), 0.0f);
    auto player = screen->moviePlayer();
    EXPECT_EQ(player->scalingMode(), ui::MovieScalingMode::AspectFill);
    EXPECT_EQ(player->controlStyle(), ui::MovieControlStyle::None);
    // Making the player and taking the sound away are two steps. The player exists here, but the
    // sound goes only on the next pass, when the movie is ready to play.
    EXPECT_EQ(movieBegins, 0) << "the sound stays until the movie is ready";
    EXPECT_TRUE(soundOn());

    pass(); // the preload notice
    EXPECT_EQ(movieBegins, 1);
    EXPECT_TRUE(soundAwayForMovie());
    EXPECT_TRUE(player->isPlaying());
    // The movie's view hangs on the window and not on the screen's own view, so popping the screen
    // does not by itself take it away.
    EXPECT_EQ(player->view()->superview(), window.get()) << "full screen on the key window";
    EXPECT_TRUE(presenter->calls.empty());
    // The outer credits() is the credits screen, there from the start; the inner one is what that
    // screen loads, still null while the movie plays.
    EXPECT_EQ(screen->credits()->credits(), nullptr) << "the credits load when the movie is over";
}

TEST_F(EndingTest, TheMovieEndsTheSoundComesBackAndTheScreenHandsOverToItsCredits) {
    // A score other than zero is planted so that the zero read after the movie proves the reset.
    zd2::g_game.m_best_score = 7;
    auto screen = pushGameOver();
    // The player is null until the fade is over, so the condition tests the pointer before it asks
    // whether the movie plays.
    ASSERT_TRUE(passUntil([&] { return screen->moviePlayer() && screen->moviePlayer()->isPlaying(); }));
    // Only a weak pointer is kept: a shared one would hold the player alive and the expiry check
    // below could not succeed.
    std::weak_ptr<ui::MoviePlayer> player = screen->moviePlayer();
    const double playing = now();

    // The movie lasts its 20 s; pictures a jumping clock overtakes are skipped.
    for (int i = 0; i < 200 && finishedNotices.empty(); ++i)
        pass(0.25);
    // The loop gives up after 200 passes of 0.25 s, 50 s on the clock, so a 20 s movie that sends
    // no notice fails here and does not hang the test.
    ASSERT_FALSE(finishedNotices.empty()) << "the movie ends";
    EXPECT_GE(now() - playing, 19.0);
    EXPECT_EQ(finishedNotices, std::vector<ui::MovieFinishReason>{ui::MovieFinishReason::PlaybackEnded});
    EXPECT_EQ(movieBegins, 1) << "one sound taken away, one given back";
    EXPECT_TRUE(soundOn());
    EXPECT_EQ(screen->moviePlayer(), nullptr);
    EXPECT_TRUE(player.expired()) << "the player is let go";

    // The credits are loaded at once: the game made plain for them.
    auto credits = screen->credits();
    ASSERT_NE(credits->credits(), nullptr);
    EXPECT_EQ(credits->credits()->levelCountForRoom(0), 4u);
    EXPECT_EQ(credits->currentLevel(), 0u);
    EXPECT_EQ(zd2::g_game.m_best_score, 0);
    EXPECT_STREQ(zd2::g_game.getBackgroundName(), "builtin.black");
    EXPECT_EQ(zd2::g_game.getBackgroundColor().r, 1.0f);

    // The hand-over follows on a pass of its own, once, with the credits as what follows.
    ASSERT_TRUE(passUntil([&] { return !presenter->calls.empty(); }, 3));
    // The extra passes give a second hand-over the time to show itself before the calls are
    // counted.
    passes(5);
    ASSERT_EQ(presenter->calls.size(), 1u);
    EXPECT_EQ(presenter->calls[0].screen, screen.get());
    EXPECT_EQ(presenter->calls[0].next.screen().get(), credits.get());
}

TEST_F(EndingTest, AMovieThatCannotPlayGoesStraightOnToTheCreditsWithTheSoundKept) {
    // Three ways to fail: no file at the path, a file that exists but holds a picture, and a path
    // that is not under the resource folder.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", platform::resourceDir() + "/NoSuchMovie.m4v"},
        {"not a movie", platform::resourceDir() + "/GameOver.bundle/Contents/Resources/logo.png"},
        {"outside the resources", "/etc/hostname"},
    };
    // The cases share one fixture, so the recorded calls and notices are cleared before each, and
    // the screen is popped after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        presenter->calls.clear();
        movieBegins = 0;
        finishedNotices.clear();
        auto screen = pushGameOver(c.path);
        const double start = now();
        ASSERT_TRUE(passUntil([&] { return !presenter->calls.empty(); }, 60)) << "nothing waits on a black screen";
        // The fade takes 1 s of this, which leaves 0.2 s for the failed movie and the hand-over.
        EXPECT_LT(now() - start, 1.2) << "the fade, then at once the credits";
        EXPECT_EQ(movieBegins, 0) << "the sound is never taken away";
        EXPECT_TRUE(soundOn());
        // No movie played, so no finished notice comes; the way to the credits cannot depend on
        // one here.
        EXPECT_TRUE(finishedNotices.empty());
        EXPECT_EQ(screen->moviePlayer(), nullptr);
        EXPECT_NE(screen->credits()->credits(), nullptr);
        EXPECT_EQ(presenter->calls[0].next.screen().get(), screen->credits().get());
        navigation->popViewController(false);
    }
}

TEST_F(EndingTest, TheCreditsComeFromTheRouteTableAndWithoutThemTheEndingLeadsStraightOn) {
    auto withCredits = GameOverViewController::create();
    ASSERT_NE(withCredits->credits(), nullptr);
    EXPECT_EQ(withCredits->next().screen().get(), withCredits->credits().get());

    // The route is cleared before the second screen is made, because a screen has its credits as
    // soon as it is created, as the first one shows.
    routes().credits = nullptr;
    auto screen = pushGameOver(platform::resourceDir() + "/NoSuchMovie.m4v");
    EXPECT_EQ(screen->credits(), nullptr);
    // With no credits screen to pass it on to, the level given here becomes the ending's own next
    // and reaches the presenter directly.
    screen->setNext(LevelIndexPath{2, 1});
    ASSERT_TRUE(passUntil([&] { return !presenter->calls.empty(); }, 60));
    EXPECT_EQ(presenter->calls[0].next.screen(), nullptr);
    ASSERT_TRUE(presenter->calls[0].next.level());
    EXPECT_EQ(*presenter->calls[0].next.level(), (LevelIndexPath{2, 1}));
}

TEST_F(EndingTest, AMovieCutShortPlaysWhatItHasThenGoesOnToTheCreditsWithTheSoundBack) {
    // The shipped movie cut at 60 %, alone in a resource folder of its own while the player opens it.
    test::TempDir folder;
    std::ifstream in(GameOverViewController::moviePath(), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as an empty string, so this stops the test before it
    // cuts a movie out of nothing.
    ASSERT_GT(whole.size(), 1000u);
    // The product comes before the division to keep whole numbers: 1001 bytes give 6006 / 10 =
    // 600, while 6 / 10 on its own would be 0.
    const std::string cut = folder.write("GameOver.m4v", whole.substr(0, whole.size() * 6 / 10));
    const char* data = std::getenv("ZD_DATA_DIR");
    // The old value is copied because setenv may invalidate the pointer getenv returned. An empty
    // optional remembers that the variable was not set, which is restored by unsetting it.
    const std::optional<std::string> previous = data ? std::optional<std::string>(data) : std::nullopt;
    ::setenv("ZD_DATA_DIR", folder.path().c_str(), 1);
    auto screen = pushGameOver(cut);
    // The answer is stored and asserted only after the environment is restored: a failing ASSERT
    // leaves the test at once and would let the temporary folder leak into later tests.
    const bool made = passUntil([&] { return screen->moviePlayer() != nullptr; });
    if (previous)
        ::setenv("ZD_DATA_DIR", previous->c_str(), 1);
    else
        ::unsetenv("ZD_DATA_DIR");
    ASSERT_TRUE(made);
    ASSERT_TRUE(passUntil([&] { return screen->moviePlayer() && screen->moviePlayer()->isPlaying(); }))
        << "what the cut movie holds plays";
    const double playing = now();
    EXPECT_EQ(movieBegins, 1);

    for (int i = 0; i < 200 && finishedNotices.empty(); ++i)
        pass(0.25);
    EXPECT_EQ(finishedNotices, std::vector<ui::MovieFinishReason>{ui::MovieFinishReason::PlaybackError});
    // If the data is spread evenly, 60 % of 20 s is about 12 s; the limit of 18 s leaves room for
    // an uneven spread and still tells a cut movie from a whole one.
    EXPECT_LT(now() - playing, 18.0) << "it ends where the file ends, not at the movie's 20 s";
    EXPECT_TRUE(soundOn()) << "the sound taken away for it comes back";
    ASSERT_TRUE(passUntil([&] { return !presenter->calls.empty(); }, 3));
    EXPECT_EQ(presenter->calls[0].next.screen().get(), screen->credits().get()) << "on to the credits";
    EXPECT_NE(screen->credits()->credits(), nullptr);
}

TEST_F(EndingTest, AScreenThatGoesWhileItsMoviePlaysStopsItAndTheSoundComesBack) {
    auto screen = pushGameOver();
    ASSERT_TRUE(passUntil([&] { return screen->moviePlayer() && screen->moviePlayer()->isPlaying(); }));
    // The view is held on its own, since the player can no longer be reached through the screen
    // once the screen is gone.
    auto movieView = screen->moviePlayer()->view();
    passes(10);
    ASSERT_EQ(movieBegins, 1);
    ASSERT_TRUE(soundAwayForMovie());

    navigation->popViewController(false);
    // The test's own pointer would keep the screen alive after the pop, so it has to be let go as
    // well before the movie can be expected to stop.
    screen.reset();
    passes(5);
    EXPECT_EQ(finishedNotices, std::vector<ui::MovieFinishReason>{ui::MovieFinishReason::UserExited});
    EXPECT_EQ(movieView->superview(), nullptr) << "the movie left the screen";
    EXPECT_TRUE(soundOn());
    EXPECT_TRUE(presenter->calls.empty()) << "a screen that went hands nothing over";
}

TEST_F(EndingTest, WhatTheChainPutsAfterTheEndFollowsTheCreditsAndBothScreensStayLandscape) {
    auto screen = GameOverViewController::create();
    auto credits = screen->credits();
    ASSERT_NE(credits, nullptr);
    // The screen is used through the chain's interface, so the checks cover what a chain sees when
    // it sets and reads what comes next.
    GameTransitionViewControllerTarget& target = *screen;
    EXPECT_EQ(target.next().screen().get(), credits.get());
    EXPECT_TRUE(credits->next().isNone());

    using ui::InterfaceOrientation;
    // Both pointers are cast to the base class because a braced list in a range-for needs one
    // common element type.
    for (const ui::ViewController* controller : {static_cast<ui::ViewController*>(screen.get()),
                                                 static_cast<ui::ViewController*>(credits.get())}) {
        EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
        EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
        EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
        EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    }

    // Setting the next step passes through to the credits: the ending still leads to them, and
    // they lead to level 2.3.
    target.setNext(LevelIndexPath{2, 3});
    EXPECT_EQ(target.next().screen().get(), credits.get()) << "the credits stay the screen's next";
    ASSERT_TRUE(credits->next().level());
    EXPECT_EQ(*credits->next().level(), (LevelIndexPath{2, 3}));
}

} // namespace
} // namespace ending_test
