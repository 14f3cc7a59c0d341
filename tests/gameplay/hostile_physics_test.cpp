// Level scripts that feed the physics values it cannot take: gravity that is not a number or huge,
// velocities of 1e30, far positions, huge bombs, wells, regions and motors. Each level plays seconds of
// frames as the frame driver plays them; the collision space never sees an unusable body (it would
// stop the program), and the gravity a script sets stays usable.

#include "gameplay/game.h"
#include "gameplay/game_world.h"
#include "platform/log.h"
#include "services/globals.h"
#include "support/gameplay/game_env.h"
#include "world/physics_guard.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace zd2 {
namespace {

// Loads deliberately extreme Lua levels into the global game and checks that it still plays
// afterwards with usable gravity. Each table row supplies a snippet that is appended to one base
// script, loaded through the event bus and then run for a fixed number of update and physics
// rounds. The snippets use the base's locals s, c and c2, so the base text has to come first. A
// separate plain test calls setGravity directly, with no level. Both work on the shared g_game and
// g_gravity, so state carries over from one test to the next within a process.
const char* const kBase = "local s = support\n"
                          "s.ground('ground')\n"
                          "s.cannon('cannon', 70, 70, 40, { active = true })\n"
                          "s.target('target', 420, 200, 48)\n"
                          "local c = s.crate('crate', 300, 48, 32, 32)\n"
                          "local c2 = s.crate('crate2', 340, 48, 32, 32)\n";

// The name becomes the suffix of the generated test's name, so it must be unique in the table and
// hold only letters, digits or underscores.
struct HostileLevel {
    const char* name;
    const char* script;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const HostileLevel& level, std::ostream* out) {
    *out << level.name;
}

class HostilePhysicsTest : public ::test::GameLuaTest, public ::testing::WithParamInterface<HostileLevel> {
protected:
    // Every round is handed the same fixed step, so a run covers the same simulated time however
    // fast the machine is.
    void frames(int count) {
        const double dt = g_ode_step_size;
        for (int i = 0; i < count; ++i) {
            g_game.update(&dt);
            g_game.performPhysics();
        }
    }
};

TEST_P(HostilePhysicsTest, PlaysOnWithoutStoppingTheProgram) {
    // Set up before the load, so that lines logged while the script builds its bodies are counted
    // too.
    platform::LogCapture log;
    const std::string text = std::string(kBase) + GetParam().script + "\n";
    // Built from the string's own buffer, which is why the text is a named local that lives to the
    // end of the test.
    InMemoryLevel level{text.data(), static_cast<unsigned>(text.size())};
    evt::publish("stopSimulation");
    evt::doPublish("loadLevelFromMemory", &level);
    // An assertion that ends the test: with a script that failed to load, the checks below could
    // pass on an almost empty world.
    ASSERT_GE(game_world::bodyCount(), 4u) << "the level loaded";
    evt::publish("startSimulation");
    frames(200);
    EXPECT_TRUE(std::isfinite(g_gravity.x) && std::isfinite(g_gravity.y));
    // The 0.1% of slack absorbs float rounding when the length is worked out again from the two
    // components.
    EXPECT_LE(std::hypot(g_gravity.x, g_gravity.y), kMaxSafeGravity * 1.001f);
    // A message repeated on every frame would give about 200 lines for a single body, far past
    // this bound.
    EXPECT_LE(log.count("Physics guard"), 10) << "each body is named once";
    EXPECT_EQ(g_game.getState(), Game::PLAYING);
}

// In Lua 0/0 is NaN and 1/0 is infinity. 3e38 still fits a float, whose largest value is about
// 3.4e38, but doubling it overflows, and squaring even 1e30 does. Rows with an update handler,
// passed as source text, apply the value during play and not while the level loads.
INSTANTIATE_TEST_SUITE_P(
    Levels, HostilePhysicsTest,
    ::testing::Values(
        HostileLevel{"GravityNaN", "game:setGravity(0, 0/0)"},
        HostileLevel{"GravityInfinite", "game:setGravity(0, 1/0)"},
        HostileLevel{"GravityAngleNaN", "game:setGravity(0/0, 1)"},
        HostileLevel{"GravityHugeFromUpdate", "c:setProperties({update = \"function() game:setGravity(1, 3e38) end\"})"},
        HostileLevel{"GravityNaNFromUpdate", "c:setProperties({update = \"function() game:setGravity(0/0, 0/0) end\"})"},
        HostileLevel{"Velocity3e38", "c:setProperties({update = \"function(b) Body.setVelocity(b, {x = 3e38, y = -3e38}) end\"})"},
        HostileLevel{"Velocity1e30Now", "c:setProperties({update = \"support.every(0.1, function(b) Body.setVelocity(b, {x = 1e30, y = 1e30}) end)\"})"},
        HostileLevel{"Spin3e38", "c:setProperties({update = \"function(b) Body.setAngularVelocity(b, 3e38) end\"})"},
        HostileLevel{"Position3e38", "c:setProperties({update = \"function(b) Body.setPosition(b, {x = 3e38, y = 3e38}) end\"})"},
        HostileLevel{"Position1e30Now", "c:setProperties({update = \"support.every(1, function(b) Body.setPosition(b, {x = 1e30, y = -1e30}) end)\"})"},
        HostileLevel{"BombHuge", "local b = s.body(Body.BOMB, {name = 'bomb', tnt_amount = 3e38, triggered = true})\ns.ball(b, 330, 90, 20)"},
        HostileLevel{"BombHugeLater", "local b = s.body(Body.BOMB, {name = 'bomb', tnt_amount = 1e30})\ns.ball(b, 330, 90, 20)\n"
                                      "c:setProperties({update = \"function() object_mgr:getObjectWithName('bomb'):setProperty('triggered', true) end\"})"},
        HostileLevel{"WellHuge", "local w = s.body(Body.GRAVITY_WELL, {name = 'well', pull = 3e38, pull_power = -50})\ns.ball(w, 240, 150, 48)"},
        HostileLevel{"WellPull1e30", "local w = s.body(Body.GRAVITY_WELL, {name = 'well', pull = 1e30, pull_power = 2})\ns.ball(w, 240, 150, 48)"},
        HostileLevel{"RegionHuge", "local r = object_mgr:createGravityRegion()\nr:setProperties({name = 'r', position = {x = 300, y = 100}, size = {x = 400, y = 400}, force = 3e38})"},
        HostileLevel{"SliderMotorHuge", "s.slider(c, c2, 320, 48, {linear_velocity = 3e38, linear_velocity_max_force = 3e38})"},
        HostileLevel{"SliderMotorToTheWorld", "s.slider(c, nil, 320, 48, {linear_velocity = 1e30, linear_velocity_max_force = 1e30})"},
        HostileLevel{"HingeMotorHuge", "s.hinge(c, c2, 320, 48, {angular_velocity = 3e38, max_motor_torque = 0/0})"},
        HostileLevel{"DynamicGeomFar", "local b = s.body(Body.NORMAL, {name = 'far', density = 1})\ns.box(b, 3e38, 3e38, 10, 10)"},
        HostileLevel{"StaticGeomFar", "local b = s.body(Body.NORMAL, {name = 'far', density = 0})\ns.box(b, 3e38, -3e38, 10, 10)"},
        HostileLevel{"PortalFar", "local p = s.body(Body.PORTAL, {name = 'p1', destination = 'p2', direction = {x = 1, y = 0}})\n"
                                  "s.box(p, 200, 150, 24, 48)\nlocal q = s.body(Body.PORTAL, {name = 'p2', destination = 'p1', direction = {x = 1, y = 0}})\n"
                                  "s.box(q, 3e38, 70, 24, 48)"}),
    [](const auto& info) { return std::string(info.param.name); });

// With angle 0 the strength ends up as negative y, so 2 gives -2. A NaN strength or an infinite
// angle leaves the old vector, while a finite but huge strength is cut to the limit.
TEST(HostileGravity, ScriptGravityStaysUsable) {
    const Vector3<float> before = g_gravity;
    g_game.setGravity(0.0f, std::nanf(""));
    g_game.setGravity(std::numeric_limits<float>::infinity(), 1.0f);
    // Exact comparison suits a value that must not have changed at all, and it would also fail on
    // NaN, which never equals itself.
    EXPECT_EQ(g_gravity.x, before.x);
    EXPECT_EQ(g_gravity.y, before.y);
    g_game.setGravity(0.0f, 3e38f);
    EXPECT_FLOAT_EQ(g_gravity.y, -kMaxSafeGravity);
    g_game.setGravity(0.0f, 2.0f);
    EXPECT_FLOAT_EQ(g_gravity.y, -2.0f) << "ordinary gravity is untouched";
    // Gravity is global and outlives the test, so the strength of 2 is not left behind.
    g_game.setGravity(0.0f, 1.0f);
}

} // namespace
} // namespace zd2
