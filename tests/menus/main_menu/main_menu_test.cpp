// The main menu on a manual clock: where its views are and when, what each button opens, one screen
// per tap however often it is tapped, the level Continue plays, its title, its gears and the badge.

#include "../catalogue/fake_level_data_source.h"
#include "core/random.h"
#include "menus/about/about_view_controller.h"
#include "menus/main_menu/main_menu_view_controller.h"
#include "menus/main_menu/talking_animated_ragdoll_view.h"
#include "menus/options/options_view_controller.h"
#include "menus/screen_routes.h"
#include "online/library/vantrel_library_application_addon_base.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layer.h"
#include "shell/kit/badge_view.h"
#include "shell/kit/loading_overlay_view.h"
#include "support/menus/menu_screen_test.h"

#include <gtest/gtest.h>

namespace {

namespace ui = platform::ui;
using catalogue_test::FakeLevelDataSource;
using catalogue_test::FakeRoom;
using menus_test::NamedScreen;
using menus_test::TextRecorder;
using Menu = MainMenuViewController;

/// A game screen that remembers which level it plays.
class GameScreen : public NamedScreen {
public:
    // The name "game" is what the stack comparisons list for this screen; the level is kept so
    // that a pushed screen still tells what it was opened with.
    explicit GameScreen(LevelIndexPath level) : NamedScreen("game"), level(level) {}
    LevelIndexPath level;
};

class MainMenuTest : public menus_test::MenuScreenTest {
protected:
    // Returned as the route's own type, so that a test that has emptied the routes can put this
    // one back later.
    static decltype(ScreenRoutes::options) opensOptions() {
        return [](ui::Image::Ptr) { return OptionsViewController::create(); };
    }

    // The base fixture is set up first, then the routes are filled in. Each route builds a fresh
    // controller per call, so a screen pushed twice by mistake shows up twice in the stack.
    void SetUp() override {
        MenuScreenTest::SetUp();
        ScreenRoutes& screens = routes();
        screens.options = opensOptions();
        screens.about = [] { return AboutViewController::create(); };
        // The expectations here run in every test that opens the level select: it must get the
        // menu's own catalogue, and must not be told to start at once, since on Continue the menu
        // pushes the game itself through the game route.
        screens.levelSelect = [this](LevelDataSource::Ptr levelData, bool startImmediately) {
            EXPECT_EQ(levelData, catalogue);
            EXPECT_FALSE(startImmediately);
            return std::make_shared<NamedScreen>("levelselect");
        };
        // Every call is recorded before the screen is made, so played gives both how many games
        // were opened and which level each one got.
        screens.game = [this](LevelIndexPath level, LevelDataSource::Ptr) {
            played.push_back(level);
            return std::make_shared<GameScreen>(level);
        };
        screens.gameLibrary = [] { return std::make_shared<NamedScreen>("library"); };
    }

    // Names the real controllers by their type for the stack comparisons. The order of the casts
    // does not matter as long as none of these classes derives from another.
    std::string nameOf(const ui::ViewController& c) const override {
        if (dynamic_cast<const Menu*>(&c))
            return "menu";
        if (dynamic_cast<const OptionsViewController*>(&c))
            return "options";
        if (dynamic_cast<const AboutViewController*>(&c))
            return "about";
        return "screen";
    }

    /// Pushes the menu as the start-up does and lets it slide in.
    void showMenu(bool settle = true) {
        menu = Menu::create(catalogue);
        navigation->pushViewController(menu, false);
        // 1.4 s lies past the last arrival at 1.28 s and past the moment the buttons begin to take
        // taps, so after a settled showMenu a tap works.
        if (settle)
            step(1.4);
    }
    // Looked up anew on each call, because the menu may drop its view and build another; a view
    // kept from before would then be the old one.
    std::shared_ptr<ui::View> tagged(int tag) { return menu->view()->viewWithTag(tag); }
    // This is the model value, which jumps to its target as soon as a slide starts. Where a view
    // is drawn during the slide is in presentation().center.
    ui::Point center(int tag) { return tagged(tag)->center(); }
    /// The tagged button's action, whatever the screen's touches.
    void press(int tag) {
        std::static_pointer_cast<ui::Button>(tagged(tag))->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
    std::string title(int tag) { return std::static_pointer_cast<ui::Button>(tagged(tag))->titleForState(ui::ControlState::Normal); }

    // Two rooms of two levels each and no stored last level, so Continue reads "New Game" until a
    // test stores one.
    std::shared_ptr<FakeLevelDataSource> catalogue = std::make_shared<FakeLevelDataSource>(
        std::vector<FakeRoom>{{"Tutorial", {"First", "Second"}}, {"Tin Room", {"Tin One", "Tin Two"}}});
    std::shared_ptr<Menu> menu;
    std::vector<LevelIndexPath> played;
    TextRecorder sounds{"playSound"};
    TextRecorder analytics{"sendAnalyticsEvent"};
};

// Compares the drawn position with the model position before the clock moves, then follows the
// drawn positions to their places. The two gears have equal start and end points, as they do not
// slide.
TEST_F(MainMenuTest, ViewsStartAtTheirStartPointsAndSlideInToTheirPlaces) {
    showMenu(false);
    const struct {
        int tag;
        ui::Point start, shown;
    } views[] = {{Menu::kLogoTag, {240, 160}, {240, 73}},
                 {Menu::kContinueTag, {580, 185}, {240, 185}},
                 {Menu::kLevelSelectTag, {-140, 239}, {240, 239}},
                 {Menu::kOptionsTag, {605, 295}, {240, 295}},
                 {Menu::kRightButtonTag, {430, 390}, {430, 295}}, // 324 less half the 58-point button
                 {Menu::kLeftPanelTag, {66, 375}, {66, 241}},
                 {Menu::kThickGearTag, {18, -55}, {18, -55}},
                 {Menu::kThinGearTag, {460, 341}, {460, 341}}};
    // No time has passed since the push, so the presentation must still be at the start point
    // although the model already holds the end point.
    for (const auto& v : views) {
        EXPECT_EQ(tagged(v.tag)->presentation().center, v.start) << "tag " << v.tag;
        EXPECT_EQ(center(v.tag), v.shown) << "tag " << v.tag << ": the model value is set at once";
    }
    EXPECT_TRUE(tagged(Menu::kBackgroundTag));
    auto ragdoll = tagged(Menu::kRagdollTag);
    ASSERT_TRUE(ragdoll);
    EXPECT_EQ(ragdoll->superview(), tagged(Menu::kLeftPanelTag).get());
    // The height adds up to 158, so with its centre at 241 the panel in place reaches from 162 to
    // 320.
    EXPECT_EQ(tagged(Menu::kLeftPanelTag)->bounds().size, (ui::Size{134, 83 + 64 + 11}));

    // The logo arrives after 1 s, Level Select and Options last, after 1.28 s.
    runUntil(1.0);
    // One moment that tells the slides apart: the logo is exactly in place while Level Select is
    // still on its way.
    EXPECT_EQ(tagged(Menu::kLogoTag)->presentation().center, (ui::Point{240, 73}));
    EXPECT_NE(tagged(Menu::kLevelSelectTag)->presentation().center, (ui::Point{240, 239}));
    runUntil(1.3);
    for (const auto& v : views)
        EXPECT_EQ(tagged(v.tag)->presentation().center, v.shown) << "tag " << v.tag;
}

// The two checks at 1.2 s and 1.35 s bracket the end of the slide-in at 1.28 s. A button that took
// taps earlier could start a slide-out in the middle of the slide-in.
TEST_F(MainMenuTest, ButtonsTakeTapsOnlyOnceTheSlideInHasEnded) {
    showMenu(false);
    for (int tag : {Menu::kContinueTag, Menu::kLevelSelectTag, Menu::kOptionsTag, Menu::kRightButtonTag})
        EXPECT_FALSE(tagged(tag)->isUserInteractionEnabled()) << tag;
    runUntil(1.2);
    EXPECT_FALSE(tagged(Menu::kOptionsTag)->isUserInteractionEnabled());
    runUntil(1.35);
    for (int tag : {Menu::kContinueTag, Menu::kLevelSelectTag, Menu::kOptionsTag, Menu::kRightButtonTag})
        EXPECT_TRUE(tagged(tag)->isUserInteractionEnabled()) << tag;
}

TEST_F(MainMenuTest, EachButtonOpensItsScreenAfterTheSlideOutAndBackReturns) {
    // A null sound means that no sound is checked for that button, not that it must be silent.
    const struct {
        int tag;
        const char* screen;
        const char* sound;
    } buttons[] = {{Menu::kLevelSelectTag, "levelselect", "snd/enter_options_&_level_screen.wav"},
                   {Menu::kOptionsTag, "options", nullptr},
                   {Menu::kRightButtonTag, "about", "snd/enter_about_screen.wav"}};
    showMenu();
    for (const auto& b : buttons) {
        // Cleared each round so that the counts of one below belong to this round; otherwise the
        // sound of coming back would count 1, 2, 3.
        sounds.clear();
        tap(center(b.tag));
        EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"})) << "pushed when the slide-out ends";
        // Read straight after the tap: the model already holds the slide-out target, although the
        // screen itself is pushed later.
        EXPECT_EQ(center(Menu::kLogoTag), (ui::Point{240, -105.5f}));
        EXPECT_EQ(center(Menu::kRightButtonTag), (ui::Point{430, 361}));
        EXPECT_EQ(tagged(Menu::kThickGearTag)->alpha(), 0);
        EXPECT_EQ(center(Menu::kThickGearTag), (ui::Point{18, -55})) << "gears fade, they do not move";
        if (b.sound) {
            EXPECT_EQ(sounds.count(b.sound), 1) << b.screen;
        }
        // Half a second lets the slide-out end, and the further step gives the push that follows
        // it a pass to run in.
        step(0.5);
        step();
        EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", b.screen}));
        navigation->popViewController(false);
        EXPECT_EQ(sounds.count("snd/enter_main_screen.wav"), 1) << "the menu says it is back";
        step(1.4);
        EXPECT_EQ(center(Menu::kLogoTag), (ui::Point{240, 73}));
        EXPECT_EQ(tagged(Menu::kThickGearTag)->alpha(), 1);
    }
    // The analytics are not cleared between rounds, so one count over all three buttons also shows
    // that the other two do not send this event.
    EXPECT_EQ(analytics.count("ABOUT_BUTTON"), 1);
}

// The first tap claims the menu, and everything after it must be ignored until the menu is shown
// again. The direct presses matter because disabled touches alone would not stop them.
TEST_F(MainMenuTest, ADoubleTapOpensOneScreen) {
    showMenu();
    tap(center(Menu::kOptionsTag));
    tap(center(Menu::kOptionsTag));
    tap(center(Menu::kLevelSelectTag)); // a different button while leaving: nothing either
    press(Menu::kOptionsTag); // nor a second press that bypasses the touches
    press(Menu::kRightButtonTag);
    // A full second is twice what the slide-out gets elsewhere, so a second push waiting behind
    // the first would have shown up in the stack.
    runUntil(clock.now() + 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "options"}));

    navigation->popViewController(false);
    step(1.4);
    tap(center(Menu::kOptionsTag));
    step(0.6);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "options"})) << "the menu works again once shown";
}

TEST_F(MainMenuTest, ContinueTappedTwicePushesOneLevelSelectAndOneGame) {
    showMenu();
    // Taken once before the first touch, so that both taps land on the same point whatever the
    // menu does in between.
    const ui::Point p = center(Menu::kContinueTag);
    // Two taps in one pass, then a call that bypasses the touches.
    window->touchDown(p);
    // The touches go straight to the window, with no step between them, so the second tap arrives
    // before any work put off by the first has run.
    window->touchUp(p);
    window->touchDown(p);
    window->touchUp(p);
    press(Menu::kContinueTag);
    // The loading box shows for one pass before the level loads.
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
    // The box must be the last subview, which places it above all the menu's other views.
    EXPECT_TRUE(std::dynamic_pointer_cast<LoadingOverlayView>(menu->view()->subviews().back()));
    step();
    step(0.5);
    // One tap gives two pushes, the level select below and the game on top, which is why leaving
    // the game does not lead back to the menu.
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "levelselect", "game"}));
    EXPECT_EQ(played.size(), 1u);
    // Leaving the game lands on the level select.
    navigation->popViewController(false);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "levelselect"}));
}

// Calls the static choice directly, with no menu built. A stored level wins if its room and name
// are both found and the room is playable; otherwise the first level of the first room that is
// open and not empty is taken, or nothing.
TEST_F(MainMenuTest, ContinuePlaysTheLastLevelOrTheFirstPlayableOne) {
    using Path = LevelIndexPath;
    // The stored pair is room id, then level name; the expected path is room index, then level
    // index. For "B", "b1" that gives {1, 1}. When the level is gone from room B the answer is {0,
    // 0}, the first playable level overall, and not B's own first level.
    const struct {
        const char* name;
        std::vector<FakeRoom> rooms;
        std::optional<std::pair<std::string, std::string>> last;
        OptionalLevelIndexPath expected;
    } cases[] = {
        {"nothing stored", {{"A", {"a0", "a1"}}, {"B", {"b0"}}}, std::nullopt, Path{0, 0}},
        {"the last level", {{"A", {"a0", "a1"}}, {"B", {"b0", "b1"}}}, {{"B", "b1"}}, Path{1, 1}},
        {"its room is gone", {{"A", {"a0"}}}, {{"Gone", "b1"}}, Path{0, 0}},
        {"the level is gone", {{"A", {"a0"}}, {"B", {"b0"}}}, {{"B", "b9"}}, Path{0, 0}},
        {"no rooms at all", {}, {{"A", "a0"}}, std::nullopt},
        {"the first room is empty", {{"A", {}}, {"B", {"b0"}}}, std::nullopt, Path{1, 0}},
        {"the first room is locked", {{"A", {"a0"}, true, false}, {"B", {"b0"}}}, std::nullopt, Path{1, 0}},
        {"the last level's room is locked", {{"A", {"a0"}}, {"B", {"b0"}, true, false}}, {{"B", "b0"}}, Path{0, 0}},
        {"nothing can be played", {{"A", {"a0"}, true, false}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The store outlives each case, so both keys are deleted first; otherwise a case with
        // nothing stored would see the pair of the case before.
        zd2::UserData::getStore()->deleteKey("roomId", "lastLevel");
        zd2::UserData::getStore()->deleteKey("levelName", "lastLevel");
        if (c.last)
            zd2::UserData().setLastLevel(c.last->first, c.last->second);
        FakeLevelDataSource source(c.rooms);
        EXPECT_EQ(Menu::levelToContinue(source, zd2::UserData()), c.expected) << c.name;
    }
}

TEST_F(MainMenuTest, ContinueWithNothingToPlayOpensTheLevelSelectOnly) {
    // The menu shares this catalogue, and it is emptied before the menu is created, so no level is
    // found from the start.
    catalogue->m_rooms.clear();
    showMenu();
    tap(center(Menu::kContinueTag));
    step();
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "levelselect"}));
    EXPECT_TRUE(played.empty());
    for (const auto& sub : menu->view()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<LoadingOverlayView>(sub)) << "the loading box is gone";
}

TEST_F(MainMenuTest, WithoutTheScreensInstalledTheMenuStaysUsable) {
    // Empties every route, so that each button meets a missing one. The menu must neither push
    // anything nor stay locked in the action it had begun.
    routes() = {};
    showMenu();
    tap(center(Menu::kContinueTag));
    step();
    tap(center(Menu::kLevelSelectTag));
    tap({50, 300}); // More Games
    tap(center(Menu::kOptionsTag));
    step(1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu"}));
    // An action that opens nothing has to end itself, since no screen will come back to release
    // the menu; the tap on Options below depends on it.
    EXPECT_FALSE(menu->isActionUnderway());
    // Still taking taps: a route that is there opens its screen.
    routes().options = opensOptions();
    tap(center(Menu::kOptionsTag));
    step(0.6);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "options"}));
}

TEST_F(MainMenuTest, AMemoryWarningUnderAnotherScreenLetsTheViewAndItsPicturesGo) {
    showMenu();
    // The first warning comes while the menu is on top and must leave its view alone; the same
    // call further down, with a screen above it, must drop the view.
    ui::ViewController::broadcastMemoryWarning();
    ASSERT_TRUE(menu->isViewLoaded()) << "the menu on show keeps its view";
    // Held weakly, so the test itself does not keep the picture alive and expired() tells whether
    // the menu and the cache have both let go.
    std::weak_ptr<ui::Image> logo = std::static_pointer_cast<ui::ImageView>(tagged(Menu::kLogoTag))->image();
    tap(center(Menu::kLevelSelectTag));
    step(0.5);
    step();
    ASSERT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "levelselect"}));

    ui::ViewController::broadcastMemoryWarning();
    EXPECT_FALSE(menu->isViewLoaded()) << "under another screen the view goes";
    EXPECT_TRUE(logo.expired()) << "and the pictures only it showed leave the cache";

    // Back on top, the menu is built again at its start points and slides in as at start-up.
    navigation->popViewController(false);
    ASSERT_TRUE(menu->isViewLoaded());
    // The start point of the logo, not its place, which shows that the rebuilt view runs the whole
    // slide-in again.
    EXPECT_EQ(tagged(Menu::kLogoTag)->presentation().center, (ui::Point{240, 160}));
    step(1.4);
    EXPECT_EQ(tagged(Menu::kLogoTag)->presentation().center, (ui::Point{240, 73}));
    EXPECT_EQ(title(Menu::kContinueTag), "New Game");
}

TEST_F(MainMenuTest, TheContinueTitleFollowsThePlayerData) {
    showMenu();
    EXPECT_EQ(title(Menu::kContinueTag), "New Game");
    zd2::UserData().setLastLevel("Tutorial", "Second");
    // The test publishes the reload itself after storing the level, and the title is read with no
    // step between, so the menu must update inside the event.
    zd2::UserData::onUserDataReloaded.publish(zd2::UserData());
    EXPECT_EQ(title(Menu::kContinueTag), "Continue") << "a reload of the player data updates it at once";
    tap(center(Menu::kContinueTag));
    step();
    // forLevel takes the level first and the room second: "Second" is level 1 of room 0. The
    // braces used for paths in the table above go the other way round.
    EXPECT_EQ(played, (std::vector<LevelIndexPath>{LevelIndexPath::forLevel(1, 0)}));
    EXPECT_EQ(title(Menu::kLevelSelectTag), "Level Select");
    EXPECT_EQ(title(Menu::kOptionsTag), "Options");
    EXPECT_EQ(title(Menu::kRightButtonTag), "About");
}

TEST_F(MainMenuTest, GearsTurnWhileTheMenuShowsAndFreezeWhereTheyAre) {
    showMenu();
    auto thick = tagged(Menu::kThickGearTag);
    auto thin = tagged(Menu::kThinGearTag);
    ASSERT_TRUE(thick->layer().animationForKey("spin"));
    EXPECT_DOUBLE_EQ(thick->layer().animationForKey("spin")->duration, 15);
    EXPECT_DOUBLE_EQ(thin->layer().animationForKey("spin")->duration, 9);
    // Each gear makes at least one full turn per cycle, 6.28 being just under two pi; the opposite
    // signs make them turn in opposite directions.
    EXPECT_GT(thick->layer().animationForKey("spin")->to, 6.28f);
    EXPECT_LT(thin->layer().animationForKey("spin")->to, -6.28f);
    step(3.75); // a quarter turn of the thick gear
    // Read from the presentation before the tap, as the running spin changes the drawn angle and
    // not the model's transform.
    const float angle = thick->presentation().transform.decompose().angle;
    tap(center(Menu::kOptionsTag));
    // Removing the spin would let the gear jump back to its model angle, so the drawn angle has to
    // be written into the transform, which the next check reads.
    EXPECT_FALSE(thick->layer().animationForKey("spin"));
    EXPECT_NEAR(thick->transform().decompose().angle, angle, 0.05f) << "frozen where it stood";
    step(0.6);
    EXPECT_FALSE(thin->layer().animationForKey("spin"));
}

// The timer must go at the tap, before the slide-out, and return as soon as the menu is on top
// again. The ten seconds between show that no wave starts under another screen.
TEST_F(MainMenuTest, TheRagdollWavesOnlyWhileTheMenuShows) {
    showMenu();
    auto ragdoll = std::static_pointer_cast<TalkingAnimatedRagdollView>(tagged(Menu::kRagdollTag));
    EXPECT_TRUE(ragdoll->hasWaveTimer());
    tap(center(Menu::kOptionsTag));
    EXPECT_FALSE(ragdoll->hasWaveTimer()) << "stopped before leaving";
    step(10);
    EXPECT_FALSE(ragdoll->isAnimating());
    navigation->popViewController(false);
    EXPECT_TRUE(ragdoll->hasWaveTimer());
}

TEST_F(MainMenuTest, WithAnAppearanceSeedTheRagdollWavesAtTheSameMomentsEachTimeTheMenuShows) {
    struct SeedForTheTest {
        // The seed is shared by all menus, so the destructor clears it even when an ASSERT leaves
        // the test early, and later tests do not inherit it.
        SeedForTheTest() { Menu::setAppearanceSeed(20261214u); }
        ~SeedForTheTest() { Menu::setAppearanceSeed(std::nullopt); }
    } seed;
    // When the ragdoll's first four waves start, in seconds after the menu appeared. Its lines play on
    // (this machine may have no sound at all): whether one still plays when the next is due must not
    // matter either.
    auto waves = [this] {
        auto ragdoll = std::static_pointer_cast<TalkingAnimatedRagdollView>(tagged(Menu::kRagdollTag));
        const double shown = clock.now();
        std::vector<double> at;
        // The limit of 60 s ends the loop if the waves stop coming; the size check after the call
        // then fails instead of the test hanging.
        while (at.size() < 4 && clock.now() - shown < 60) {
            const int before = ragdoll->waveCount();
            step(0.05);
            // A wave is noticed at the end of the step it began in, so each noted time can be up
            // to 0.05 s late. That is why the two runs are compared with a tolerance of 0.051.
            if (ragdoll->waveCount() != before)
                at.push_back(clock.now() - shown);
        }
        return at;
    };
    // Not settled, so that the first run is timed from the moment of appearing, just as the second
    // is after the pop.
    showMenu(false);
    const std::vector<double> first = waves();
    ASSERT_EQ(first.size(), 4u);
    tap(center(Menu::kOptionsTag));
    step(0.6);
    // Moves the shared random numbers to another state, so equal times in the second run cannot
    // come from that generator merely carrying on.
    rnd::seed(99); // meanwhile a level or another screen drew numbers of its own
    navigation->popViewController(false);
    const std::vector<double> again = waves();
    ASSERT_EQ(again.size(), 4u);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(again[i], first[i], 0.051) << "wave " << i; // a step either way, as the steps fall
}

TEST_F(MainMenuTest, TheNewGamesBadgeShowsTheLibraryCountUntilMoreGamesIsTapped) {
    // Set before showMenu, because the menu asks for the count when its view is built.
    routes().newGamesCount = [] { return std::optional<int>(3); };
    showMenu();
    auto badge = std::dynamic_pointer_cast<BadgeView>(tagged(Menu::kBadgeTag));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "3");
    EXPECT_EQ(badge->superview(), tagged(Menu::kLeftPanelTag).get());
    // The centre is 3 plus half the width, so the badge's left edge stays at 3 however wide its
    // text makes it.
    EXPECT_FLOAT_EQ(badge->center().x, 3 + badge->bounds().width() / 2);
    EXPECT_FLOAT_EQ(badge->center().y, 85);
    VantrelLibraryApplicationAddonBase::onUpdateHasNewContent().publish(12); // a download brought twelve
    EXPECT_EQ(badge->text(), "12") << "the same badge, new text";

    tap({50, 300}); // More Games
    // The badge goes at the tap itself, and coming back to the same view does not restore it.
    EXPECT_FALSE(tagged(Menu::kBadgeTag));
    EXPECT_EQ(analytics.count("VTLIBRARY_OPENED"), 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"splash", "menu", "library"})) << "pushed at once, animated";
    step(0.5);
    navigation->popViewController(false);
    EXPECT_FALSE(tagged(Menu::kBadgeTag)) << "back only when the view is built again";
}

TEST_F(MainMenuTest, NoBadgeWithoutACountUntilTheLibraryAnnouncesNewGames) {
    // The route is there but has no count to give, which must show no badge at all rather than one
    // reading zero.
    routes().newGamesCount = [] { return std::optional<int>(); };
    showMenu();
    EXPECT_FALSE(tagged(Menu::kBadgeTag));

    // A download that ends while the menu is up.
    const int added = 2;
    // The event carries a pointer to the count, and the const_cast is there because the parameter
    // is not const; the menu has to read the value during the call, here 2.
    evt::doPublish("onVantrelLibraryHasUpdate", const_cast<int*>(&added));
    auto badge = std::dynamic_pointer_cast<BadgeView>(tagged(Menu::kBadgeTag));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "2");

    // A menu that has gone hears nothing more.
    std::weak_ptr<Menu> gone = menu;
    navigation->popViewController(false);
    // The fixture's own reference must go too, or the menu would live on; the two seconds after it
    // let any delayed work that still holds the menu finish.
    menu.reset();
    step(2);
    ASSERT_TRUE(gone.expired());
    // Passes if nothing breaks: a subscription left behind by the menu would be called here after
    // its owner is gone.
    evt::doPublish("onVantrelLibraryHasUpdate", const_cast<int*>(&added));
}

TEST_F(MainMenuTest, ASlideInWithTheViewsInPlaceMovesNothing) {
    showMenu();
    // Without animation the model values take the slide-out positions at once, with no step of the
    // clock.
    menu->setState(CustomAnimationSupport::kStateOut, false);
    EXPECT_EQ(center(Menu::kContinueTag), (ui::Point{240, 360}));
    EXPECT_EQ(center(Menu::kLeftPanelTag), (ui::Point{66, 377}));
    menu->setState(CustomAnimationSupport::kStateIn, false);
    EXPECT_EQ(tagged(Menu::kContinueTag)->presentation().center, (ui::Point{240, 185}));
    // Puts one gear out of place on purpose, so the next slide-in has something to correct while
    // the other views already stand where they belong.
    tagged(Menu::kThinGearTag)->setCenter({0, 0});
    menu->setState(CustomAnimationSupport::kStateIn, true);
    // Checked on the presentation right after an animated slide-in: the button must not jump back
    // to its start point at 580 and slide in again.
    EXPECT_EQ(tagged(Menu::kContinueTag)->presentation().center, (ui::Point{240, 185}));
    EXPECT_EQ(center(Menu::kThinGearTag), (ui::Point{460, 341})) << "sliding in puts the gears back";
    menu->setState(7, false);
    EXPECT_EQ(center(Menu::kContinueTag), (ui::Point{240, 185})) << "an unknown state does nothing";
}

} // namespace
