// The game screen in the game program, played from the main menu as a player plays it: in this
// process, where the test sees the game and presses as the program's automation presses (down on a
// frame, up two frames later, at the input stage); and the program itself, driven headless by presses
// at frames worked out here, with what it saved read back after each run.

#include "app/game_routes.h"
#include "app/landscape_ui_navigation_controller.h"
#include "app_run.h"
#include "gameplay/content/recorded_solutions.h"
#include "gameplay/game.h"
#include "gameplay/user_data.h"
#include "headless_program.h"
#include "menus/catalogue/level_data_source.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/game/game_view_controller.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/main_menu/talking_animated_ragdoll_view.h"
#include "menus/new_awards/new_awards_view_controller.h"
#include "menus/options/options_view_controller.h"
#include "menus/plus/plus_virgin_view_controller.h"
#include "menus/progression/award_conditions.h"
#include "menus/progression/awards.h"
#include "menus/room_score/room_score_view_controller.h"
#include "menus/room_score/score_view.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/plist/serialization.h"
#include "platform/plist/value.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "shell/kit/view_utilities.h"
#include "shell/zandoro2_gl_view.h"
#include "support/gl_fixture.h"
#include "support/private_data_folder.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace app_test {
namespace {

using content_test::Solution;
using content_test::Tap;
namespace ui = platform::ui;
namespace plist = platform::plist;

/// One scripted press as the program's --touch option makes it: down on `frame`, up two frames later.
struct Press {
    ui::Point at; ///< window points, top-left origin
    long frame;
};

/// The program's frames and presses in this process: a frame is one pass of 0.025 s from the start,
/// presses are delivered at the input stage of their frames, as the program's automation does.
class GameProgramTest : public AppRun {
protected:
    void SetUp() override {
        AppRun::SetUp();
        // The game's timer reads the same clock, as in the program's headless runs (a HUD button counts
        // only when held long enough by that clock).
        platform::setClockHook([this] { return clock.now(); });
        m_input = ui::RunLoop::main().addStageHandler(ui::RunLoop::Stage::Input, [this] { deliver(); });
    }
    void TearDown() override {
        ui::RunLoop::main().removeStageHandler(m_input);
        AppRun::TearDown();
        platform::setClockHook(nullptr);
    }

    /// Starts the program's application with its screens, from frame 0.
    void startProgram() {
        start(gameRoutes());
        m_start = clock.now();
        presses.clear();
        m_delivered = 0;
    }
    long frame() const { return long((clock.now() - m_start) / 0.025 + 1e-6); }
    void frames(long count) {
        for (long i = 0; i < count; ++i)
            pass();
    }
    bool framesUntil(const std::function<bool()>& done, long limit) {
        for (long i = 0; i < limit && !done(); ++i)
            pass();
        return done();
    }
    /// A press going down `ahead` frames from now (at least 1: this frame's input is past).
    void press(ui::Point at, long ahead = 1) { presses.push_back({at, frame() + ahead}); }
    /// A press now, and the frames until it is released and its action has had a frame.
    void tap(ui::Point at) {
        press(at);
        frames(4);
    }

    ui::ViewController* top() const { return controller->navigationController()->topViewController().get(); }
    template <class T> T* topAs() const { return dynamic_cast<T*>(top()); }
    /// The main menu up, its buttons at rest.
    void toTheMenu() {
        ASSERT_TRUE(framesUntil([&] { return topAs<MainMenuViewController>() != nullptr; }, 400));
        frames(60);
    }
    bool playing() const { return zd2::g_game.getState() == zd2::Game::PLAYING; }

    /// The middle of a HUD button in window points.
    static ui::Point hudButton(bool menu) {
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int x = 0; x < 480; x += 2)
            for (int y = 0; y < 320; y += 2) {
                const Vector2<float> p{float(x), float(y)};
                if (menu ? zd2::g_game.pickMenuButton(p) : zd2::g_game.pickResetButton(p)) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
            }
        return {(minX + maxX) / 2, 320 - (minY + maxY) / 2};
    }
    /// The middle of a view of the top screen in window points.
    ui::Point centreOf(int tag) const {
        auto v = top()->view()->viewWithTag(tag);
        return v ? v->superview()->convertPointToView(v->center(), nullptr) : ui::Point{-1, -1};
    }

    /// What shows between levels, in order ("new awards: <names>", "room score: <mine> / <best> / <par>"),
    /// each left by its next button once its panel has slid in, until the game screen is on top again.
    /// The network's introduction, shown once to a player who never joined, is left by No Thanks once
    /// its countdown has run and is counted in `introductions`, not listed.
    std::vector<std::string> passInterstitials() {
        std::vector<std::string> seen;
        for (int screens = 0; screens < 5 && !topAs<GameViewController>(); ++screens) {
            if (!framesUntil([&] {
                    return topAs<NewAwardsViewController>() || topAs<RoomScoreViewController>() ||
                           topAs<PlusVirginViewController>();
                }, 200))
                break;
            ui::ViewController* screen = top();
            if (topAs<PlusVirginViewController>()) {
                ++introductions;
                frames(200); // No Thanks counts down four seconds first
                tap(centreOf(PlusVirginViewController::kNoThanksTag));
                framesUntil([&] { return top() != screen; }, 100);
                continue;
            }
            if (auto* awards = topAs<NewAwardsViewController>()) {
                std::string names;
                for (unsigned award : awards->awards())
                    names += (names.empty() ? "" : ", ") + Awards::sharedAwards().localizedNameForAward(award);
                seen.push_back("new awards: " + names);
            } else if (auto* score = topAs<RoomScoreViewController>()) {
                auto text = [](const std::shared_ptr<ScoreView>& box) {
                    return box && box->score() ? *box->score() : std::string("?");
                };
                seen.push_back("room score: " + text(score->myScoreView()) + " / " + text(score->bestScoreView()) +
                               " / " + text(score->parScoreView()));
            }
            frames(40); // the panel slides in
            // A picture of the screen as it stands, for a person to look at (the last of each kind stays).
            if (auto picture = getScreenshot(*screen))
                picture->savePNG(test::testOutputPath(topAs<NewAwardsViewController>() ? "after_level_new_awards.png"
                                                                                        : "after_level_room_score.png"));
            tap(centreOf(5)); // next
            framesUntil([&] { return top() != screen; }, 100);
        }
        return seen;
    }

    /// The program's arguments for the presses so far.
    std::vector<std::string> programInput() const {
        std::vector<std::string> args;
        for (const Press& p : presses) {
            args.push_back("--touch");
            args.push_back(std::to_string(int(std::lround(p.at.x))) + "," + std::to_string(int(std::lround(p.at.y))) +
                           "@" + std::to_string(p.frame));
        }
        return args;
    }

    std::vector<Press> presses; ///< every press of this run, in order
    int introductions = 0;      ///< network introductions passed

private:
    void deliver() {
        const long now = frame();
        auto window = controller ? controller->window() : nullptr;
        for (; m_delivered < presses.size() * 2; ++m_delivered) {
            const Press& p = presses[m_delivered / 2];
            const bool down = m_delivered % 2 == 0;
            if ((down ? p.frame : p.frame + 2) > now)
                break;
            if (window)
                down ? window->touchDown(p.at) : window->touchUp(p.at);
        }
    }
    int m_input = 0;
    double m_start = 0;
    std::size_t m_delivered = 0;
};

/// The program run headless in a data folder of its own.
class Program {
public:
    Program() : m_path(platform::executableDir() + "/../app/zandoro2") {}
    bool exists() const { return std::filesystem::exists(m_path); }
    const std::string& path() const { return m_path; }

    /// Runs it for `frames` with the input; the screenshot goes to test-output/<shot>.png. Exit status.
    int run(long frames, const std::vector<std::string>& input, const std::string& shot) {
        return app_test::runHeadless(m_path, m_data.path(), frames, input, shot, screenshot);
    }
    /// The player's data the program saved (the "data" dictionary of its store), empty when none.
    plist::Dictionary playerData() const {
        std::ifstream in(m_data.path() + "/zandoro2/plusbackend2/default.data.plist", std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        plist::Value root;
        if (bytes.empty() || !plist::parse(bytes.data(), bytes.size(), root) || !root.dictionaryValue())
            return {};
        auto data = root.dictionaryValue()->find("data");
        if (data == root.dictionaryValue()->end() || !data->second.dictionaryValue())
            return {};
        return *data->second.dictionaryValue();
    }
    /// The value of a key in a group of the saved player data; null when there is none.
    static const plist::Value* entry(const plist::Dictionary& data, const std::string& group, const std::string& key) {
        auto g = data.find(group);
        if (g == data.end() || !g->second.dictionaryValue())
            return nullptr;
        auto k = g->second.dictionaryValue()->find(key);
        return k == g->second.dictionaryValue()->end() ? nullptr : &k->second;
    }
    /// A best score the program stored; 0 when none.
    int score(const std::string& level) const {
        const plist::Dictionary data = playerData();
        const plist::Value* value = entry(data, "scores", level);
        return value ? value->intValue() : 0;
    }
    std::string lastLevel() const {
        const plist::Dictionary data = playerData();
        const plist::Value* name = entry(data, "lastLevel", "levelName");
        return name && name->stringValue() ? *name->stringValue() : "";
    }
    /// RGB at a point of the last screenshot (the window has two pixels per point).
    std::array<int, 3> at(int x, int y) const { return app_test::rgbAtPoint(*screenshot, x, y); }

    ui::Image::Ptr screenshot;

private:
    std::string m_path;
    test::TempDir m_data;
};

::testing::Environment* const g_privateData = test::addPrivateDataFolder();

const ui::Point kContinueButton{240, 185}; // "New Game" before any level was played

/// The network number of the award for finishing the tutorial.
unsigned tutorialDoneAward() {
    for (unsigned index = 0; index < kAwardCount; ++index)
        if (std::string(g_awards_info[index].icon) == "TutorialDone.png")
            return index;
    return kAwardCount;
}

/// The tutorial's recorded solutions, in the room's order.
std::vector<Solution> tutorialSolutions() {
    std::vector<Solution> tutorial;
    for (const Solution& solution : content_test::recordedSolutions())
        if (solution.room == "Tutorial")
            tutorial.push_back(solution);
    return tutorial;
}

TEST_F(GameProgramTest, FromTheMainMenuTheTutorialPlaysLevelAfterLevelAndItsProgressSurvivesARestart) {
    EventLog log({"levelComplete", "levelRemoved"});
    startProgram();
    toTheMenu();
    tap(kContinueButton);
    ASSERT_TRUE(framesUntil([&] { return topAs<GameViewController>() != nullptr; }, 200));

    const std::vector<Solution> tutorial = tutorialSolutions();
    ASSERT_EQ(tutorial.size(), 6u);
    for (const Solution& solution : tutorial) {
        SCOPED_TRACE(solution.level);
        ASSERT_TRUE(framesUntil([&] { return playing(); }, 400));
        ASSERT_EQ(zd2::g_game.m_level_name, solution.level);
        const std::size_t wins = log.starting("levelComplete").size();
        // The recorded solutions in turn, each from a fresh start (the HUD's reset button); each
        // release falls on its frame of play.
        bool won = false;
        for (std::size_t n = 0; n < solution.alternatives.size() && !won; ++n) {
            if (n > 0)
                tap(hudButton(false));
            long played = 0;
            for (const Tap& shot : solution.alternatives[n]) {
                press({shot.x, 320 - shot.y}, shot.frame - played - 1);
                frames(shot.frame - played + 1);
                played = shot.frame + 1;
            }
            won = framesUntil([&] { return log.starting("levelComplete").size() > wins; }, solution.budget);
        }
        ASSERT_TRUE(won) << "no recorded solution won " << solution.level;
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, solution.shots());
        ASSERT_TRUE(framesUntil([&] { return log.starting("levelRemoved").size() > wins; }, 600));
        frames(2);
        // Awards earned on the way show between levels.
        const std::vector<std::string> between = passInterstitials();
        if (&solution != &tutorial.back()) {
            for (const std::string& screen : between)
                EXPECT_EQ(screen.rfind("new awards: ", 0), 0u) << screen;
            continue;
        }
        // The room's end: its award, then the room's score (the offline leaderboard has no best) and par.
        int total = 0;
        for (const Solution& s : tutorial)
            total += s.shots();
        ASSERT_EQ(between.size(), 2u);
        const std::optional<unsigned> tutorialDone = Awards::sharedAwards().findAwardIndexByPlusIndex(tutorialDoneAward());
        ASSERT_TRUE(tutorialDone);
        EXPECT_NE(between[0].find(Awards::sharedAwards().localizedNameForAward(*tutorialDone)), std::string::npos)
            << between[0];
        EXPECT_EQ(between[1], "room score: " + std::to_string(total) + " / - / 8");
    }
    EXPECT_LE(introductions, 1) << "the network's introduction shows once at most";
    // The room's end unlocks the next room, whose first level follows on the same game screen.
    const LevelDataSource& catalogue = *controller->levelData();
    ASSERT_TRUE(catalogue.roomIsComplete(0));
    ASSERT_TRUE(catalogue.roomIsUnlocked(1));
    const std::string next = catalogue.levelName(0, 1);
    EXPECT_NE(topAs<GameViewController>(), nullptr);
    EXPECT_EQ(zd2::g_game.m_level_name, next);
    frames(10);
    stop();

    // A restart keeps the best scores and the last level: the menu offers to continue, and Continue
    // plays the level that came after the tutorial.
    startProgram();
    toTheMenu();
    auto continueButton =
        std::dynamic_pointer_cast<ui::Button>(top()->view()->viewWithTag(MainMenuViewController::kContinueTag));
    ASSERT_NE(continueButton, nullptr);
    EXPECT_EQ(continueButton->currentTitle(), "Continue");
    for (unsigned level = 0; level < tutorial.size(); ++level)
        EXPECT_EQ(controller->levelData()->scoreForLevel(level, 0), tutorial[level].shots()) << tutorial[level].level;
    tap(kContinueButton);
    ASSERT_TRUE(framesUntil([&] { return topAs<GameViewController>() != nullptr; }, 200));
    EXPECT_EQ(zd2::g_game.m_level_name, next);
}

TEST_F(GameProgramTest, TheProgramPlaysTheTutorialFromItsMenuAndKeepsItsProgressOverRestarts) {
    Program program;
    // The program is built with the tests; a missing one is a broken build, not a reason to pass.
    ASSERT_TRUE(program.exists()) << "the program is not built: " << program.path();
    // Where the program's frames fall: the menu's button pressed on a frame, the level playable from
    // a later one, and the HUD's menu button.
    startProgram();
    toTheMenu();
    const long continueFrame = frame() + 1;
    tap(kContinueButton);
    ASSERT_TRUE(framesUntil([&] { return playing(); }, 600));
    const long playable = frame();
    const ui::Point menuButton = hudButton(true);
    stop();
    const std::vector<std::string> continueInput = {
        "--touch", std::to_string(int(kContinueButton.x)) + "," + std::to_string(int(kContinueButton.y)) + "@" +
                       std::to_string(continueFrame)};

    // One level a run, each run continuing where the last one stopped: a level's outro ends when its
    // last body has left, which a random spin makes vary from run to run, so a run cannot know ahead
    // when the next level would start. A level not won in a run is played again with its next solution.
    const std::vector<Solution> tutorial = tutorialSolutions();
    for (std::size_t index = 0; index < tutorial.size(); ++index) {
        const Solution& solution = tutorial[index];
        SCOPED_TRACE(solution.level);
        bool won = false;
        for (std::size_t n = 0; n < solution.alternatives.size() && !won; ++n) {
            std::vector<std::string> input = continueInput;
            long last = 0;
            for (const Tap& shot : solution.alternatives[n]) {
                // Released on its frame of play, as in this process.
                input.push_back("--touch");
                input.push_back(std::to_string(int(shot.x)) + "," + std::to_string(int(320 - shot.y)) + "@" +
                                std::to_string(playable + shot.frame - 1));
                last = shot.frame;
            }
            // Time for the flight, the win and the outro (about 130 frames); after the room's last level
            // also for the screens that follow it to slide in.
            const bool roomsEnd = index + 1 == tutorial.size();
            ASSERT_EQ(program.run(playable + last + solution.budget + (roomsEnd ? 300 : 200), input,
                                  roomsEnd ? "zandoro2_tutorial_end" : "zandoro2_tutorial_run"),
                      0);
            won = program.score(solution.level) == solution.shots();
        }
        ASSERT_TRUE(won) << "no recorded solution won " << solution.level << " in the program";
        if (index + 1 == tutorial.size()) {
            // The room's end shows its award first: the new awards screen's teal heading plate.
            ASSERT_NE(program.screenshot, nullptr);
            const auto heading = program.at(185, 40);
            EXPECT_TRUE(heading[1] > heading[0] + 30 && heading[2] > heading[0] + 20) << "the new awards heading";
        }
        const std::string expectedLast = index + 1 < tutorial.size() ? tutorial[index + 1].level : "";
        if (!expectedLast.empty()) {
            ASSERT_EQ(program.lastLevel(), expectedLast) << "the next run continues there";
        }
    }
    for (const Solution& solution : tutorial)
        EXPECT_EQ(program.score(solution.level), solution.shots()) << solution.level;
    EXPECT_NE(program.lastLevel(), "Warp Zone") << "the tutorial's end leads into the next room";

    // Restarted, the program continues at the last level: its title shows during the intro; the HUD's
    // menu button opens the pause menu over it.
    ASSERT_EQ(program.run(playable - 70, continueInput, "zandoro2_continue_intro"), 0);
    std::vector<std::string> pauseInput = continueInput;
    pauseInput.push_back("--touch");
    pauseInput.push_back(std::to_string(int(menuButton.x)) + "," + std::to_string(int(menuButton.y)) + "@" +
                         std::to_string(playable + 40));
    ASSERT_EQ(program.run(playable + 70, pauseInput, "zandoro2_pause_menu"), 0);
    ASSERT_NE(program.screenshot, nullptr);
    auto continuePlate = program.at(160, 160); // the wood of the pause menu's Continue plate
    EXPECT_GT(continuePlate[0], continuePlate[2] + 60) << "the pause menu is up";
}

TEST_F(GameProgramTest, TheRagdollsAwardShowsOnTheNewAwardsScreenWithBackAndWithoutNext) {
    std::filesystem::remove_all(platform::writableDir() + "/plusbackend2");
    startProgram();
    toTheMenu();
    auto* menu = topAs<MainMenuViewController>();
    auto ragdoll = std::dynamic_pointer_cast<TalkingAnimatedRagdollView>(
        menu->view()->viewWithTag(MainMenuViewController::kRagdollTag));
    ASSERT_NE(ragdoll, nullptr);
    Awards& awards = Awards::sharedAwards();
    const std::optional<unsigned> award = awards.findAwardIndexByPlusIndex(TalkingAnimatedRagdollView::kPokeAwardIndex);
    ASSERT_TRUE(award.has_value());
    ASSERT_FALSE(awards.awardIsUnlocked(*award)) << "a new player";
    for (int i = 0; i < 19; ++i)
        controller->userData()->incrementRagdollPokeCount();
    ragdoll->poke();
    frames(2);

    auto* screen = topAs<NewAwardsViewController>();
    ASSERT_NE(screen, nullptr) << "the twentieth poke shows its award at once";
    EXPECT_EQ(screen->awards(), std::vector<unsigned>{*award});
    EXPECT_TRUE(screen->nextButtonHidden());
    EXPECT_FALSE(screen->backButtonHidden()) << "the player goes back to the menu";
    EXPECT_NE(screen->backgroundImage(), nullptr) << "over a picture of the menu";
    EXPECT_EQ(screen->transitionDelegate().get(), static_cast<GameTransitionViewControllerDelegate*>(ragdoll.get()));
    screen->transitionDelegate()->transitionViewControllerFinished(*screen, {});
    frames(2);
    EXPECT_EQ(top(), menu) << "handed back, the ragdoll takes it off";
}

TEST_F(GameProgramTest, PauseResumeOptionsSkipResetAndBackToTheMenu) {
    // A new player: nothing played yet.
    std::filesystem::remove_all(platform::writableDir() + "/plusbackend2");
    EventLog log({"stopSimulation", "startLevel", "startSimulation"}, {"sendAnalyticsEvent"});
    startProgram();
    toTheMenu();
    tap(kContinueButton);
    ASSERT_TRUE(framesUntil([&] { return playing(); }, 400));
    ASSERT_EQ(zd2::g_game.m_level_name, "First Shot");
    frames(10);

    // Pause: the frozen game under the menu; Continue resumes the same level where it was.
    tap(hudButton(true));
    auto* pause = topAs<GameMenuViewController>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(g_glView->isAnimating());
    frames(20);
    log.note("-- resume");
    tap(centreOf(GameMenuViewController::kContinueTag));
    frames(20);
    ASSERT_NE(topAs<GameViewController>(), nullptr);
    EXPECT_TRUE(g_glView->isAnimating());
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::PLAYING);

    // Options from the pause menu return straight to the game.
    tap(hudButton(true));
    frames(20);
    tap(centreOf(GameMenuViewController::kOptionsTag));
    frames(20);
    ASSERT_NE(topAs<OptionsViewController>(), nullptr);
    tap({22, 21}); // the options' back button
    ASSERT_TRUE(framesUntil([&] { return topAs<GameViewController>() != nullptr; }, 100));
    EXPECT_EQ(zd2::g_game.m_level_name, "First Shot");

    // Skip: the next level plays in place.
    frames(5);
    tap(hudButton(true));
    frames(20);
    log.note("-- skip");
    tap(centreOf(GameMenuViewController::kSkipLevelTag));
    frames(20);
    ASSERT_NE(topAs<GameViewController>(), nullptr);
    EXPECT_EQ(zd2::g_game.m_level_name, "Walls Are Meant to Fall");
    ASSERT_TRUE(framesUntil([&] { return playing(); }, 400));

    // Reset: at once, without the intro.
    log.note("-- reset");
    tap(hudButton(false));
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::PLAYING);

    // Back to the main menu; Continue then plays the level left, afresh.
    tap(hudButton(true));
    frames(20);
    log.note("-- main menu");
    tap(centreOf(GameMenuViewController::kMainMenuTag));
    ASSERT_TRUE(framesUntil([&] { return topAs<MainMenuViewController>() != nullptr; }, 100));
    frames(80); // the menu's buttons take taps once its slide-in has ended
    log.note("-- continue");
    tap(kContinueButton);
    ASSERT_TRUE(framesUntil([&] { return topAs<GameViewController>() != nullptr; }, 200));
    EXPECT_EQ(zd2::g_game.m_level_name, "Walls Are Meant to Fall");
    EXPECT_EQ(zd2::g_game.getState(), zd2::Game::LEVEL_INTRO);

    auto after = [&](const std::string& mark) {
        std::vector<std::string> out;
        const auto& e = log.entries();
        auto it = std::find(e.begin(), e.end(), mark);
        for (++it; it < e.end() && it->rfind("-- ", 0) != 0; ++it)
            out.push_back(*it);
        return out;
    };
    EXPECT_EQ(after("-- resume"), std::vector<std::string>{}) << "resumed, not reloaded";
    EXPECT_EQ(after("-- skip"),
              (std::vector<std::string>{"sendAnalyticsEvent: SKIP_LEVEL?NAME=FIRST%20SHOT", "stopSimulation",
                                        "startLevel",
                                        "sendAnalyticsEvent: START_LEVEL?NAME=WALLS%20ARE%20MEANT%20TO%20FALL"}));
    EXPECT_EQ(after("-- reset"), (std::vector<std::string>{
                                     "sendAnalyticsEvent: RESET_LEVEL?NAME=WALLS%20ARE%20MEANT%20TO%20FALL",
                                     "stopSimulation", "startSimulation"}));
    EXPECT_EQ(after("-- continue"),
              (std::vector<std::string>{"stopSimulation", "startLevel",
                                        "sendAnalyticsEvent: START_LEVEL?NAME=WALLS%20ARE%20MEANT%20TO%20FALL"}));
}

} // namespace
} // namespace app_test
