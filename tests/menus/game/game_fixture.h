#pragma once
// The game screen on the real game: the game started once per program on the offscreen context, the
// game view in a window under a navigation controller, the shipped catalogue, the player's data in a
// temporary file, and one hand-stepped clock for the run loop and the game's timer.

#include "core/event.h"
#include "core/storage/file_backend.h"
#include "core/timer.h"
#include "core/vector2.h"
#include "gameplay/game.h"
#include "gameplay/user_data.h"
#include "menus/catalogue/advanced_bundle_level_data_source.h"
#include "menus/catalogue/memoizing_level_data_source.h"
#include "menus/custom_animation_support.h"
#include "menus/game/game_menu_view_controller.h"
#include "menus/game/game_view_controller.h"
#include "menus/progression/game_transition_strategy.h"
#include "menus/screen_routes.h"
#include "platform/clock.h"
#include "platform/ui/animator.h"
#include "platform/ui/compositor.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/run_loop.h"
#include "platform/ui/window.h"
#include "shell/zandoro2_gl_view.h"
#include "support/core/event_log.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace game_test {

namespace ui = platform::ui;

using test::EventLog;

/// A strategy whose answers the test sets; it notes what it was asked.
class ScriptedStrategy : public GameTransitionStrategy {
public:
    GameTransitionResult skippingLevel(const LevelIndexPath& level) override {
        asked.push_back("skip " + describe(level));
        return skip;
    }
    GameTransitionResult completedLevel(const LevelIndexPath& level) override {
        asked.push_back("completed " + describe(level));
        return completed;
    }
    GameTransitionResult nextLevelFrom(const LevelIndexPath& level) override {
        asked.push_back("next " + describe(level));
        return next;
    }
    void started(const LevelIndexPath& level) override { asked.push_back("started " + describe(level)); }

    static std::string describe(const LevelIndexPath& level) {
        return std::to_string(level.room) + "." + std::to_string(level.level);
    }

    GameTransitionResult skip;
    GameTransitionResult completed;
    GameTransitionResult next;
    std::vector<std::string> asked;
};

/// A plain screen, the one the game screen is pushed over; it slides nothing when put in a state.
class BelowScreen : public ui::ViewController, public CustomAnimationSupport {
public:
    void setState(int, bool) override {}
};

/// A screen of an interstitial chain that only is what it is.
struct ChainScreen : GameTransitionViewControllerTarget {
    std::shared_ptr<ui::ViewController> transitionViewController() override { return controller; }
    std::shared_ptr<ui::ViewController> controller = std::make_shared<BelowScreen>();
};
using ChainScreenPtr = std::shared_ptr<GameTransitionViewControllerTarget>;
inline std::shared_ptr<ChainScreen> chainScreen() {
    return std::make_shared<ChainScreen>();
}
inline ChainScreenPtr asTarget(const std::shared_ptr<ChainScreen>& screen) {
    return screen;
}

class GameScreenTest : public test::GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        platform::setClockHook([this] { return m_now; });
        ui::RunLoop::main().reset();
        ui::RunLoop::main().setClock([this] { return m_now; });
        ui::Animator::shared().reset();
        // The game starts once per program, as in the application.
        static bool initialized = false;
        if (!initialized) {
            zd2::g_game.initializeEvent.publish();
            initialized = true;
        }
        timer::init(); // the game's timer counts from the test's clock
        zd2::UserData::init(new storage::FileBackend(m_dir.file("userdata.plist"), true));
        // Only the pause menu opens by itself; a test adds the routes it watches.
        ScreenRoutes table;
        table.pauseMenu = [](OptionalLevelIndexPath current, OptionalLevelIndexPath next,
                              LevelDataSource::Ptr levelData) {
            return GameMenuViewController::create(current, next, std::move(levelData));
        };
        m_routes = std::make_unique<ScreenRoutes::Installed>(std::move(table));

        window = std::make_shared<ui::Window>();
        gameView = Zandoro2GLView::create();
        ASSERT_NE(gameView, nullptr);
        g_glView = gameView.get();
        below = std::make_shared<BelowScreen>();
        navigation = std::make_shared<ui::NavigationController>(below);
        window->addSubview(navigation->view());
        navigation->viewWillAppear(false);
        navigation->viewDidAppear(false);

        levelData = std::make_shared<MemoizingLevelDataSource>(
            std::vector<LevelDataSource::Ptr>{std::make_shared<AdvancedBundleLevelDataSource>()});
        static_cast<MemoizingLevelDataSource&>(*levelData).primeCache();
    }

    void TearDown() override {
        navigation.reset();
        window.reset();
        ui::Animator::shared().reset();
        ui::RunLoop::main().reset();
        zd2::g_game.stopSimulationEvent.publish();
        zd2::g_game.clearLevelEvent.publish();
        gameView.reset();
        levelData.reset();
        zd2::UserData::release();
        m_routes.reset();
        platform::setClockHook(nullptr);
        timer::init();
        GLFixture::TearDown();
    }

    /// One pass of the run loop `dt` seconds later (a frame of the game when its driver runs).
    void pass(double dt = 0.025) {
        m_now += dt;
        ui::RunLoop::main().runPass();
        window->layoutIfNeeded(); // as the application does before it draws
    }
    void passes(int count, double dt = 0.025) {
        for (int i = 0; i < count; ++i)
            pass(dt);
    }
    /// Passes until `done` answers true, at most `limit`; false when it never did.
    bool passUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            pass();
        }
        return done();
    }
    double now() const { return m_now; }
    /// Puts the clock at `t` seconds (later than now) without a pass.
    void setNow(double t) { m_now = t; }

    /// A game screen for the tutorial's level (index) pushed over the screen below, without animation.
    std::shared_ptr<GameViewController> pushGame(unsigned level, std::unique_ptr<GameTransitionStrategy> strategy = nullptr) {
        auto game = std::make_shared<GameViewController>(LevelIndexPath{0, level}, levelData, std::move(strategy));
        navigation->pushViewController(game, false);
        return game;
    }

    /// A press and release at a window point (top-left origin), held for two passes; what the release
    /// starts has not had a pass yet.
    void tap(float x, float y) {
        window->touchDown({x, y});
        pass();
        pass();
        window->touchUp({x, y});
    }
    /// A press and release on the game at a point of the 480 × 320 screen with the origin at the bottom
    /// left, as the recorded solutions give them, delivered between two frames.
    void shoot(float x, float y) {
        window->touchDown({x, 320 - y});
        window->touchUp({x, 320 - y});
    }
    /// Taps on the game's HUD buttons, at the middle of what the game takes as each button.
    void tapMenuButton() {
        ui::Point p = hudButton(true);
        tap(p.x, p.y);
    }
    void tapResetButton() {
        ui::Point p = hudButton(false);
        tap(p.x, p.y);
    }
    /// The middle of a HUD button's hit area in window points (top-left origin).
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

    ui::ViewController* top() const { return navigation->topViewController().get(); }
    /// The routes installed for the test.
    ScreenRoutes& routes() { return m_routes->routes(); }

    /// Draws the window as it is now and saves it as <test output>/<name>.png.
    std::string saveWindow(const std::string& name) {
        ui::Compositor compositor;
        compositor.render(*window, width(), height());
        return savePNG(name);
    }

    std::shared_ptr<ui::Window> window;
    Zandoro2GLView::Ptr gameView;
    std::shared_ptr<BelowScreen> below;
    std::shared_ptr<ui::NavigationController> navigation;
    LevelDataSource::Ptr levelData;

private:
    double m_now = 1000;
    test::TempDir m_dir;
    std::unique_ptr<ScreenRoutes::Installed> m_routes;
};

} // namespace game_test
