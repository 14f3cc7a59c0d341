// The whole ending on a small catalogue (the tutorial room alone, its first five levels already beaten):
// winning its last level completes the game, the game screen shows the end movie after a one-second
// fade, then the credits play level after level, and after the last one the player is back on the
// screen below the game. Pictures of each stage are saved for a person to look at.

#include "ending_fixture.h"
#include "gameplay/content/recorded_solutions.h"
#include "menus/catalogue/basic_bundle_level_data_source.h"
#include "platform/paths.h"

namespace ending_test {
namespace {

class EndingPlaythroughTest : public EndingTest {
protected:
    void SetUp() override {
        EndingTest::SetUp();
        routes().gameOver = [] { return GameOverViewController::create(); };
    }
};

TEST_F(EndingPlaythroughTest, CompletingTheLastRoomPlaysTheMovieAndTheCreditsThenReturnsBelow) {
    EventLog log({"levelComplete", "levelRemoved", "gameCompleted"}, {"loadLevelFromPath"});
    auto tutorial = std::make_shared<BasicBundleLevelDataSource>(platform::resourceDir() + "/rooms/Tutorial.bundle");
    ASSERT_EQ(tutorial->levelCountForRoom(0), 6u);
    std::vector<content_test::Solution> solutions;
    for (const content_test::Solution& solution : content_test::recordedSolutions())
        if (solution.room == "Tutorial")
            solutions.push_back(solution);
    ASSERT_EQ(solutions.size(), 6u);
    zd2::UserData data;
    for (unsigned level = 0; level < 5; ++level)
        data.setBestScore("Tutorial", tutorial->levelName(level, 0), 1);
    ASSERT_FALSE(tutorial->gameIsComplete());

    // The last level of the last room, won with its recorded solution.
    navigation->pushViewController(std::make_shared<GameViewController>(LevelIndexPath{0, 5}, tutorial), false);
    const content_test::Solution& last = solutions.back();
    ASSERT_EQ(tutorial->levelName(5, 0), last.level);
    bool won = false;
    for (std::size_t n = 0; n < last.alternatives.size() && !won; ++n) {
        if (n > 0) {
            tapResetButton();
            pass();
        }
        ASSERT_TRUE(playing(last.level));
        int frame = 0;
        for (const content_test::Tap& tap : last.alternatives[n]) {
            passes(tap.frame - frame);
            frame = tap.frame;
            shoot(tap.x, tap.y);
        }
        won = passUntil([&] { return !log.starting("levelComplete").empty(); }, last.budget);
    }
    ASSERT_TRUE(won);
    ASSERT_TRUE(passUntil([&] { return !log.starting("levelRemoved").empty(); }));
    EXPECT_TRUE(tutorial->gameIsComplete());
    EXPECT_EQ(log.starting("gameCompleted").size(), 1u);

    // The end movie's screen over the game, fading the last picture of the level.
    ASSERT_TRUE(passUntil([&] { return dynamic_cast<GameOverViewController*>(top()) != nullptr; }, 5));
    auto gameOver = std::static_pointer_cast<GameOverViewController>(navigation->topViewController());
    passes(20);
    saveWindow("ending_fade");
    ASSERT_TRUE(passUntil([&] { return gameOver->moviePlayer() && gameOver->moviePlayer()->isPlaying(); }, 60));
    EXPECT_EQ(movieBegins, 1);
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), "") << "no music during the movie";
    EXPECT_TRUE(soundAwayForMovie());
    const char* moments[] = {"ending_movie_flight", "ending_movie_title", "ending_movie_thanks"};
    const double at[] = {4.0, 10.0, 16.5};
    const double movieStart = now();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(passUntil([&] { return now() - movieStart >= at[i]; }, 2000));
        saveWindow(moments[i]);
    }

    // The credits in the movie's place, on the game view.
    auto credits = gameOver->credits();
    std::weak_ptr<GameOverViewController> weakGameOver = gameOver;
    gameOver.reset();
    ASSERT_TRUE(passUntil([&] { return top() == credits.get(); }, 2000));
    EXPECT_EQ(finishedNotices.size(), 1u) << "the sound came back";
    EXPECT_TRUE(weakGameOver.expired()) << "the movie's screen made way for its credits";
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), GameOverCreditsViewController::kMusicTrack);
    for (const CreditsShots& shots : creditsShots()) {
        SCOPED_TRACE(shots.level);
        ASSERT_TRUE(playing(shots.level));
        if (&shots == &creditsShots()[1])
            saveWindow("ending_credits_workshop");
        ASSERT_TRUE(winCreditsLevel(shots.level, log));
    }

    // Back below the game: nothing of the ending is left.
    std::weak_ptr<GameOverCreditsViewController> weakCredits = credits;
    credits.reset();
    ASSERT_TRUE(passUntil([&] { return top() == below.get(); }, 100)) << "never a dead end";
    passes(30);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(weakCredits.expired());
    EXPECT_FALSE(gameView->isAnimating());
    EXPECT_EQ(movieBegins, int(finishedNotices.size()));
    EXPECT_TRUE(soundOn());
    EXPECT_EQ(zd2::UserData().getBestScore("Tutorial", last.level), last.shots()) << "the room's score is kept";
}

} // namespace
} // namespace ending_test
