// The pause menu over the real game: its view, the fly-in and fly-out, and its five actions with one
// tap, one action.

#include "game_fixture.h"
#include "menus/custom_animation_support.h"
#include "media/opengl/pixel_scale.h"
#include "menus/game/game_menu_view_controller.h"

#include <cmath>
#include <numbers>

namespace game_test {
namespace {

using Tag = GameMenuViewController::Tag;

/// A screen that slides its contents, noting the states it was put in.
class SlidingScreen : public ui::ViewController, public CustomAnimationSupport {
public:
    explicit SlidingScreen(std::string kind) : kind(std::move(kind)) {}
    // The state is noted as "1", or as "1 animated" when it was to slide there, so an expected
    // plain "1" also says that no animation was asked for.
    void setState(int state, bool animated) override {
        states.push_back(std::to_string(state) + (animated ? " animated" : ""));
    }
    // Compared by the routes below, so that one class can stand for the main menu as well as for
    // the level select.
    std::string kind;
    std::vector<std::string> states;
};

class PauseMenuTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        ScreenRoutes& screens = routes();
        // The menu finds a screen on the stack by asking this of it: null means "not this one",
        // both for a screen of another class and for a sliding screen of the other kind.
        screens.asMainMenu = [](ui::ViewController& screen) -> CustomAnimationSupport* {
            auto* sliding = dynamic_cast<SlidingScreen*>(&screen);
            return sliding && sliding->kind == "main menu" ? sliding : nullptr;
        };
        screens.asLevelSelect = [](ui::ViewController& screen) -> CustomAnimationSupport* {
            auto* sliding = dynamic_cast<SlidingScreen*>(&screen);
            return sliding && sliding->kind == "level select" ? sliding : nullptr;
        };
        // Keeps the picture and the screen it hands out, so a null options member also tells a
        // test that this route was not taken.
        screens.options = [this](ui::Image::Ptr background) {
            optionsBackground = background;
            options = std::make_shared<BelowScreen>();
            return options;
        };
    }

    /// main menu > level select > game (level) > pause menu, the game playing before the menu came.
    void openMenu(unsigned level = 1, OptionalLevelIndexPath skipTo = LevelIndexPath{0, 2}) {
        navigation->pushViewController(mainMenu, false);
        navigation->pushViewController(levelSelect, false);
        // The game screen takes ownership of the strategy; the raw pointer kept here is good only
        // as long as that game screen holds it.
        auto strategy = std::make_unique<ScriptedStrategy>();
        script = strategy.get();
        // Both answers are the same level, or both are empty when there is nothing to skip to, so
        // the menu is offered the level that a skip then leads to.
        script->next = skipTo ? GameTransitionResult(*skipTo) : GameTransitionResult();
        script->skip = script->next;
        game = pushGame(level, std::move(strategy));
        ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
        // The tap makes two passes between press and release and none after, so the menu is on top
        // but its flight has not had a pass yet.
        tapMenuButton();
        menu = std::dynamic_pointer_cast<GameMenuViewController>(navigation->topViewController());
        ASSERT_NE(menu, nullptr);
    }
    // Twenty passes of 0.025 s make half a second, by which the tests expect a flight in or out to
    // be over.
    void flyIn() { passes(20); }
    /// A tap at the middle of a view of the menu.
    void tapView(int tag) {
        auto v = menu->view()->viewWithTag(tag);
        ASSERT_NE(v, nullptr);
        // A centre is given in the coordinates of the view's parent, so the conversion starts
        // there; the null target stands for the window, where tap() takes its points. The centre
        // is the resting place even while the button is still on its way.
        ui::Point p = v->superview()->convertPointToView(v->center(), nullptr);
        tap(p.x, p.y);
    }

    std::shared_ptr<SlidingScreen> mainMenu = std::make_shared<SlidingScreen>("main menu");
    std::shared_ptr<SlidingScreen> levelSelect = std::make_shared<SlidingScreen>("level select");
    std::shared_ptr<GameViewController> game;
    // Not owned; replaced each time openMenu() runs.
    ScriptedStrategy* script = nullptr;
    std::shared_ptr<GameMenuViewController> menu;
    std::shared_ptr<ui::ViewController> options;
    ui::Image::Ptr optionsBackground;
};

float angleOf(const ui::View& v) {
    const auto t = v.transform();
    // A turn by an angle puts its cosine in a and its sine in b, so atan2 gives the angle back
    // with its sign: a = 0 and b = 1 make pi / 2.
    return std::atan2(t.b, t.a);
}

TEST_F(PauseMenuTest, ButtonsWaitTwistedBelowTheScreenThenRiseUntwistedUnderTheVeil) {
    openMenu();
    const float pi = std::numbers::pi_v<float>;
    auto mask = menu->view()->viewWithTag(Tag::kMaskTag);
    auto fade = menu->view()->viewWithTag(Tag::kFadeLayerTag);
    // Right after the push: parked and twisted, the veil clear.
    EXPECT_FLOAT_EQ(mask->presentation().alpha, 0);
    EXPECT_FLOAT_EQ(fade->presentation().alpha, 0);
    for (int tag : {Tag::kContinueTag, Tag::kOptionsTag, Tag::kLevelSelectTag}) {
        auto b = menu->view()->viewWithTag(tag);
        EXPECT_EQ(b->presentation().center, menu->parkedCenter(tag)) << tag;
        // The twist may go either way, so only its size is checked. It lies within pi / 8 of pi /
        // 5, that is between 13.5 and 58.5 degrees, with a little slack for float rounding.
        const float turn = std::fabs(std::atan2(b->presentation().transform.b, b->presentation().transform.a));
        EXPECT_GE(turn, pi / 5 - pi / 8 - 1e-4f) << tag;
        EXPECT_LE(turn, pi / 5 + pi / 8 + 1e-4f) << tag;
    }
    // The two corner buttons have no basic twist, only the varying part of up to pi / 8 or 22.5
    // degrees, so they may also come out almost straight.
    for (int tag : {Tag::kMainMenuTag, Tag::kSkipLevelTag}) {
        auto b = menu->view()->viewWithTag(tag);
        const float turn = std::fabs(std::atan2(b->presentation().transform.b, b->presentation().transform.a));
        EXPECT_LE(turn, pi / 8 + 1e-4f) << tag;
    }

    flyIn();
    EXPECT_FLOAT_EQ(mask->presentation().alpha, GameMenuViewController::kMaskAlpha);
    EXPECT_FLOAT_EQ(fade->presentation().alpha, 1);
    // Resting places: the column under the title, each 30 points below the one above it.
    auto title = menu->view()->viewWithTag(Tag::kTitleTag);
    const float titleBottom = title->frame().origin.y + title->frame().size.height;
    auto frameOf = [&](int tag) { return menu->view()->viewWithTag(tag)->frame(); };
    EXPECT_FLOAT_EQ(frameOf(Tag::kContinueTag).origin.y + 29, titleBottom + 56);
    auto bottom = [&](int tag) { return frameOf(tag).origin.y + frameOf(tag).size.height; };
    EXPECT_FLOAT_EQ(frameOf(Tag::kLevelSelectTag).origin.y + 29, bottom(Tag::kContinueTag) + 30);
    EXPECT_FLOAT_EQ(frameOf(Tag::kOptionsTag).origin.y + 29, bottom(Tag::kLevelSelectTag) + 30);
    EXPECT_EQ(menu->view()->viewWithTag(Tag::kMainMenuTag)->center(), (ui::Point{63, 273.5f}));
    EXPECT_EQ(menu->view()->viewWithTag(Tag::kSkipLevelTag)->center(), (ui::Point{422, 273.5f}));
    for (int tag : {Tag::kContinueTag, Tag::kOptionsTag, Tag::kLevelSelectTag, Tag::kMainMenuTag, Tag::kSkipLevelTag})
        EXPECT_FLOAT_EQ(angleOf(*menu->view()->viewWithTag(tag)), 0) << tag;

    // The title is the game's text picture shown flipped; the room logo at 0.58 of its size, centred.
    EXPECT_FLOAT_EQ(title->center().y, 80);
    // A vertical scale of -1 is what turns the picture upright.
    EXPECT_FLOAT_EQ(title->transform().d, -1);
    EXPECT_GT(title->bounds().width(), 100);
    auto logo = menu->view()->viewWithTag(Tag::kRoomLogoTag);
    EXPECT_FLOAT_EQ(logo->center().x, 240);
    EXPECT_FLOAT_EQ(logo->frame().origin.y, 5);
    auto roomLogo = levelData->roomLogo(0);
    ASSERT_NE(roomLogo, nullptr);
    EXPECT_NEAR(logo->bounds().width(), 0.58f * roomLogo->size().width, 0.01f);
    for (const auto& [tag, text] : std::vector<std::pair<int, std::string>>{{Tag::kContinueTag, "Continue"},
                                                                          {Tag::kOptionsTag, "Options"},
                                                                          {Tag::kSkipLevelTag, "Skip Level"},
                                                                          {Tag::kLevelSelectTag, "Level Select"},
                                                                          {Tag::kMainMenuTag, "Main Menu"}})
        EXPECT_EQ(std::dynamic_pointer_cast<ui::Button>(menu->view()->viewWithTag(tag))->currentTitle(), text);
}

TEST_F(PauseMenuTest, ContinueAndTheVeilFlyOutThenResumeTheGameWhereItWas) {
    for (int tag : {int(Tag::kContinueTag), int(Tag::kMaskTag)}) {
        SCOPED_TRACE(tag);
        openMenu();
        flyIn();
        zd2::g_game.m_ragdolls_fired = 7; // stands for the shots fired so far
        // The log is opened only once the menu is in, so the events of starting the level are not
        // in it, and any entry would mean that the game was stopped or loaded anew.
        EventLog log({"stopSimulation", "startLevel"});
        if (tag == Tag::kMaskTag)
            tap(420, 150); // on the veil, away from the buttons
        else
            tapView(tag);
        // No pass has run since the release, so the menu must still be there: the action waits for
        // the fly-out and is not done by the tap itself.
        EXPECT_EQ(top(), menu.get()) << "the fly-out comes first";
        passes(20);
        EXPECT_EQ(top(), game.get());
        EXPECT_TRUE(log.entries().empty()) << "not reloaded";
        EXPECT_EQ(zd2::g_game.m_ragdolls_fired, 7);
        EXPECT_TRUE(gameView->isAnimating());
        // Back to the bottom screen, so that the second round builds the same stack as the first.
        navigation->popToViewController(below.get(), false);
    }
}

TEST_F(PauseMenuTest, SkipTwiceSkipsOneLevel) {
    openMenu(1);
    flyIn();
    EventLog log({}, {"sendAnalyticsEvent"});
    tapView(Tag::kSkipLevelTag);
    // The second tap comes while the first one's fly-out is under way, and has to be dropped.
    tapView(Tag::kSkipLevelTag);
    passes(20);
    // The event carries the name of the level that is left, with each space written as %20, not
    // the name of the level the skip leads to.
    EXPECT_EQ(log.starting("sendAnalyticsEvent: SKIP_LEVEL"),
              (std::vector<std::string>{"sendAnalyticsEvent: SKIP_LEVEL?NAME=WALLS%20ARE%20MEANT%20TO%20FALL"}));
    EXPECT_EQ(std::count(script->asked.begin(), script->asked.end(), "skip 0.1"), 1);
    EXPECT_EQ(top(), game.get());
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 2}));
    EXPECT_EQ(zd2::g_game.m_level_name, "Swing Time");
}

TEST_F(PauseMenuTest, AClickWhileTheMenuFliesInDoesNothingAndTheSameClickOnceItIsInActs) {
    // A double click on the HUD's menu button: its second click lands where Skip Level rests (or on
    // the veil) while the buttons are still rising.
    const struct {
        int tag;           ///< where the second click lands
        double afterPress; ///< seconds after the first click went down
    } clicks[] = {{Tag::kSkipLevelTag, 0.05},
                  {Tag::kSkipLevelTag, 0.25},
                  {Tag::kSkipLevelTag, 0.43},
                  {Tag::kMaskTag, 0.3}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(std::to_string(click.tag) + " at " + std::to_string(click.afterPress) + " s");
        openMenu(1);
        // openMenu() ends with the release, two passes of 0.025 s after the press, so the press
        // lies 0.05 s back.
        const double pressed = now() - 0.05; // the menu button's tap is held for two passes
        // Turns the wanted moment into whole passes: for 0.25 s after the press, 0.20 s are left,
        // which is 8 passes; for 0.43 s, 0.38 / 0.025 = 15.2 rounds to 15. Rounding also takes up
        // the small errors of the clock's sums.
        passes(int(std::lround((pressed + click.afterPress - now()) / 0.025)));
        // The flight starts with the release, 0.05 s after the press. Should the flight ever be
        // made shorter than these clicks need, the test stops here and does not pass for the wrong
        // reason.
        ASSERT_LT(now(), pressed + 0.05 + GameMenuViewController::kFlyDuration) << "still flying in";
        auto clickAtItsPlace = [&] {
            if (click.tag == Tag::kMaskTag)
                tap(420, 150); // on the veil, away from the buttons
            else
                tapView(click.tag);
        };
        clickAtItsPlace();
        // Long enough for the flight to end and for an action to follow, so a click that was
        // merely put off would show up as well.
        passes(20);
        EXPECT_EQ(top(), menu.get());
        EXPECT_FALSE(menu->isActionUnderway());
        EXPECT_EQ(std::count(script->asked.begin(), script->asked.end(), "skip 0.1"), 0);
        EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 1}));

        clickAtItsPlace();
        passes(20);
        EXPECT_EQ(top(), game.get()) << "the menu is in: the click acts";
        // Skip Level moves on to 0.2, while the veil acts as Continue and stays on 0.1.
        const LevelIndexPath after =
            click.tag == Tag::kSkipLevelTag ? LevelIndexPath{0, 2} : LevelIndexPath{0, 1};
        EXPECT_EQ(game->currentLevel(), after);
        navigation->popToViewController(below.get(), false);
    }
}

TEST_F(PauseMenuTest, SkipThenOptionsNeverSkipsUnderTheOptions) {
    openMenu(1);
    flyIn();
    tapView(Tag::kSkipLevelTag);
    tapView(Tag::kOptionsTag);
    passes(20);
    // Only the route sets this member, so null means that the options were never asked for.
    EXPECT_EQ(options, nullptr) << "the second button did nothing";
    EXPECT_EQ(top(), game.get());
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 2}));

    // And the other way round: the options come, and no skip happens under them.
    navigation->popToViewController(below.get(), false);
    openMenu(1);
    flyIn();
    tapView(Tag::kOptionsTag);
    // The options tap has already claimed the menu, so this one must not reach the strategy, which
    // would change the level underneath.
    tapView(Tag::kSkipLevelTag);
    passes(20);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(top(), options.get());
    EXPECT_EQ(game->currentLevel(), (LevelIndexPath{0, 1}));
    EXPECT_EQ(std::count(script->asked.begin(), script->asked.end(), "skip 0.1"), 0);
}

TEST_F(PauseMenuTest, OptionsGoStraightOverTheGameWithTheMenusPicture) {
    openMenu();
    flyIn();
    tapView(Tag::kOptionsTag);
    passes(20);
    ASSERT_EQ(top(), options.get());
    EXPECT_EQ(optionsBackground, menu->backgroundImage());
    const auto& stack = navigation->viewControllers();
    // The game lies directly under the options, so the menu itself has left the stack and does not
    // come back when they close.
    EXPECT_EQ(stack[stack.size() - 2].get(), game.get()) << "leaving the options returns to the game";
}

TEST_F(PauseMenuTest, WithoutANextLevelSkipIsGrayAndCannotBePressed) {
    openMenu(5, std::nullopt);
    flyIn();
    auto skip = std::dynamic_pointer_cast<ui::Button>(menu->view()->viewWithTag(Tag::kSkipLevelTag));
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_EQ(skip->titleColorForState(ui::ControlState::Normal), ui::Color::darkGray());
    // The veil resumes the game when tapped, so the menu staying on top also shows that a tap on
    // the disabled button does not fall through to it.
    tapView(Tag::kSkipLevelTag);
    passes(20);
    EXPECT_EQ(top(), menu.get());
    EXPECT_FALSE(menu->isActionUnderway());
}

TEST_F(PauseMenuTest, LevelSelectAndMainMenuWalkBackDownTheStack) {
    openMenu();
    flyIn();
    tapView(Tag::kLevelSelectTag);
    // The states are read before any pass: the screens below are put in place by the tap itself,
    // so they are right when the pop uncovers them.
    EXPECT_EQ(mainMenu->states, (std::vector<std::string>{"0"}));
    EXPECT_EQ(levelSelect->states, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(navigation->isTransitioning()) << "popped with animation";
    passes(20);
    EXPECT_EQ(top(), levelSelect.get());
    EXPECT_TRUE(gameView->isUserInteractionEnabled());

    // The same two screens serve the second half, so their notes are emptied first.
    mainMenu->states.clear();
    levelSelect->states.clear();
    openMenu();
    flyIn();
    tapView(Tag::kMainMenuTag);
    tapView(Tag::kLevelSelectTag);
    passes(20);
    EXPECT_EQ(top(), mainMenu.get());
    EXPECT_EQ(mainMenu->states, (std::vector<std::string>{"1"}));
    // Neither the way to the main menu nor the dropped second tap puts the level select in a
    // state.
    EXPECT_TRUE(levelSelect->states.empty());
}

TEST_F(PauseMenuTest, WithTwoLevelSelectsOnTheStackBothArePutInPlaceAndTheFirstComesBack) {
    auto second = std::make_shared<SlidingScreen>("level select");
    navigation->pushViewController(mainMenu, false);
    navigation->pushViewController(levelSelect, false);
    navigation->pushViewController(second, false);
    game = pushGame(1, std::make_unique<ScriptedStrategy>());
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    tapMenuButton();
    menu = std::dynamic_pointer_cast<GameMenuViewController>(navigation->topViewController());
    ASSERT_NE(menu, nullptr);
    flyIn();
    tapView(Tag::kLevelSelectTag);
    passes(20);
    EXPECT_EQ(mainMenu->states, (std::vector<std::string>{"0"}));
    EXPECT_EQ(levelSelect->states, (std::vector<std::string>{"1"}));
    EXPECT_EQ(second->states, (std::vector<std::string>{"1"}));
    // The pop goes to the level select nearest the bottom of the stack, which takes the second one
    // away with the game and the menu.
    EXPECT_EQ(top(), levelSelect.get());
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "the screen below, the main menu, the first level select";
}

TEST_F(PauseMenuTest, WithoutTheScreenOnTheStackLevelSelectAndMainMenuDoNothing) {
    // The stack holds only the bottom screen, the game and the menu, so the routes find neither a
    // main menu nor a level select in it.
    auto game = pushGame(0, std::make_unique<ScriptedStrategy>());
    ASSERT_TRUE(passUntil([] { return zd2::g_game.getState() == zd2::Game::PLAYING; }));
    tapMenuButton();
    auto pause = std::dynamic_pointer_cast<GameMenuViewController>(navigation->topViewController());
    ASSERT_NE(pause, nullptr);
    passes(20);
    // The action is sent to the button directly, so the result does not depend on where a tap
    // would land.
    for (int tag : {Tag::kLevelSelectTag, Tag::kMainMenuTag})
        std::static_pointer_cast<ui::Button>(pause->view()->viewWithTag(tag))
            ->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    passes(20);
    EXPECT_EQ(top(), pause.get());
    // An action that found no screen must not stay marked as under way, or the menu would drop
    // every later tap.
    EXPECT_FALSE(pause->isActionUnderway()) << "the menu still takes a tap";
}

TEST_F(PauseMenuTest, TheTitleHasTheSameSizeInPointsWhenTheGameDrawsAtTwoPixelsPerPoint) {
    // The scale is shared by the whole program, so it is put back to 1 before the size is
    // returned. The view is asked for while the scale still applies, so that its title is drawn at
    // it.
    auto titleAt = [&](float pixelsPerPoint) {
        opengl::setPixelsPerPoint(pixelsPerPoint);
        auto pause = GameMenuViewController::create(LevelIndexPath{0, 0}, std::nullopt, levelData);
        const ui::Size size = pause->view()->viewWithTag(Tag::kTitleTag)->bounds().size;
        opengl::setPixelsPerPoint(1);
        return size;
    };
    auto game = pushGame(0, std::make_unique<ScriptedStrategy>());
    const ui::Size one = titleAt(1);
    const ui::Size two = titleAt(2);
    EXPECT_GT(one.width, 100);
    // A title measured in pixels would come out about twice as wide, 200 in place of 100, far
    // outside the 3 points allowed.
    EXPECT_NEAR(two.width, one.width, 3);
    EXPECT_NEAR(two.height, one.height, 3);
}

/// The playable credits' variant: no levels of a catalogue, a title of its own, no Skip Level.
class CreditsMenu : public GameMenuViewController {
public:
    // No current level, no next one and no catalogue: the base class has to build its view with a
    // null data source, and the room logo then stays empty, with a width of 0.
    CreditsMenu() : GameMenuViewController(std::nullopt, std::nullopt, nullptr) {}
    ui::Image::Ptr getLevelTitleImage() override { return imageFromGameText(zd2::g_game.getTitleImage("Credits")); }
    void loadView() override {
        // The base class makes the buttons here, so it must run before the skip button can be
        // hidden.
        GameMenuViewController::loadView();
        skipButton()->setHidden(true);
    }
};

TEST_F(PauseMenuTest, ASubclassWithoutLevelsReplacesTheTitleAndHidesSkip) {
    auto credits = std::make_shared<CreditsMenu>();
    // Pushed straight over the bottom screen, so Continue has no game screen to return to and
    // simply uncovers what lies below.
    navigation->pushViewController(credits, false);
    passes(20);
    EXPECT_TRUE(credits->view()->viewWithTag(Tag::kSkipLevelTag)->isHidden());
    EXPECT_GT(credits->view()->viewWithTag(Tag::kTitleTag)->bounds().width(), 10);
    EXPECT_FLOAT_EQ(credits->view()->viewWithTag(Tag::kRoomLogoTag)->bounds().width(), 0);
    std::static_pointer_cast<ui::Button>(credits->view()->viewWithTag(Tag::kContinueTag))
        ->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    passes(20);
    EXPECT_EQ(top(), below.get());
}

} // namespace
} // namespace game_test
