// A cannon and its geom holding numbers no sensible level gives them (NaN, infinities, numbers far past
// any screen), aimed and fired by the level's script and by the player's touches: the game plays on,
// every frame ends, the menu button still answers and the level can be left. Each case plays in a child
// process under an alarm, so that a frame that never ends fails its case instead of holding up the suite.

#include "core/event.h"
#include "game_play_fixture.h"
#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "gameplay/hud.h"
#include "services/camera.h"
#include "services/globals.h"
#include "support/ends_in_a_child.h"
#include "world/cannon.h"
#include "world/object_manager.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zd2 {
namespace {

using play_test::GamePlayTest;
using play_test::kSmallLevel;

/// The ways a cannon is aimed: by its level's script (while the level loads, or every frame from the
/// cannon's own update) and by the player (a tap, a drag across the screen).
enum Route : unsigned {
    kAimAtLoad = 1,
    kScriptAim = 2,
    kScriptFire = 4,
    kTap = 8,
    kDrag = 16,
    kEveryRoute = 31,
};

/// The level lines that set up the script's routes.
std::string routeLines(unsigned routes) {
    std::string lines = "local cannon = object_mgr:getObjectWithName('cannon')\n";
    if (routes & kAimAtLoad)
        lines += "Cannon.aim(cannon, { x = 300, y = 200 })\n";
    std::string update;
    if (routes & kScriptAim)
        update += "Cannon.aim(c, { x = 300, y = 200 }) ";
    if (routes & kScriptFire)
        update += "if Cannon.fire(c, { x = 300, y = 200 }) then shots = (shots or 0) + 1 end ";
    if (!update.empty())
        lines += "cannon:setProperty('update', 'function(c) " + update + "end')\n";
    return lines;
}

/// A number as a level writes it.
struct Value {
    const char* name;
    const char* lua;
};

void PrintTo(const Value& value, std::ostream* out) {
    *out << value.lua;
}

class CannonNumbersTest : public GamePlayTest {
protected:
    /// Plays the small level with the settings added, aims by the routes, presses the menu button and
    /// leaves the level: "" when all of it happened, else what did not. Run in a child: it may not end.
    std::string playsOn(const std::string& settings, unsigned routes) {
        m_level = m_dir.write("cannon.lvl", std::string(kSmallLevel) + settings + routeLines(routes));
        startLevel();
        if (g_game.levelLoadFailed())
            return "the level did not load";
        runUntil([] { return g_game.getState() != Game::LEVEL_INTRO; }, 2.0 * g_level_intro_duration);
        if (g_game.getState() != Game::PLAYING)
            return "the intro did not end";
        play(5);

        const Vector2<float> target(300.0f, 200.0f);
        if (routes & kTap) {
            screenTouch("onTouchDown", calcScreenCoord(target));
            screenTouch("onTouchUp", calcScreenCoord(target));
            play(15);
        }
        if (routes & kDrag) {
            const Vector2<float> from(40.0f, 60.0f), to(440.0f, 280.0f);
            screenTouch("onTouchDown", from);
            for (int step = 1; step <= 10; ++step) {
                screenTouch("onTouchMoved", from + (to - from) * (step / 10.0f));
                play(1);
            }
            screenTouch("onTouchUp", to);
        }
        play(50);
        if (g_game.getState() != Game::PLAYING && g_game.getState() != Game::LEVEL_OUTRO)
            return "play stopped";
        m_rotation = cannonRotation();
        m_script_shots = levelGlobal("shots");
        m_touch_shots = g_game.m_ragdolls_fired;

        test::EventRecorder menu("onMenuButton");
        const Vector2<float> button = menuButton();
        screenTouch("onTouchDown", button, 0.0);
        screenTouch("onTouchUp", button, 1.0);
        if (g_game.getState() == Game::PLAYING && menu.count() != 1)
            return "the menu button did not answer";

        evt::publish("stopSimulation");
        evt::publish("clearLevel");
        if (g_game.getState() != Game::IDLE || game_world::objectCount() != 0)
            return "the level was not left";
        return "";
    }

    /// Runs the frames, each to its end.
    void play(int frames) {
        runUntil([&frames] { return frames-- == 0; }, 1e9);
    }

    static float cannonRotation() {
        const Cannon* cannon = asCannon(game_world::activeCannon());
        return cannon != nullptr ? cannon->m_rotation : NAN;
    }

    /// A touch at screen pixels, which a camera of no finite number cannot give from game pixels.
    static void screenTouch(const char* event, Vector2<float> p, double time = -1.0) {
        Touch t{p.x, p.y, 1, time};
        evt::doPublish(event, &t);
    }

    /// Screen pixels within the menu button, wherever the HUD stands.
    static Vector2<float> menuButton() {
        const float x = static_cast<float>(g_menu_pos[g_game.m_hud_flip ? 1 : 0] + 4);
        for (int y = 0; y <= g_screen_ref_size.y; ++y)
            if (g_game.pickMenuButton({x, static_cast<float>(y)}))
                return {x, static_cast<float>(y)};
        return {-1.0f, -1.0f};
    }

    // What play left, for a test to see that its route was taken.
    float m_rotation = NAN;     ///< the cannon's aim
    std::string m_script_shots; ///< shots the level's script fired ("nil" for none)
    int m_touch_shots = 0;      ///< shots the player fired
};

/// A cannon whose range turns it round past what a float can count in turns: play goes on whichever
/// way it is aimed, and the aim lands within one turn.
class CannonRangeRouteTest : public CannonNumbersTest,
                             public ::testing::WithParamInterface<std::tuple<Value, Route>> {};

TEST_P(CannonRangeRouteTest, AimingPastTheFloatsPlaysOn) {
    const auto& [limit, route] = GetParam();
    const std::string settings =
        std::string("object_mgr:getObjectWithName('cannon'):setProperties({ angle_range_limit = ") +
        limit.lua + " })\n";
    const auto outcome = test::endsInAChild([&]() -> std::string {
        if (std::string fault = playsOn(settings, route); !fault.empty())
            return fault;
        // Aimed from where the level put it (30 degrees) to base ± limit, wrapped into one turn.
        if (!(std::fabs(m_rotation) <= 3.1415927f) || std::fabs(m_rotation - 0.5235988f) < 1e-3f)
            return "the aim " + std::to_string(m_rotation);
        if (route == kScriptFire && m_script_shots == "nil")
            return "the script fired nothing";
        if ((route == kTap || route == kDrag) && m_touch_shots == 0)
            return "the player fired nothing";
        return "";
    });
    EXPECT_EQ(outcome, test::ChildEnd::Passed);
}

std::string routeName(const ::testing::TestParamInfo<std::tuple<Value, Route>>& info) {
    const std::string limit = std::get<0>(info.param).name;
    switch (std::get<1>(info.param)) {
    case kAimAtLoad:
        return limit + "AimedAtLoad";
    case kScriptAim:
        return limit + "AimedByTheScript";
    case kScriptFire:
        return limit + "FiredByTheScript";
    case kTap:
        return limit + "Tapped";
    default:
        return limit + "Dragged";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, CannonRangeRouteTest,
    ::testing::Combine(::testing::Values(Value{"Minus1e38", "-1e38"}, Value{"Minus1e10", "-1e10"}),
                       ::testing::Values(kAimAtLoad, kScriptAim, kScriptFire, kTap, kDrag)),
    routeName);

/// One number of the cannon or of its geom, set to one value.
struct Setting {
    const char* object; ///< "cannon" or "geom"
    const char* name;
    const char* pattern; ///< the property's Lua value, with V for the number
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << setting.object << " " << setting.name;
}

const Setting kSettings[] = {
    {"cannon", "angle_range_limit", "V"},
    {"cannon", "rotation", "V"},
    {"cannon", "inactive_rotation", "V"},
    {"cannon", "camera_position", "{ x = V, y = V }"},
    {"cannon", "camera_zoom", "V"},
    {"cannon", "color", "{ r = V, g = V, b = V, a = V }"},
    {"cannon", "density", "V"},
    {"cannon", "surface_friction", "V"},
    {"cannon", "surface_softness", "V"},
    {"cannon", "surface_bounciness", "V"},
    {"geom", "position", "{ x = V, y = V }"},
    {"geom", "rotation", "V"},
    {"geom", "size", "{ x = V, y = V }"},
    {"geom", "size_visible", "{ x = V, y = V }"},
    {"geom", "color", "{ r = V, g = V, b = V, a = V }"},
};

const Value kValues[] = {{"NaN", "0/0"},         {"Infinity", "1/0"},    {"MinusInfinity", "-1/0"},
                         {"1e38", "1e38"},       {"Minus1e38", "-1e38"}, {"1e10", "1e10"},
                         {"Minus1e10", "-1e10"}, {"MinusZero", "-0.0"}};

class CannonNumberTest : public CannonNumbersTest,
                         public ::testing::WithParamInterface<std::tuple<Setting, Value>> {};

TEST_P(CannonNumberTest, AimedAndFiredEveryWayThePlayGoesOn) {
    const auto& [setting, value] = GetParam();
    std::string property = setting.pattern;
    for (size_t at = property.find('V'); at != std::string::npos; at = property.find('V', at))
        property.replace(at, 1, value.lua);
    const std::string object = std::string(setting.object) == "geom"
                                   ? "object_mgr:getObjectWithName('cannon'):getChildren()[1]"
                                   : "object_mgr:getObjectWithName('cannon')";
    const std::string settings = object + ":setProperties({ " + setting.name + " = " + property + " })\n";
    EXPECT_EQ(test::endsInAChild([&] { return playsOn(settings, kEveryRoute); }), test::ChildEnd::Passed)
        << settings;
}

std::string numberName(const ::testing::TestParamInfo<std::tuple<Setting, Value>>& info) {
    std::string name = std::string(std::get<0>(info.param).object) + "_" + std::get<0>(info.param).name;
    return name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Numbers, CannonNumberTest,
                         ::testing::Combine(::testing::ValuesIn(kSettings), ::testing::ValuesIn(kValues)),
                         numberName);

} // namespace
} // namespace zd2
