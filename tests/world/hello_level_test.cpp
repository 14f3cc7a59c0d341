/*
 * Plays one small level, a floor, three stacked boxes and a ball, and checks where the bodies
 * settle and how Lua reads, moves and drives them. Each test runs the level script before it looks
 * up a body, and startSimulation must come before the frames that are to move bodies or call their
 * update functions. Scripts hand their results back through Lua globals, which the C++ side then
 * reads. The objects outlive the Lua state, but a body's update function does not, which the last
 * test relies on.
 */
#include "services/camera.h"
#include "support/world/level_test.h"
#include "world/physics_simul.h"

#include <string>

namespace world_test {
namespace {

using test::kHelloLevel;
using test::LevelTest;
using test::WorldLuaTest;

using namespace zd2;

class HelloLevelTest : public LevelTest {};

TEST_F(HelloLevelTest, BoxesAndABallComeToRestOnTheFloor) {
    run(kHelloLevel);
    EXPECT_EQ(count(Object::BODY), 5u);
    EXPECT_EQ(count(Object::GEOM), 5u);
    startSimulation();
    // The floor has no ODE body, so nothing can push it; that is why its position is compared
    // exactly below.
    EXPECT_EQ(body("floor")->getODEBody(), nullptr);
    simulate(150);

    for (int i = 0; i < 3; ++i) {
        std::string name = "box" + std::to_string(i);
        Body* box = body(name.c_str());
        Vector2<float> p = Body::getPosition(box);
        EXPECT_NEAR(p.x, 200, 3) << name;
        // The floor's top is at 40 and a box is 40 high, so the centres settle at 60, 100 and 140.
        EXPECT_NEAR(p.y, 60 + 40 * i, 2) << name;
        EXPECT_NEAR(Body::getRotation(box), 0, 0.05) << name;
        EXPECT_LT(Body::getVelocity(box).length(), 2) << name;
    }
    Vector2<float> ball = Body::getPosition(body("ball"));
    // The ball is 30 across, so it rests 15 above the floor's top at 40.
    EXPECT_NEAR(ball.y, 55, 2);
    EXPECT_EQ(Body::getPosition(body("floor")), Vector2<float>(240, 20));
    // The step is the float 0.02f widened to double, which is not the double 0.02. Its 24-bit
    // mantissa times 150 fits a double exactly, so an exact comparison holds.
    EXPECT_EQ(getSimulationTime(), 150 * static_cast<double>(0.02f));
}

TEST_F(HelloLevelTest, ScriptsReadPosesAndMoveBodies) {
    run(kHelloLevel);
    startSimulation();
    simulate(100);
    // b is local and ends with this chunk; p, r, q, v and t are left global for the checks that
    // follow.
    run("local b = object_mgr:getObjectWithName('box2') p = Body.getPosition(b) r = Body.getRotation(b)"
        " Body.setPosition(b, {x = 400, y = 250}) q = Body.getPosition(b)"
        " Body.setVelocity(b, {0, 50}) v = Body.getVelocity(b) t = Body.getType(b)");
    run("ok = math.abs(p.y - 140) < 2 and q.x == 400 and q.y == 250 and math.abs(v.y - 50) < 0.01");
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_EQ(globalNumber("t"), Body::NORMAL);
    // The moved body is awake and its drawn pose follows at once.
    Body* moved = body("box2");
    EXPECT_TRUE(dBodyIsEnabled(moved->getODEBody()));
    Matrix4<float> m;
    moved->getGeoms()[0]->getTransformAndCheckVisible(m);
    // Column 3 of the matrix holds the translation, so this is the drawn x. No frame has run since
    // setPosition.
    EXPECT_NEAR(m(0, 3), 400, 0.01);
    simulate(100);
    EXPECT_NEAR(Body::getPosition(moved).y, 60, 2) << "it falls back on the floor";

    // A geom is not a body.
    EXPECT_NE(errorOf("Body.getPosition(object_mgr:getObjectWithName('box geom0'))").find("body expected"),
              std::string::npos);
}

TEST_F(HelloLevelTest, PerFrameFunctionRunsOnlyWhileSimulatedAndNotLoose) {
    run(kHelloLevel);
    run("calls = 0 local b = object_mgr:getObjectWithName('ball')"
        " b:setProperty('info', {n = 0})"
        " b:setProperty('update', 'function(body, info, dt) calls = calls + 1 info.n = info.n + dt"
        " lastSelf = body end')");
    simulate(3);
    EXPECT_EQ(globalNumber("calls"), 0) << "no simulation yet";
    startSimulation();
    simulate(5);
    EXPECT_EQ(globalNumber("calls"), 5);
    // Five frames of 0.02 add up to 0.1. The tolerance also tells 0.02 from 0.02f, whose sum would
    // be off by about 2.2e-9.
    run("ok = math.abs(object_mgr:getObjectWithName('ball'):getProperty('info').n - 0.1) < 1e-9"
        " same = lastSelf == object_mgr:getObjectWithName('ball')");
    EXPECT_TRUE(globalBool("ok"));
    EXPECT_TRUE(globalBool("same"));
    g_object_mgr.detachObjectsFromWorld();
    simulate(5);
    EXPECT_EQ(globalNumber("calls"), 5) << "a loose body runs no function";
}

TEST_F(HelloLevelTest, UpdateTexts) {
    run(kHelloLevel);
    run("b = object_mgr:getObjectWithName('ball')");
    // This text compiles but yields a number, which raises a Lua error; the syntax error further
    // down is reported as an alert instead, and the script goes on.
    std::string error = errorOf("b:setProperty('update', '42')");
    EXPECT_NE(error.find("function expected"), std::string::npos) << error;
    EXPECT_FALSE(body("ball")->hasUpdateFunction());
    alerts().clear();
    run("b:setProperty('update', 'function(')");
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(body("ball")->hasUpdateFunction());
    // The text compiles, so the function is accepted; its error shows only when a simulated frame
    // calls it.
    run("b:setProperty('update', 'function() error(\"boom\") end')");
    EXPECT_TRUE(body("ball")->hasUpdateFunction());
    startSimulation();
    alerts().clear();
    simulate(3);
    EXPECT_EQ(alerts().size(), 1u) << "a failing function is dropped after its first failure";
    EXPECT_FALSE(body("ball")->hasUpdateFunction());
    run("b:setProperty('update', 'function() end') b:setProperty('update', '')");
    EXPECT_FALSE(body("ball")->hasUpdateFunction());
}

// An update function is code, kept whole up to 8 KB and refused past it, never cut: cut at the limit, the
// text past it (a syntax error as a whole) would compile and run. A refused text leaves the function as
// it was, whether it comes through setProperty or setProperties.
TEST_F(HelloLevelTest, UpdateCodePastItsLimitIsRefusedNeverCut) {
    constexpr std::size_t kLimit = 8192;
    // The code ends in an open comment, so the padding brings it to an exact size without changing
    // what it does. The size must exceed the code's own length, or resize would cut it.
    auto code = [](const std::string& body, std::size_t size) {
        std::string text = "function() ran = '" + body + "' end --";
        text.resize(size, 'x');
        return text;
    };
    auto setGlobalText = [](const char* name, const std::string& text) {
        lua_pushlstring(lbl::L, text.data(), text.size());
        lua_setglobal(lbl::L, name);
    };
    setGlobalText("whole", code("whole", kLimit));
    // The first 8192 bytes are valid code; the newline then ends the comment and the parenthesis
    // breaks the syntax.
    setGlobalText("past", code("cut", kLimit) + "\n)");
    // Valid code as a whole, so only its length can get it refused.
    setGlobalText("pastByOne", code("cut", kLimit + 1));
    run(kHelloLevel);
    run("b = object_mgr:getObjectWithName('ball') b:setProperty('update', whole)");
    ASSERT_TRUE(body("ball")->hasUpdateFunction()) << alertText();
    for (const char* statement : {"b:setProperty('update', past)", "b:setProperties({update = past})",
                                  "b:setProperty('update', pastByOne)"}) {
        const std::string error = errorOf(statement);
        EXPECT_NE(error.find("code is at most 8192 bytes"), std::string::npos) << statement << ": " << error;
        EXPECT_EQ(body("ball")->m_update.size(), kLimit) << statement;
        EXPECT_TRUE(body("ball")->hasUpdateFunction()) << statement;
    }
    startSimulation();
    simulate(2);
    // A cut text would also be 8192 bytes long and compile, so only running the function shows
    // which one was kept.
    EXPECT_EQ(globalString("ran"), "whole");
}

TEST_F(HelloLevelTest, AFunctionOfAClosedLuaStateIsForgotten) {
    run(kHelloLevel);
    run("object_mgr:getObjectWithName('ball'):setProperty('update', 'function() calls = (calls or 0) + 1 "
        "end')");
    EXPECT_TRUE(body("ball")->hasUpdateFunction());
    stop();
    ASSERT_TRUE(start());
    // The new Lua state starts without the level classes.
    test::setUpLevelClasses();
    EXPECT_FALSE(body("ball")->hasUpdateFunction());
    startSimulation();
    simulate(3);
    lua_getglobal(lbl::L, "calls");
    EXPECT_TRUE(lua_isnil(lbl::L, -1));
    lua_pop(lbl::L, 1);
}

} // namespace
} // namespace world_test
