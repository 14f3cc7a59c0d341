// The game screen on the real game: loading and resuming a level, the HUD's reset and menu buttons, a
// won level's records and analytics, what follows a level, and the music by room.

#include "game_fixture.h"
#include "gameplay/game_world.h"
#include "menus/catalogue/fake_level_data_source.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/game/level_analytics.h"
#include "services/background_music.h"
#include "shell/base_application_controller.h"
#include "shell/device_information_application_addon.h"
#include "support/private_data_folder.h"

#include <cstdlib>

namespace game_test {
namespace {

::testing::Environment* const g_privateData = test::addPrivateDataFolder();

// These four are logged by name alone; the second list in gameLog() holds the events whose text is
// logged too, as in "loadLevelFromPath: <path>". The expected lists in the tests below depend on
// this split.
const char* const kLevelEvents[] = {"stopSimulation", "clearLevel", "startLevel", "startSimulation"};

// The log holds what is published after it is made, so each test creates it right before the
// action it checks. Made earlier, it would also hold the events of the level's first load.
EventLog gameLog() {
    return EventLog({std::begin(kLevelEvents), std::end(kLevelEvents)}, {"loadLevelFromPath", "sendAnalyticsEvent"});
}

/// The entries without the paths' folders: "loadLevelFromPath: First Shot.lvl".
std::vector<std::string> shortened(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    // Taken by value, since the entry may be rewritten below while the caller's list stays as it
    // is.
    for (std::string e : entries) {
        const std::string load = "loadLevelFromPath: ";
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        // Entries of other events pass through unchanged, and the order of the list is kept.
        if (e.rfind(load, 0) == 0)
            e = load + e.substr(e.rfind('/') + 1);
        out.push_back(e);
    }
    return out;
}

using Strings = std::vector<std::string>;

// Follows one screen from its first appearance to being covered. Loading, the records, the music
// and the start of the frame driver all happen inside pushGame(), so most checks need no pass of
// the loop.
TEST_F(GameScreenTest, AppearingLoadsTheLevelWithItsBestScoreAndStartsTheFrameDriver) {
    // Stored before the push, because the screen hands the best score to the game while it loads
    // the level.
    zd2::UserData().setBestScore("Tutorial", "Walls Are Meant to Fall", 4);
    EventLog log = gameLog();
    auto game = pushGame(1);

    // A first load has no "clearLevel", and it ends in "startLevel", which leads into the intro. A
    // reset ends in "startSimulation" instead and goes straight to play.
    EXPECT_EQ(shortened(log.entries()),
              (Strings{"stopSimulation", "loadLevelFromPath: Walls Are Meant to Fall.lvl", "startLevel",
                       "sendAnalyticsEvent: START_LEVEL?NAME=WALLS%20ARE%20MEANT%20TO%20FALL"}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Walls Are Meant to Fall");
    EXPECT_EQ(zd2::g_game.m_best_score, 4);
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO);
    // The comparison can be exact because no pass runs between the load and this line.
    EXPECT_DOUBLE_EQ(game->levelStartTime(), timer::getTime());
    EXPECT_TRUE(game->eventsSubscribed());
    EXPECT_TRUE(gameView->isAnimating());
    EXPECT_EQ(game->view(), gameView);
    auto last = zd2::UserData().getLastLevel();
    EXPECT_EQ(last.first, "Tutorial");
    EXPECT_EQ(last.second, "Walls Are Meant to Fall");
    EXPECT_EQ(zd2::getBackgroundMusicTrack(), "music/zd2-main-theme.mp3");

    // One game frame per period of the driver (after the frame its first layout draws); the intro ends
    // by itself.
    pass();
    // Read only after one pass, so that the extra frame of the first layout is not counted among
    // the four.
    const long before = gameView->frameCount();
    passes(4);
    EXPECT_EQ(gameView->frameCount() - before, 4);
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));

    // Covered: no subscriptions, no frames.
    navigation->pushViewController(std::make_shared<BelowScreen>(), false);
    EXPECT_FALSE(game->eventsSubscribed());
    EXPECT_FALSE(gameView->isAnimating());
    const long covered = gameView->frameCount();
    passes(5);
    EXPECT_EQ(gameView->frameCount(), covered);
}

// Waking must start the driver only when the game is the top screen; otherwise a hidden game would
// play on under the screen that covers it.
TEST_F(GameScreenTest, TheFrameDriverStopsInStandbyAndRestartsOnlyOnTop) {
    auto game = pushGame(0);
    auto standby = [] { evt::doPublish(g_onApplicationWillResignActive.getEvt(), nullptr); };
    auto wake = [] { evt::doPublish(g_onApplicationDidBecomeActive.getEvt(), nullptr); };
    standby();
    EXPECT_FALSE(gameView->isAnimating());
    wake();
    EXPECT_TRUE(gameView->isAnimating());

    // Covered by another screen (which stopped it), the game stays stopped when the application wakes.
    navigation->pushViewController(std::make_shared<BelowScreen>(), false);
    // Covering the game removed its subscriptions, so without this line the wake event would not
    // reach it, and the check below would pass without testing the rule about the top screen.
    game->subscribeToEvents(); // as if it still heard the application's events
    standby();
    wake();
    EXPECT_FALSE(gameView->isAnimating());
    game->unsubscribeToEvents();
}

// Subscribing and unsubscribing must both be repeatable. A doubled subscription would make one
// press of the button run its handler twice, and one unsubscribe would leave the other behind.
TEST_F(GameScreenTest, ASecondSubscribeChangesNothing) {
    auto game = pushGame(0);
    // The reset button's event stands for the screen's whole set of subscriptions. The entry is
    // held by reference, so each later count is the current one.
    const auto& evtEntry = zd2::g_game.onResetButtonEvent.getEvt();
    const std::size_t subscribers = evtEntry.subscriberCount();
    game->subscribeToEvents();
    EXPECT_EQ(evtEntry.subscriberCount(), subscribers);
    game->unsubscribeToEvents();
    EXPECT_EQ(evtEntry.subscriberCount(), subscribers - 1);
    game->unsubscribeToEvents();
    EXPECT_EQ(evtEntry.subscriberCount(), subscribers - 1);
}

// The counterpart of the next test: the same controller coming back keeps the running level, while
// a new controller for the same level loads it again.
TEST_F(GameScreenTest, BackOnTopTheSameScreenGoesOnWhereTheLevelWas) {
    auto game = pushGame(0);
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    passes(3);
    shoot(360, 192);
    passes(5);
    ASSERT_EQ(zd2::g_game.m_ragdolls_fired, 1);
    const double start = game->levelStartTime();
    // Another level is recorded on purpose. If "First Shot" were still stored, the check at the
    // end could not tell whether coming back writes the last level again.
    zd2::UserData().setLastLevel("Tutorial", "Warp Zone");

    navigation->pushViewController(std::make_shared<BelowScreen>(), false);
    // Moves the clock on while the game is covered, so a start time taken anew on return would
    // differ from the one kept in start.
    pass(7.0);
    EventLog log = gameLog();
    navigation->popViewController(false);

    EXPECT_TRUE(log.entries().empty()) << "not loaded again, no START_LEVEL";
    EXPECT_EQ(zd2::g_game.m_ragdolls_fired, 1);
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::PLAYING);
    EXPECT_DOUBLE_EQ(game->levelStartTime(), start);
    EXPECT_EQ(zd2::UserData().getLastLevel().second, "First Shot") << "the last level is set again";
    EXPECT_TRUE(gameView->isAnimating());
}

// zd2::g_game is shared by all screens and outlives them, so the level's name in it does not prove
// that this screen loaded it. A new screen has to load even when the names match.
TEST_F(GameScreenTest, ANewScreenForTheLevelTheGameHoldsStartsItAfresh) {
    // Main menu -> Continue, or pause menu -> level select -> the same level: the game still holds the
    // level half played by a screen that has gone.
    auto first = pushGame(0);
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    passes(3);
    shoot(360, 192);
    passes(5);
    // Popping and then dropping the test's own pointer lets the first controller go, so the second
    // push cannot be taken for a return to it.
    navigation->popToViewController(below.get(), false);
    first.reset();
    // Half a minute passes so that the start time of the first play cannot equal the one expected
    // of the second.
    pass(30.0);

    EventLog log = gameLog();
    auto again = pushGame(0);
    EXPECT_EQ(shortened(log.entries()), (Strings{"stopSimulation", "loadLevelFromPath: First Shot.lvl", "startLevel",
                                                 "sendAnalyticsEvent: START_LEVEL?NAME=FIRST%20SHOT"}));
    EXPECT_EQ(zd2::g_game.m_ragdolls_fired, 0);
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO);
    EXPECT_DOUBLE_EQ(again->levelStartTime(), timer::getTime());
}

// A reset is a reload without the intro. The shots go back to 0, while the best score is read
// again and the start time stays, so the time reported on completion includes the attempts before
// the reset.
TEST_F(GameScreenTest, ResetRestartsTheLevelAtOnceKeepingBestScoreAndStartTime) {
    zd2::UserData().setBestScore("Tutorial", "First Shot", 3);
    auto game = pushGame(0);
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    passes(3);
    shoot(360, 192);
    passes(5);
    const double start = game->levelStartTime();

    EventLog log = gameLog();
    tapResetButton();
    // The analytics event comes first, then the old level is stopped and cleared before the file
    // is loaded again. The list is compared whole, so a change of order fails the test.
    EXPECT_EQ(shortened(log.entries()),
              (Strings{"sendAnalyticsEvent: RESET_LEVEL?NAME=FIRST%20SHOT", "stopSimulation", "clearLevel",
                       "loadLevelFromPath: First Shot.lvl", "startSimulation"}));
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::PLAYING) << "no intro";
    EXPECT_EQ(zd2::g_game.m_ragdolls_fired, 0);
    EXPECT_EQ(zd2::g_game.m_best_score, 3);
    EXPECT_DOUBLE_EQ(game->levelStartTime(), start);
    EXPECT_EQ(zd2::UserData().getCurrentLevelResetCount(), 1);
}

TEST_F(GameScreenTest, TheMenuButtonPushesOnePauseMenuOverAPictureOfTheGame) {
    auto strategy = std::make_unique<ScriptedStrategy>();
    // Taken before the pointer is moved into the screen. Moving a unique_ptr does not move the
    // object it owns, so the reference stays valid as long as the strategy lives.
    ScriptedStrategy& script = *strategy;
    // A LevelIndexPath names the room first and the level second: {0, 1} is the second level of
    // the first room.
    script.next = LevelIndexPath{0, 1};
    auto game = pushGame(0, std::move(strategy));
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    const long frames = gameView->frameCount();

    tapMenuButton();
    auto* menu = dynamic_cast<GameMenuViewController*>(top());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(navigation->isTransitioning()) << "pushed without animation";
    EXPECT_FALSE(gameView->isAnimating());
    // The tap itself takes a few passes, in which the game may still draw; after the push the
    // count must stand still.
    EXPECT_LE(gameView->frameCount(), frames + 3);
    ASSERT_NE(menu->backgroundImage(), nullptr);
    EXPECT_EQ(menu->backgroundImage()->width(), 480);
    EXPECT_EQ(menu->currentLevel(), (OptionalLevelIndexPath{LevelIndexPath{0, 0}}));
    EXPECT_EQ(menu->nextLevel(), (OptionalLevelIndexPath{LevelIndexPath{0, 1}}));
    EXPECT_EQ(script.asked.back(), "next 0.0");
    EXPECT_TRUE(isInGame(*menu));

    // A second menu tap while the game is covered opens nothing more.
    zd2::g_game.onMenuButtonEvent.publish();
    // The three are the screen below, the game and one pause menu.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

// Both cases play the same shipped file and differ only in the name the catalogue gives it. Under
// the right name the score of 2 is stored; under the other it stays 0, a counter goes up by one
// and an analytics event is sent.
TEST_F(GameScreenTest, AWonLevelStoresItsBestScoreOnlyWhenTheFileIsTheShippedOne) {
    struct Case {
        std::string name; ///< the catalogue's name for the shipped file of "First Shot"
        bool stored;
    };
    for (const Case& c : {Case{"First Shot", true}, Case{"First Shot Edited", false}}) {
        SCOPED_TRACE(c.name);
        auto catalogue = std::make_shared<catalogue_test::FakeLevelDataSource>(
            std::vector<catalogue_test::FakeRoom>{{"Tutorial", {c.name}}});
        auto path = std::make_shared<std::string>(levelData->levelPath(0, 0));
        // Answers with one fixed file whatever level is asked for, which is how a name and a file
        // that do not belong together are paired.
        struct Shipped : catalogue_test::FakeLevelDataSource {
            using FakeLevelDataSource::FakeLevelDataSource;
            std::string levelPath(unsigned, unsigned) const override { return file; }
            std::string file;
        };
        auto source = std::make_shared<Shipped>(catalogue->m_rooms);
        source->file = *path;
        auto game = std::make_shared<GameViewController>(LevelIndexPath{0, 0}, source,
                                                         std::make_unique<ScriptedStrategy>());
        navigation->pushViewController(game, false);
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        // Read before the win, since the count may already have a value; only the difference made
        // by this win is checked.
        const int tampered = zd2::UserData::getStore()->read(0, "count", "reticulated_splines");
        EventLog log({}, {"sendAnalyticsEvent"});
        // The number of ragdolls fired is the score. It is set by hand and the completion event
        // published directly, so no shot has to hit the target.
        zd2::g_game.m_ragdolls_fired = 2;
        zd2::g_game.levelCompleteEvent.publish();

        EXPECT_EQ(zd2::UserData().getBestScore("Tutorial", c.name), c.stored ? 2 : 0);
        const int expectedCount = c.stored ? tampered : tampered + 1;
        EXPECT_EQ(zd2::UserData::getStore()->read(0, "count", "reticulated_splines"), expectedCount);
        const Strings expected =
            c.stored ? Strings{} : Strings{"sendAnalyticsEvent: USER_MODIFIED_LEVEL?NAME=FIRST%20SHOT%20EDITED"};
        EXPECT_EQ(log.entries(), expected);
        // Goes back to the screen below so that the next case starts from the same stack.
        navigation->popToViewController(below.get(), false);
    }
}

// The reported time is exact, and the rounded one goes up to the next multiple of 15: 61.25 s is a
// little over four steps, so it becomes 5 * 15 = 75, while 15.0 is already a multiple and stays
// 15.
TEST_F(GameScreenTest, CompleteLevelReportsTheTimeSinceTheLevelWasLoadedRoundedUpToFifteenSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {15.0, "TIME=15&ROUNDED_TIME=15"},
        {15.2, "TIME=15.2&ROUNDED_TIME=30"},
        {0.5, "TIME=0.5&ROUNDED_TIME=15"},
        {61.25, "TIME=61.25&ROUNDED_TIME=75"},
    };
    double start = 2000;
    for (const Case& c : cases) {
        // The step of 100 s is longer than the longest case of 61.25 s, so the clock never runs
        // backwards from one case to the next.
        setNow(start += 100); // whole seconds: the game's timer counts whole milliseconds
        auto strategy = std::make_unique<ScriptedStrategy>();
        strategy->completed = LevelIndexPath{0, 1};
        auto game = pushGame(0, std::move(strategy));
        // Pauses and resets count: the clock runs on while the screen is covered.
        navigation->pushViewController(std::make_shared<BelowScreen>(), false);
        // The whole measured time passes while the game is covered, so a clock that stopped with
        // the frame driver would report about 0.
        pass(c.seconds);
        navigation->popViewController(false);
        EventLog log({}, {"sendAnalyticsEvent"});
        zd2::g_game.levelRemovedEvent.publish();
        ASSERT_FALSE(log.entries().empty());
        // Only the first entry is compared, as further events may follow once the next step is
        // chosen.
        EXPECT_EQ(log.entries().front(),
                  std::string("sendAnalyticsEvent: COMPLETE_LEVEL?NAME=FIRST%20SHOT&") + c.text);
        navigation->popToViewController(below.get(), false);
    }
}

// The chain runs first, second, then level {0, 4}. The last level is looked up through both
// screens at once: no pass runs here, so neither screen has been shown when "Handle With Care" is
// already recorded.
TEST_F(GameScreenTest, TheLastLevelRecordedIsTheOnePlayedAfterTheChain) {
    auto first = chainScreen();
    auto second = chainScreen();
    first->setNext(asTarget(second));
    second->setNext(LevelIndexPath{0, 4});
    auto strategy = std::make_unique<ScriptedStrategy>();
    strategy->completed = asTarget(first);
    auto game = pushGame(2, std::move(strategy));
    zd2::g_game.levelRemovedEvent.publish();
    EXPECT_EQ(zd2::UserData().getLastLevel().second, "Handle With Care");
}

TEST_F(GameScreenTest, AnInterstitialChainIsShownOverTheGameAndEndsInTheNextLevel) {
    auto first = chainScreen();
    auto second = chainScreen();
    first->setNext(asTarget(second));
    second->setNext(LevelIndexPath{0, 3});
    auto strategy = std::make_unique<ScriptedStrategy>();
    strategy->completed = asTarget(first);
    auto game = pushGame(2, std::move(strategy));
    pass();

    zd2::g_game.levelRemovedEvent.publish();
    EXPECT_EQ(top(), game.get()) << "the screen comes on the next pass";
    EXPECT_FALSE(gameView->isAnimating());
    EXPECT_FALSE(gameView->isUserInteractionEnabled()) << "the game takes no touches meanwhile";
    pass();
    ASSERT_EQ(top(), first->controller.get());
    // The cast gives the address of the delegate part of the controller, which is what the chain
    // screen holds.
    EXPECT_EQ(first->transitionDelegate().get(), static_cast<GameTransitionViewControllerDelegate*>(game.get()));
    ASSERT_NE(first->backgroundImage(), nullptr);
    EXPECT_EQ(first->backgroundImage()->width(), 480);

    // The first screen is done: the second takes its place, with its picture; the game does not show
    // in between.
    EventLog log = gameLog();
    // Called through the delegate interface, as a chain screen would do when it is finished, with
    // the target it leads to.
    static_cast<GameTransitionViewControllerDelegate&>(*game).transitionViewControllerFinished(*first, first->next());
    EXPECT_EQ(top(), second->controller.get());
    // Still three screens, so the second replaced the first and was not stacked on it. The picture
    // is handed over, since the game below is not drawn in between.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_EQ(second->backgroundImage(), first->backgroundImage());
    EXPECT_TRUE(log.entries().empty());

    // The last one: the game is on top again and plays the next level.
    static_cast<GameTransitionViewControllerDelegate&>(*game).transitionViewControllerFinished(*second, second->next());
    EXPECT_EQ(top(), game.get());
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 3}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Remote Control");
    EXPECT_EQ(log.starting("sendAnalyticsEvent: START_LEVEL").size(), 1u);
    EXPECT_TRUE(gameView->isAnimating());
    EXPECT_TRUE(gameView->isUserInteractionEnabled());
}

// The default strategy names nothing to follow, which is the case at the end of the last room. The
// level is loaded again before leaving, so the game does not keep the finished one.
TEST_F(GameScreenTest, NothingAfterTheLevelReloadsItAndLeavesForTheScreenBelow) {
    auto strategy = std::make_unique<ScriptedStrategy>();
    auto game = pushGame(5, std::move(strategy));
    pass();
    EventLog log = gameLog();
    zd2::g_game.levelRemovedEvent.publish();
    EXPECT_EQ(shortened(log.starting("loadLevelFromPath")), (Strings{"loadLevelFromPath: Warp Zone.lvl"}));
    // The stack is already down to one screen while the animation still runs; the passes below let
    // it finish.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(navigation->isTransitioning()) << "popped with animation";
    passes(20);
    EXPECT_EQ(top(), below.get());
    EXPECT_FALSE(game->eventsSubscribed());
    EXPECT_FALSE(gameView->isAnimating());
}

/// A room of levels that cannot be played: a script that does not compile, one that fails while it
/// runs, and one whose file is gone.
class BrokenRoomSource : public catalogue_test::FakeLevelDataSource {
public:
    explicit BrokenRoomSource(std::string folder)
        : FakeLevelDataSource({{"Broken Room", {"Syntax Error", "Runtime Error", "Gone"}}}),
          m_folder(std::move(folder)) {}
    // The level comes first and the room second here, the reverse of LevelIndexPath. The file is
    // found by the level's name, so a test chooses each level's fate by what it writes under that
    // name, or by writing nothing.
    std::string levelPath(unsigned level, unsigned room) const override {
        return m_folder + "/" + levelName(level, room) + ".lvl";
    }

private:
    std::string m_folder;
};

// The three kinds of failure must look the same to the player: one message with one button, an
// idle game without objects of an earlier level, and a way back that does not load again.
TEST_F(GameScreenTest, ALevelThatCannotBeLoadedSaysSoAndLeadsBackToTheScreenBelow) {
    test::TempDir room;
    // The brace and the parenthesis are never closed, so this script fails to compile. The next
    // one compiles and fails when run, and no file is written for "Gone".
    room.write("Syntax Error.lvl", "addObject({ kind = 'Wall' ");
    room.write("Runtime Error.lvl", "error('this level gives up')\n");
    // Replaces the fixture's catalogue before pushGame() uses it.
    levelData = std::make_shared<BrokenRoomSource>(room.path());

    for (unsigned level : {0u, 1u, 2u}) {
        const std::string name = levelData->levelName(level, 0);
        SCOPED_TRACE(name);
        EventLog log = gameLog();
        auto game = pushGame(level, std::make_unique<ScriptedStrategy>());

        auto alert = game->loadFailureAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->window(), window.get());
        EXPECT_EQ(alert->message(), "\"" + name + "\" could not be loaded. Its file is missing or damaged.");
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "Level Select");
        EXPECT_TRUE(log.starting("startLevel").empty()) << "a level that did not load never starts";
        EXPECT_EQ(zd2::g_game.getState(), zd2::Game::IDLE);
        EXPECT_EQ(zd2::g_game.m_level_name, "Untitled")
            << "nothing of an earlier level stays under the message";
        passes(12); // the message's own animation
        if (level == 0)
            saveWindow("level_not_loaded");

        // Its one button leads back, and nothing tries to load the level again on the way.
        log.clear();
        auto button = alert->buttonAtIndex(0);
        // With no target view the point is converted to the window's coordinates, which tap()
        // expects.
        const ui::Point centre =
            button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr);
        tap(centre.x, centre.y);
        // Waits for the animation too, since the next level is pushed onto the same navigation and
        // needs it at rest.
        ASSERT_TRUE(passUntil([&] { return top() == below.get() && !navigation->isTransitioning(); }));
        EXPECT_TRUE(log.starting("loadLevelFromPath").empty());
        EXPECT_EQ(alert->superview(), nullptr);
        EXPECT_EQ(game->loadFailureAlert(), nullptr);
        EXPECT_FALSE(game->eventsSubscribed());
    }
}

/// A room of levels whose scripts run away later: one while it plays, one on its reset.
class RunawayRoomSource : public catalogue_test::FakeLevelDataSource {
public:
    explicit RunawayRoomSource(std::string folder)
        : FakeLevelDataSource({{"Runaway Room", {"Runs Away Later", "Runs Away On Reset"}}}),
          m_folder(std::move(folder)) {}
    // The path is the same at each load, so a test can rewrite the file between the first load and
    // a reset.
    std::string levelPath(unsigned level, unsigned room) const override {
        return m_folder + "/" + levelName(level, room) + ".lvl";
    }

private:
    std::string m_folder;
};

// Both levels load and reach play, so the failure comes long after pushGame() has returned. It
// must still end in the same message as a failed load, with the world emptied.
TEST_F(GameScreenTest, ALevelWhoseScriptRunsAwayLaterSaysSoAsOneNotLoaded) {
    const std::string playable = "local s = support\n"
                                 "s.ground('ground')\n"
                                 "s.cannon('cannon', 100, 70, 30, { active = true })\n"
                                 "s.target('target', 300, 120, 96)\n";
    test::TempDir room;
    // The endless loop sits in a function that the crate's update property hands to support.every,
    // so loading and the intro pass before it is first run.
    room.write("Runs Away Later.lvl",
               playable + "s.crate('crate', 200, 200, 20, 20):setProperty('update', "
                          "'support.every(0.5, function() while true do end end)')\n");
    room.write("Runs Away On Reset.lvl", playable);
    levelData = std::make_shared<RunawayRoomSource>(room.path());

    for (unsigned level : {0u, 1u}) {
        const std::string name = levelData->levelName(level, 0);
        SCOPED_TRACE(name);
        auto game = pushGame(level, std::make_unique<ScriptedStrategy>());
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        if (level == 1) {
            // The file is swapped while the level plays. The running level does not notice; the
            // reset reads the file again and meets the endless loop.
            room.write("Runs Away On Reset.lvl", "while true do end\n");
            tapResetButton();
            pass();
        }
        ASSERT_TRUE(passUntil([&] { return game->loadFailureAlert() != nullptr; }, 200));
        auto alert = game->loadFailureAlert();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->message(), "\"" + name + "\" could not be loaded. Its file is missing or damaged.");
        EXPECT_EQ(zd2::g_game.getState(), zd2::Game::IDLE);
        EXPECT_EQ(zd2::g_game.m_level_name, "Untitled") << "nothing of the level stays under the message";
        EXPECT_EQ(zd2::game_world::objectCount(), 0u);
        passes(12);
        if (level == 0)
            saveWindow("level_failed_while_playing");

        auto button = alert->buttonAtIndex(0);
        const ui::Point centre =
            button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr);
        tap(centre.x, centre.y);
        ASSERT_TRUE(passUntil([&] { return top() == below.get() && !navigation->isTransitioning(); }));
    }
}

// The room's folder stays empty, so the load is sure to fail and the message is up when the screen
// is popped from outside.
TEST_F(GameScreenTest, AScreenThatGoesTakesItsLoadFailureMessageAlong) {
    test::TempDir room;
    levelData = std::make_shared<BrokenRoomSource>(room.path());
    auto game = pushGame(2, std::make_unique<ScriptedStrategy>());
    auto alert = game->loadFailureAlert();
    ASSERT_NE(alert, nullptr);
    navigation->popToRootViewController(false);
    // Gives the message time to finish closing. Its closing normally leads back to the screen
    // below, which here has already happened and must not happen twice.
    passes(12);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(top(), below.get()) << "closing the message on the way out leads nowhere";
}

// The introduction is put in behind the first screen of the chain and takes over its target: first
// to {0, 1} becomes first, introduction, {0, 1}. A player who has seen it gets the chain
// unchanged.
TEST_F(GameScreenTest, TheNetworkIntroductionComesSecondOnlyForAPlayerWhoNeverSawIt) {
    auto introduction = chainScreen();
    // The route hands out the same screen each time, so the test can look at the target it was
    // given.
    routes().networkIntroduction = [&] { return introduction; };
    // The introduction is also left out without a network, so what is expected depends on the
    // machine running the test.
    const bool connected = DeviceInformationApplicationAddon::sharedDeviceInformation()->deviceConnectivity() != 0;
    for (bool seen : {true, false}) {
        SCOPED_TRACE(seen ? "seen" : "never seen");
        zd2::UserData().setPlusExplanationSeen(seen);
        auto first = chainScreen();
        first->setNext(LevelIndexPath{0, 1});
        // Cleared in each round, so that a target found later was set in this round.
        introduction->setNext({});
        auto strategy = std::make_unique<ScriptedStrategy>();
        strategy->completed = asTarget(first);
        auto game = pushGame(0, std::move(strategy));
        zd2::g_game.levelRemovedEvent.publish();
        pass();
        ASSERT_EQ(top(), first->controller.get());
        if (!seen && connected) {
            EXPECT_EQ(first->next().screen(), asTarget(introduction));
            EXPECT_EQ(introduction->next().level(), (OptionalLevelIndexPath{LevelIndexPath{0, 1}}));
        } else {
            EXPECT_EQ(first->next().level(), (OptionalLevelIndexPath{LevelIndexPath{0, 1}}));
        }
        navigation->popToViewController(below.get(), false);
    }
}

// Skipping goes straight to the level the strategy names: the game screen stays on top, with no
// chain in between.
TEST_F(GameScreenTest, SkippingUnlocksPendingAwardsAndPlaysTheStrategysAnswer) {
    auto strategy = std::make_unique<ScriptedStrategy>();
    ScriptedStrategy& script = *strategy;
    script.skip = LevelIndexPath{0, 2};
    auto game = pushGame(1, std::move(strategy));
    EventLog log = gameLog();
    game->skipToNextLevel();
    // The strategy is told of the new level last, as room 0, level 2, once it has been chosen.
    EXPECT_EQ(script.asked.back(), "started 0.2");
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 2}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Swing Time");
    EXPECT_EQ(log.starting("sendAnalyticsEvent: START_LEVEL?NAME=SWING%20TIME").size(), 1u);
    EXPECT_EQ(top(), game.get());
}

// Built without the fixture and never pushed: the choice of track needs only the catalogue, so no
// level is loaded.
TEST(GameScreenMusic, TheRoomsPositionChoosesTheTrackAndOneLevelHasItsOwn) {
    std::vector<catalogue_test::FakeRoom> rooms;
    for (int i = 0; i < 7; ++i)
        rooms.push_back({"Room " + std::to_string(i), {"a", "Quintesson"}});
    // Each room has a level called "Quintesson", but only this room has the id that goes with it.
    // The special track needs both to match.
    rooms[5].id = "Steel Room";
    auto catalogue = std::make_shared<catalogue_test::FakeLevelDataSource>(rooms);
    auto game = std::make_shared<GameViewController>(LevelIndexPath{0, 0}, catalogue,
                                                     std::make_unique<ScriptedStrategy>());
    // Indexed by the room's position. Positions 0, 3 and 6 share the main theme, and the other
    // four have a loop each.
    const char* const expected[] = {
        "music/zd2-main-theme.mp3",   "music/zd2_level_1_loop.mp3", "music/zd2_level_2_loop.mp3",
        "music/zd2-main-theme.mp3",   "music/zd2_level_3_loop.mp3", "music/zd2_level_4_loop-1.mp3",
        "music/zd2-main-theme.mp3",
    };
    for (unsigned room = 0; room < 7; ++room)
        EXPECT_EQ(game->musicTrackForLevel({room, 0}), expected[room]) << room;
    EXPECT_EQ(game->musicTrackForLevel({5, 1}), "music/zd2-main-theme-ragdolls_sing_along.mp3");
    // The same level name in "Room 4" falls back to the track of that position.
    EXPECT_EQ(game->musicTrackForLevel({4, 1}), "music/zd2_level_3_loop.mp3") << "the name alone is not enough";
}

// The name is put into a text of the form EVENT?NAME=value&TIME=value, so a bare "&", "?" or "="
// in it would be read as part of that form. In "A&B?c=d" the three become %26, %3F and %3D, and
// the letters are raised to capitals.
TEST(GameScreenAnalytics, LevelNamesAreUpperCasedAndEscaped) {
    EXPECT_EQ(levelAnalyticsName("First Shot"), "FIRST%20SHOT");
    EXPECT_EQ(levelAnalyticsName("A&B?c=d"), "A%26B%3FC%3DD");
    EXPECT_EQ(levelAnalyticsName("Weed Wacker"), "WEED%20WACKER");
}

} // namespace
} // namespace game_test
