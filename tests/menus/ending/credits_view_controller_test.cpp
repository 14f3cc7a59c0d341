// The playable credits on the real game and a hand-stepped clock: the credits bundle's levels one
// after another as each is won, with the sing-along music, the credits menu over them (no Skip Level,
// the title "Credits", the same level going on after Continue), and the hand-back to the screen below
// after the last level.

#include "ending_fixture.h"

namespace ending_test {
namespace {

// Drives the playable credits through a navigation stack by hand-stepped passes and watches them
// from outside: an event log counts loads and wins, the presenter notes the hand-back, and the
// game view tells whether frames run. The credits are created, loaded and then pushed; being on
// top is what lets them hear events and animate. A menu or another screen above them stops both
// until they are on top again. They end either by winning the last level, which calls the
// presenter, or through the main menu, which does not.
class CreditsTest : public EndingTest {
protected:
    /// Credits loaded as the movie's screen leaves them, pushed over the screen below.
    std::shared_ptr<GameOverCreditsViewController> pushCredits() {
        auto credits = GameOverCreditsViewController::create();
        // Set before the push, so that the presenter is in place whenever the credits finish.
        credits->setTransitionDelegate(presenter);
        credits->loadCredits();
        navigation->pushViewController(credits, false);
        return credits;
    }
};

TEST_F(CreditsTest, TheCreditsLevelsPlayOneAfterAnotherAndThenHandBackWithNothingFollowing) {
    // Made before the credits are pushed, so that the first level's load is among the four counted
    // below.
    EventLog log({"levelComplete", "levelRemoved", "startLevel"}, {"loadLevelFromPath"});
    auto credits = pushCredits();
    EXPECT_EQ(credits->view().get(), gameView.get()) << "the credits play on the game view";
    EXPECT_TRUE(credits->eventsSubscribed());
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), GameOverCreditsViewController::kMusicTrack);

    const auto& shots = creditsShots();
    // The shots are listed in the order the levels play, so the index also serves as the expected
    // currentLevel().
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i].level);
        ASSERT_TRUE(playing(shots[i].level)) << "the credits level plays: its frames are driven";
        EXPECT_EQ(credits->currentLevel(), i);
        EXPECT_EQ(zd2::g_game.m_best_score, 0);
        if (i == 0)
            saveWindow("credits_first_level");
        ASSERT_TRUE(winCreditsLevel(shots[i].level, log));
        // After the first three levels (i = 0 to 2) no hand-back may have happened. After the
        // fourth, i + 1 is 4 and either outcome is accepted, since the exact pass of the hand-back
        // is not fixed.
        EXPECT_TRUE(presenter->calls.empty() || i + 1 == shots.size());
    }
    EXPECT_EQ(log.starting("loadLevelFromPath").size(), 4u) << "each level loaded once";
    // One past the last index, 3: the count moves on even though there is no further level to
    // load.
    EXPECT_EQ(credits->currentLevel(), 4u);

    // After the last one: nothing more is loaded, and the credits hand back on a later pass.
    passes(3);
    EXPECT_EQ(log.starting("loadLevelFromPath").size(), 4u);
    ASSERT_EQ(presenter->calls.size(), 1u);
    EXPECT_EQ(presenter->calls[0].screen, credits.get());
    EXPECT_TRUE(presenter->calls[0].next.isNone()) << "back to the screen below";
    passes(5);
    EXPECT_EQ(presenter->calls.size(), 1u) << "handed back once";
}

TEST_F(CreditsTest, TheCreditsMenuHasNoSkipShowsCreditsAndContinueKeepsTheLevelGoing) {
    EventLog log({"startLevel"}, {"loadLevelFromPath"});
    auto credits = pushCredits();
    ASSERT_TRUE(playing("Credits Roll"));
    passes(10);
    // Taken before the menu opens, to be compared after Continue: a restart of the level would
    // raise it.
    const std::size_t loads = log.starting("loadLevelFromPath").size();

    tapMenuButton();
    pass();
    auto menu = std::dynamic_pointer_cast<CreditsGameMenuViewController>(navigation->topViewController());
    ASSERT_NE(menu, nullptr) << "the game's menu button opens the credits menu";
    EXPECT_FALSE(gameView->isAnimating()) << "the credits' frames stop under the menu";
    EXPECT_FALSE(credits->eventsSubscribed());
    // The button is still in the menu's view and only hidden, so it is looked up by its tag and
    // must be found.
    auto skip = menu->view()->viewWithTag(GameMenuViewController::kSkipLevelTag);
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->isHidden());
    auto title = std::dynamic_pointer_cast<ui::ImageView>(menu->view()->viewWithTag(GameMenuViewController::kTitleTag));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->image(), nullptr);
    auto logo = std::dynamic_pointer_cast<ui::ImageView>(menu->view()->viewWithTag(GameMenuViewController::kRoomLogoTag));
    ASSERT_NE(logo, nullptr);
    EXPECT_NE(logo->image(), nullptr) << "the credits bundle's logo";
    // Passes enough for the fly, counting 0.025 s to a pass, with four to spare: a fly of 0.5 s
    // would give 20 + 4 = 24.
    passes(int(GameMenuViewController::kFlyDuration / 0.025) + 4);
    saveWindow("credits_menu");

    // "Credits" is narrower than the level's own long name: the title is the word, not the level name.
    const float menuTitleWidth = title->image()->size().width;
    const float nameWidth = CreditsGameMenuViewController::imageFromGameText(zd2::g_game.getTitleImage(nullptr))
                                ->size()
                                .width;
    EXPECT_LT(menuTitleWidth, nameWidth);

    // Read after the passes above, once the fly is over, so that the tap lands where the button
    // rests.
    ui::Point cont = menu->view()->viewWithTag(GameMenuViewController::kContinueTag)->center();
    tap(cont.x, cont.y);
    passes(int(GameMenuViewController::kFlyDuration / 0.025) + 4);
    EXPECT_EQ(top(), credits.get());
    EXPECT_TRUE(gameView->isAnimating());
    EXPECT_TRUE(credits->eventsSubscribed());
    EXPECT_EQ(log.starting("loadLevelFromPath").size(), loads) << "the same credits level goes on";
    EXPECT_EQ(zd2::g_game.m_level_name, "Credits Roll");
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::PLAYING);
}

TEST_F(CreditsTest, TheCreditsMenuLeavesForTheMainMenu) {
    // Only the screen at the bottom of the stack answers as the main menu; for any other the route
    // gives null, so the way out has to lead to `below`.
    routes().asMainMenu = [this](ui::ViewController& screen) -> CustomAnimationSupport* {
        return &screen == below.get() ? below.get() : nullptr;
    };
    auto credits = pushCredits();
    ASSERT_TRUE(playing("Credits Roll"));
    tapMenuButton();
    pass();
    auto menu = std::dynamic_pointer_cast<CreditsGameMenuViewController>(navigation->topViewController());
    ASSERT_NE(menu, nullptr);
    passes(int(GameMenuViewController::kFlyDuration / 0.025) + 4);
    ui::Point mainMenu = menu->view()->viewWithTag(GameMenuViewController::kMainMenuTag)->center();
    tap(mainMenu.x, mainMenu.y);
    ASSERT_TRUE(passUntil([&] { return top() == below.get(); }, 80));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(gameView->isAnimating());
    // The test's own strong references, the menu's included, are dropped before the check. After
    // that, only a reference left behind elsewhere could keep the credits alive.
    std::weak_ptr<GameOverCreditsViewController> weak = credits;
    credits.reset();
    menu.reset();
    passes(40);
    EXPECT_TRUE(weak.expired()) << "the credits went with the stack";
    // Leaving by the main menu is not a finished ending, so nothing is handed back.
    EXPECT_TRUE(presenter->calls.empty());
}

TEST_F(CreditsTest, ThePictureBehindTheCreditsIsAFreshScreenshotWhateverWasSet) {
    auto credits = pushCredits();
    ASSERT_TRUE(playing("Credits Roll"));
    auto given = picture(200, 60, 40);
    credits->setBackgroundImage(given);
    auto first = credits->backgroundImage();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, given) << "what is set is ignored";
    // The picture that was set is 480 wide too, so the width alone would not tell them apart; the
    // pointer comparison above does.
    EXPECT_EQ(first->width(), 480) << "the game view's picture";
    passes(3);
    // `first` is still held here, so a new picture cannot reuse its address and pass for the old
    // one.
    EXPECT_NE(credits->backgroundImage(), first) << "taken anew at every ask";
}

TEST_F(CreditsTest, OnlyTheCreditsOnTopHearTheGameAndTheApplication) {
    // Built by hand instead of with pushCredits(), to look at the subscription before anything is
    // loaded or pushed.
    auto credits = GameOverCreditsViewController::create();
    EXPECT_FALSE(credits->eventsSubscribed()) << "credits made early in a chain hear nothing of the level playing";
    credits->loadCredits();
    navigation->pushViewController(credits, false);
    ASSERT_TRUE(playing("Credits Roll"));
    EXPECT_TRUE(gameView->isAnimating());

    evt::publish(g_onApplicationWillResignActive.getName());
    EXPECT_FALSE(gameView->isAnimating());
    evt::publish(g_onApplicationDidBecomeActive.getName());
    EXPECT_TRUE(gameView->isAnimating());

    navigation->pushViewController(std::make_shared<BelowScreen>(), false);
    EXPECT_FALSE(gameView->isAnimating());
    // The same event started the frames again a few lines above, while the credits were on top;
    // now that they are covered it must have no effect.
    evt::publish(g_onApplicationDidBecomeActive.getName());
    EXPECT_FALSE(gameView->isAnimating()) << "not under another screen";
}

} // namespace
} // namespace ending_test
