// A scripted level: a cannon fires ragdolls that fly, tumble and come to rest; at most five stay; the
// shot clock, the recoil, activation turns and the script functions' checks.

#include "actors_fixture.h"
#include "core/lua/limits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace actors_test {
namespace {

using namespace zd2;

// Plays scripted levels frame by frame and checks what shots leave behind in the cannons, the
// ragdoll list and the physics world. A shot aims the cannon, tests its shot clock and adds a
// ragdoll at the end of the object manager's list, where the helper finds the newest one. Time
// moves only through simulate, at 0.02 s a frame, so tests that fire one cannon repeatedly run 11
// frames between shots. Scripts and C++ checks share the level's objects and the Lua globals that
// hold results.
class CannonLevelTest : public ActorsTest {
protected:
    static Cannon* cannon(const char* name = "cannon") { return asCannon(named(name)); }
    static Ragdoll* lastRagdoll() {
        auto& list = g_object_mgr.m_objects[Object::RAGDOLL];
        return list.empty() ? nullptr : asRagdoll(list.back());
    }
    /// The torso's angle in radians.
    static float torsoAngle(const Ragdoll* ragdoll) {
        return rotForODEBody(ragdoll->m_bodies[Ragdoll::TORSO]);
    }
};

TEST_F(CannonLevelTest, FiredRagdollFliesTumblesAndComesToRest) {
    run(kCannonLevel);
    g_object_mgr.setKillRadius(5000); // the camera stays put
    startSimulation();
    ASSERT_EQ(g_object_mgr.m_active_cannon, named("cannon"));
    simulate(5);
    run("fired = Cannon.fire(object_mgr:getObjectWithName('cannon'), {x = 500, y = 300})");
    EXPECT_TRUE(globalBool("fired"));
    ASSERT_EQ(count(Object::RAGDOLL), 1u);
    Ragdoll* ragdoll = lastRagdoll();
    EXPECT_EQ(ragdoll->getCannon(), cannon());
    // The cannon stands at (80, 60) and the target at (500, 300), so the aim is (420, 240): about
    // 29.7 degrees, with a length of 483.74.
    EXPECT_NEAR(cannon()->m_rotation, std::atan2(240.0f, 420.0f), 1e-4) << "aimed at the target";
    // The recoil grows with the aim's length and reaches 30 at 576.888, the diagonal of a 480 by
    // 320 view. Here it is about 25.2.
    EXPECT_NEAR(cannon()->m_shake, 30.0f * 483.74f / 576.888f, 0.1f);

    Vector2<float> start = ragdoll->getSimulatedPosition();
    float highest = start.y, farthest = start.x;
    float minAngle = torsoAngle(ragdoll), maxAngle = minAngle;
    simulate(1);
    // The velocity comes in physics units; dividing by the world scale gives pixels per second,
    // here about 2 * 531.74 = 1063.5.
    Vector2<float> v = ragdoll->getVelocity() / kWorldScale;
    // Twice the launch vector lengthened by 48 pixels.
    EXPECT_NEAR(v.length(), 2 * (483.74f + 48), 10) << "launched toward the target";
    EXPECT_NEAR(std::atan2(v.y, v.x), cannon()->m_rotation, 0.02) << "along the barrel";
    // 600 frames are 12 seconds. The assertions end the test at the frame where the ragdoll or its
    // body goes, before torsoAngle would read that body.
    for (int i = 0; i < 600; ++i) {
        simulate(1);
        Vector2<float> p = ragdoll->getSimulatedPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "frame " << i;
        ASSERT_EQ(count(Object::RAGDOLL), 1u) << i << " " << p.x << "," << p.y;
        ASSERT_NE(ragdoll->m_bodies[0], nullptr) << i << " " << p.x << "," << p.y;
        highest = std::max(highest, p.y);
        farthest = std::max(farthest, p.x);
        minAngle = std::min(minAngle, torsoAngle(ragdoll));
        maxAngle = std::max(maxAngle, torsoAngle(ragdoll));
    }
    EXPECT_GT(highest, start.y + 100) << "it flew up";
    EXPECT_GT(farthest, 400) << "and far";
    EXPECT_GT(maxAngle - minAngle, 1.0f) << "tumbling";
    Vector2<float> rest = ragdoll->getSimulatedPosition();
    // The floor's top is at y = 20, so a torso below 45 is lying on it or close to it.
    EXPECT_LT(rest.y, 45) << "on the floor";
    EXPECT_LT(rest.x, 900) << "before the wall";
    EXPECT_LT(ragdoll->getVelocity().length() / kWorldScale, 5.0f) << "at rest";
    simulate(100);
    Vector2<float> later = ragdoll->getSimulatedPosition();
    EXPECT_LT((later - rest).length(), 2.0f) << "and stays there";
}

TEST_F(CannonLevelTest, AtMostFiveRagdollsStay) {
    run(kCannonLevel);
    startSimulation();
    std::vector<Object*> fired;
    std::vector<uint64_t> serials;
    for (int shot = 0; shot < 7; ++shot) {
        ASSERT_TRUE(Cannon::fire(cannon(), {300.0f + shot * 20, 250.0f})) << shot;
        fired.push_back(lastRagdoll());
        // The serial is kept beside the pointer because the first two ragdolls are gone by the
        // end: isLive takes the pair, and the test never reads through the old pointers.
        serials.push_back(lastRagdoll()->getSerial());
        EXPECT_LE(count(Object::RAGDOLL), 5u);
        simulate(11);
    }
    EXPECT_EQ(count(Object::RAGDOLL), 5u);
    EXPECT_FALSE(Object::isLive(fired[0], serials[0])) << "the oldest went first";
    EXPECT_FALSE(Object::isLive(fired[1], serials[1]));
    // With the first two gone the list has moved up and keeps the firing order: index 0 holds shot
    // 2 and index 4 holds shot 6.
    for (int shot = 2; shot < 7; ++shot)
        EXPECT_EQ(g_object_mgr.m_objects[Object::RAGDOLL][shot - 2], fired[shot]) << shot;
    EXPECT_EQ(attachedObjectCount(), 3 + 5) << "three bodies and five ragdolls: the released left the world";
}

TEST_F(CannonLevelTest, RagdollsMadeInOneUpdatePassStillLeaveFive) {
    run(kCannonLevel);
    startSimulation();
    // While this flag is set, surplus ragdolls go to the kill list instead of leaving at once.
    // Calling createRagdoll directly also bypasses the shot clock, so seven can be made without a
    // frame between them.
    g_object_mgr.m_updating = true; // as when cannons fire from body update functions
    for (int shot = 0; shot < 7; ++shot)
        g_object_mgr.createRagdoll(cannon(), {120.0f, 80.0f + shot * 10}, {50.0f, 50.0f});
    g_object_mgr.m_updating = false;
    simulate(1); // the next pass empties the kill list
    EXPECT_EQ(count(Object::RAGDOLL), 5u);
}

TEST_F(CannonLevelTest, ShotClockOfTheRealCannon) {
    run(kCannonLevel);
    EXPECT_FALSE(Cannon::fire(cannon(), {300, 300})) << "not attached: no shot";
    startSimulation();
    EXPECT_TRUE(Cannon::fire(cannon(), {300, 300})) << "first shot at time 0";
    // Ten float steps of 0.02 add up to slightly less than the float 0.2 of the shortest interval,
    // so the shot has to wait for the eleventh.
    simulate(10);
    EXPECT_FALSE(Cannon::fire(cannon(), {300, 300})) << "10 steps later";
    simulate(1);
    EXPECT_TRUE(Cannon::fire(cannon(), {300, 300})) << "11 steps later";
    EXPECT_EQ(count(Object::RAGDOLL), 2u);
    EXPECT_FALSE(Cannon::fire(named("floor"), {300, 300})) << "a plain body is no cannon";
    EXPECT_FALSE(Cannon::fire(cannon(), {NAN, 300})) << "no target";
    // These frames let the shot clock run out, so the refusal that follows comes from the rotation
    // and not from the clock.
    simulate(11);
    // In Lua 0/0 is NaN. Cannon.fire refuses such a rotation, while fireObject first aims at the
    // target and so replaces it with a finite one.
    run("c = object_mgr:getObjectWithName('cannon') c:setProperty('rotation', 0/0)"
        " shot = Cannon.fire(c, {300, 300}) launched = Cannon.fireObject(c, "
        "object_mgr:getObjectWithName('wall'),"
        " {300, 300})");
    EXPECT_FALSE(globalBool("shot")) << "an aim that is no number";
    EXPECT_TRUE(globalBool("launched")) << "aiming at the target mends the aim first";
    EXPECT_TRUE(std::isfinite(cannon()->m_rotation));
    // Launching the wall moves an existing body, so no ragdoll is added.
    EXPECT_EQ(count(Object::RAGDOLL), 2u);
}

TEST_F(CannonLevelTest, ShotAtTheCannonsOwnCentreGivesNoPushAndNoNaN) {
    run(kCannonLevel);
    // A density gives the cannon an ODE body of its own, which the force checks below need.
    run("object_mgr:getObjectWithName('cannon'):setProperty('density', 1)");
    startSimulation();
    simulate(150); // the cannon settles on the floor
    Cannon* c = cannon();
    ASSERT_NE(c->m_ode_body, nullptr);
    // The equality is exact on purpose: a shot at the geom's centre then has an aim of exactly (0,
    // 0), which is the case under test.
    ASSERT_EQ(c->m_position, Geom::getSimulatedPosition(c->m_geoms[0]));
    Vector2<float> centre = Geom::getSimulatedPosition(c->m_geoms[0]);
    float before = c->m_rotation;
    ASSERT_TRUE(Cannon::fire(c, centre));
    EXPECT_EQ(c->m_rotation, before) << "no direction: the aim stays";
    EXPECT_EQ(c->m_shake, 0.0f);
    // The force is read before the next frame, since ODE clears a body's accumulated force once it
    // has stepped.
    const dReal* force = dBodyGetForce(c->m_ode_body);
    EXPECT_EQ(force[0], 0.0);
    EXPECT_EQ(force[1], 0.0);
    simulate(20);
    Ragdoll* ragdoll = lastRagdoll();
    // Joints tie the parts together, so a NaN in one could spread during the 20 frames; every part
    // is checked, not just the torso.
    for (dBodyID body : ragdoll->m_bodies) {
        const dReal* p = dBodyGetPosition(body);
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    }
    EXPECT_TRUE(std::isfinite(Body::getPosition(c).x));
}

// A shot straight down, past the usual range: held at its edge, or fired where it was aimed when the
// level's range is no number or infinite.
TEST_F(CannonLevelTest, ARangeOfNoNumberFiresUnclamped) {
    run(kCannonLevel);
    startSimulation();
    const float pi = 3.1415927f;
    struct Case {
        const char* limit;
        float rotation;
    };
    // The target is straight below the cannon, at -90 degrees. A limit of 135 around straight up
    // allows -45 to 225 degrees, so the aim stops at -45. The limits are text so that Lua works
    // out 1/0 and 0/0 itself.
    const Case cases[] = {{"135", -pi / 4}, {"1/0", -pi / 2}, {"0/0", -pi / 2}};
    for (const Case& c : cases) {
        run(std::string("object_mgr:getObjectWithName('cannon'):setProperty('angle_range_limit', ") +
            c.limit + ")");
        EXPECT_TRUE(Cannon::fire(cannon(), {80, -100})) << c.limit;
        EXPECT_NEAR(cannon()->m_rotation, c.rotation, 1e-5) << c.limit;
        simulate(11);
    }
}

// A shot fires along the aim however far or near it is, as long as it is a number: the aim's length once
// overflowed for huge aims (firing straight up) and came out zero for tiny ones (firing flat). The cannon
// stands at the origin, so that a tiny target is a tiny aim.
TEST_F(CannonLevelTest, HugeTinyAndOrdinaryAimsFireAlongTheAim) {
    run(kCannonLevel);
    run("object_mgr:getObjectWithName('cannon geom'):setProperty('position', {0, 0})");
    startSimulation();
    // The squares are what fail in float: 1e20 squared is 1e40, above the float maximum of about
    // 3.4e38, and 1e-30 squared is 1e-60, which becomes zero. 1e-40 is already a subnormal float.
    const struct {
        const char* target;
        float x, y; ///< the target as the cannon reads it
    } aims[] = {
        {"{x = 1e20, y = 1e20}", 1e20f, 1e20f},     {"{x = -3e38, y = 3e37}", -3e38f, 3e37f},
        {"{x = 1e-30, y = 2e-30}", 1e-30f, 2e-30f}, {"{x = -1e-40, y = 1e-40}", -1e-40f, 1e-40f},
        {"{x = 300, y = 100}", 300, 100},           {"{x = -50, y = 200}", -50, 200},
    };
    for (const auto& aim : aims) {
        run(std::string("shot = Cannon.fire(object_mgr:getObjectWithName('cannon'), ") + aim.target + ")");
        EXPECT_TRUE(globalBool("shot")) << aim.target;
        // The expected angle is worked out in double, where neither the large nor the tiny squares
        // are lost.
        EXPECT_NEAR(cannon()->m_rotation, std::atan2(double(aim.y), double(aim.x)), 1e-5) << aim.target;
        simulate(11);
    }
    // Aims that are no number are still refused.
    const float rotation = cannon()->m_rotation;
    // The last loop pass ended with 11 frames, so the shot clock would allow a shot and each
    // refusal is due to the target.
    for (const char* target : {"{x = 0/0, y = 1}", "{x = 1/0, y = 1}", "{x = 1, y = -1/0}"}) {
        run(std::string("shot = Cannon.fire(object_mgr:getObjectWithName('cannon'), ") + target + ")");
        EXPECT_FALSE(globalBool("shot")) << target;
        EXPECT_EQ(cannon()->m_rotation, rotation) << target;
    }
}

// A range of minus infinity clamps every aim to an infinite angle, which is no direction: the shot is
// refused before anything is made for it, and the cannon's rotation and shot clock stay as they were.
TEST_F(CannonLevelTest, ARangeOfMinusInfinityMakesNoRagdollAndKeepsTheAim) {
    run(kCannonLevel);
    startSimulation();
    Cannon* c = cannon();
    run("c = object_mgr:getObjectWithName('cannon') c:setProperty('angle_range_limit', -1/0)");
    // Everything a shot could change is noted first: the aim, the clock, the objects in use and
    // the bodies attached to the world.
    const float rotation = c->m_rotation;
    const double clock = c->m_last_shot_time;
    const std::size_t inUse = lbl::ObjectsInUse();
    const int attached = attachedObjectCount();
    run("shot = Cannon.fire(c, {300, 300})");
    EXPECT_FALSE(globalBool("shot"));
    EXPECT_EQ(count(Object::RAGDOLL), 0u);
    EXPECT_EQ(lbl::ObjectsInUse(), inUse);
    EXPECT_EQ(attachedObjectCount(), attached);
    EXPECT_EQ(c->m_rotation, rotation);
    EXPECT_EQ(c->m_last_shot_time, clock);
    // Aiming and launching an object go through the same range, so they too must leave the
    // rotation alone.
    run("Cannon.aim(c, {300, 300}) launched = Cannon.fireObject(c, object_mgr:getObjectWithName('wall'),"
        " {300, 300})");
    EXPECT_FALSE(globalBool("launched"));
    EXPECT_EQ(c->m_rotation, rotation);
    EXPECT_TRUE(std::isfinite(c->m_rotation));
    // With a range again it fires at once: the refused shot did not wind the clock.
    run("c:setProperty('angle_range_limit', 135) shot = Cannon.fire(c, {300, 300})");
    EXPECT_TRUE(globalBool("shot"));
    EXPECT_EQ(count(Object::RAGDOLL), 1u);
}

// Cannons firing in one update pass (from body update functions) each look over the ragdolls and the
// kill list once: a shot compares no more entries than the lists hold, where the i-th shot of a pass
// once compared about i² / 2.
TEST_F(CannonLevelTest, EachShotOfAPassComparesAtMostTheListsEntries) {
    constexpr int kCannons = 300;
    run(kCannonLevel);
    run("for i = 1, " + std::to_string(kCannons) +
        " do local c = object_mgr:createBody(Body.CANNON) local g = object_mgr:createGeometry()"
        " g:setProperties({position = {100 + i, 60}, size = {64, 32}}) c:addChild(g) end");
    startSimulation();
    std::vector<Cannon*> cannons;
    for (Object* object : g_object_mgr.m_objects[Object::BODY]) {
        // The body list also holds the floor and the wall, for which asCannon gives null.
        if (Cannon* c = asCannon(object))
            cannons.push_back(c);
    }
    ASSERT_EQ(cannons.size(), std::size_t(kCannons + 1));
    // Setting the flag by hand puts all the shots into one update pass, so the kill list grows
    // from shot to shot and is not emptied between them.
    g_object_mgr.m_updating = true;
    std::uint64_t most = 0;
    for (Cannon* c : cannons) {
        // The counter keeps running, so the cost of a shot is the difference around it; the
        // dearest shot is the one that is judged.
        const std::uint64_t before = objectListEntriesCompared();
        ASSERT_TRUE(Cannon::fire(c, {500, 300}));
        most = std::max(most, objectListEntriesCompared() - before);
    }
    g_object_mgr.m_updating = false;
    std::size_t listed = 0;
    for (const auto& list : g_object_mgr.m_objects)
        listed += list.size();
    // Twice the listed objects leaves room for one look over the ragdolls and one over the kill
    // list. Growth by i² / 2 would reach 45,000 comparisons at the 300th shot.
    EXPECT_LE(most, 2 * listed);
    simulate(1);
    EXPECT_EQ(count(Object::RAGDOLL), 5u);
}

TEST_F(CannonLevelTest, RecoilPushesADynamicCannonBack) {
    run(kCannonLevel);
    // The cannon needs a density to be moved by forces; without one there would be no recoil to
    // read from its body.
    run("object_mgr:getObjectWithName('cannon'):setProperty('density', 1)");
    startSimulation();
    simulate(1);
    Cannon* c = cannon();
    // The target is level with the cannon and to its right, so the recoil must point along
    // negative x.
    ASSERT_TRUE(Cannon::fire(c, {500, 60}));
    const dReal* force = dBodyGetForce(c->m_ode_body);
    EXPECT_LT(force[0], 0.0) << "backwards, against the shot to the right";
}

TEST_F(CannonLevelTest, CannonWithoutGeomKeepsAFinitePositionAndDoesNotAim) {
    run("bare = object_mgr:createBody(Body.CANNON) bare:setProperty('name', 'bare')");
    Cannon* c = cannon("bare");
    // With no geom there is no shape to take a centre from. The update is called directly first,
    // before the simulation starts, and then again through the frames below.
    c->update(0.02);
    EXPECT_TRUE(std::isfinite(c->m_position.x) && std::isfinite(c->m_position.y));
    c->aim({100, 100});
    EXPECT_EQ(c->m_rotation, 0.0f);
    EXPECT_FALSE(Cannon::fireObject(c, named("bare"), {100, 100}));
    startSimulation();
    simulate(2);
    EXPECT_TRUE(std::isfinite(c->m_position.x) && std::isfinite(c->m_position.y));
    EXPECT_FALSE(Cannon::fire(c, {100, 100}));
}

TEST_F(CannonLevelTest, ScriptFunctionsRefuseWhatIsNotACannon) {
    run(kCannonLevel);
    // The three calls cover a plain body and a geom, which is not a body at all; errorOf returns
    // the message that the script call raised.
    for (const char* call : {"Cannon.fire(object_mgr:getObjectWithName('floor'), {1, 2})",
                             "Cannon.aim(object_mgr:getObjectWithName('floor geom'), {1, 2})",
                             "Cannon.fireObject(object_mgr:getObjectWithName('floor'), "
                             "object_mgr:getObjectWithName('wall'), {1, 2})"}) {
        EXPECT_NE(errorOf(call).find("a cannon expected"), std::string::npos) << call;
    }
    // While the level is built the design pose serves: the aim is clamped to the range.
    run("Cannon.aim(object_mgr:getObjectWithName('cannon'), {x = 80, y = -100})");
    // The target is straight down, and the default range of 135 degrees stops the aim at -45. The
    // field holds radians, while the property's text is in degrees.
    EXPECT_NEAR(cannon()->m_rotation, -3.1415927f / 4, 1e-5);
    EXPECT_EQ(cannon()->getPropertyAsString("rotation"), "-45");
}

TEST_F(CannonLevelTest, ActivationTurnsAtHalfATurnPerSecond) {
    run(kCannonLevel);
    run(R"(
        local second = object_mgr:createBody(Body.CANNON)
        second:setProperties({name = 'second', rotation = math.pi / 2, inactive_rotation = 0})
        local g = object_mgr:createGeometry()
        g:setProperties({position = {300, 60}, size = {64, 32}})
        second:addChild(g)
    )");
    Cannon* first = cannon();
    Cannon* second = cannon("second");
    EXPECT_TRUE(first->m_active);
    EXPECT_FALSE(second->m_active);
    startSimulation();
    // Frames are counted from the start of the table, not from the previous row, so the loops
    // simulate the difference: 15 frames between rows 5 and 20.
    struct Step {
        int frames;
        float first;
        float second;
    };
    const float pi = 3.1415927f;
    // The inactive cannon turns from its aim (90°) to its resting angle (0°) in 0.5 s.
    const Step turnDown[] = {{0, pi / 4, pi / 2},
                             {5, pi / 4, pi / 2 * 0.8f},
                             {20, pi / 4, pi / 2 * 0.2f},
                             {25, pi / 4, 0.0f},
                             {40, pi / 4, 0.0f}};
    int done = 0;
    for (const Step& s : turnDown) {
        simulate(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(first->m_rotation, s.first, 1e-4) << s.frames;
        EXPECT_NEAR(second->m_rotation, s.second, 1e-4) << s.frames;
    }
    // A switch: the second turns back to its saved aim with a poof, the first to its resting angle.
    g_object_mgr.setActiveCannon(second);
    EXPECT_TRUE(second->m_active);
    EXPECT_FALSE(first->m_active);
    EXPECT_TRUE(second->m_poof_texture && second->m_poof_texture->animationIsInProgress());
    // The first cannon has 45 degrees to go; after 10 frames, 0.2 s, it has turned 36 and has a
    // fifth left. The second has covered the same 36 of its 90 degrees, which is 0.4.
    const Step turnBack[] = {{10, pi / 4 * 0.2f, pi / 2 * 0.4f}, {25, 0.0f, pi / 2}};
    done = 0;
    for (const Step& s : turnBack) {
        simulate(s.frames - done);
        done = s.frames;
        EXPECT_NEAR(first->m_rotation, s.first, 1e-4) << s.frames;
        EXPECT_NEAR(second->m_rotation, s.second, 1e-4) << s.frames;
    }
    // Aiming stops a turn where it is.
    g_object_mgr.setActiveCannon(first);
    simulate(5);
    // The target is straight above the cannon. Five frames into its turn back to 45 degrees, the
    // aim sets 90 at once and drops the time left.
    first->aim({80, 500});
    EXPECT_EQ(first->m_turn_time_left, 0.0f);
    EXPECT_NEAR(first->m_rotation, pi / 2, 1e-5);
}

TEST_F(CannonLevelTest, ScriptSwitchesTheActiveCannonWithoutATurn) {
    run(kCannonLevel);
    run(R"(
        second = object_mgr:createBody(Body.CANNON)
        second:setProperties({name = 'second', rotation = 1, inactive_rotation = 0})
        local g = object_mgr:createGeometry()
        g:setProperties({position = {300, 60}, size = {64, 32}})
        second:addChild(g)
    )");
    startSimulation();
    // The second cannon needs about 16 frames to turn from 1 radian to rest, so after 30 its own
    // turn is over and cannot be mistaken for one started by the script.
    simulate(30);
    run("second:setProperty('active', true)");
    EXPECT_EQ(g_object_mgr.m_active_cannon, named("second"));
    EXPECT_EQ(cannon("second")->m_turn_time_left, 0.0f) << "no turn";
    EXPECT_GT(cannon()->m_turn_time_left, 0.0f) << "the other turns to rest";
    // Switching off the active cannon hands the role to no other, so the manager is left without
    // one.
    run("second:setProperty('active', false)");
    EXPECT_EQ(g_object_mgr.m_active_cannon, nullptr);
}

TEST_F(CannonLevelTest, PropertiesDefaultsAndTextForms) {
    run(kCannonLevel);
    run(R"(
        c = object_mgr:getObjectWithName('cannon')
        zoom = c:getPropertyDefault('camera_zoom')
        cam = c:getPropertyDefault('camera_position')
        limit = c:getPropertyDefault('angle_range_limit')
        c:setProperty('inactive_rotation', math.pi / 2)
        c:setProperty('texture', 'no such image')
        tex = c:getPropertyAsString('texture')
    )");
    EXPECT_EQ(globalNumber("zoom"), 1.0);
    EXPECT_EQ(globalNumber("limit"), 135.0);
    // The default position arrives as a Lua table, so its parts are copied into plain globals that
    // the number check can read.
    run("camx = cam.x camy = cam.y");
    EXPECT_EQ(globalNumber("camx"), 240.0);
    EXPECT_EQ(globalNumber("camy"), 160.0);
    EXPECT_EQ(cannon()->getPropertyAsString("inactive_rotation"), "90");
    EXPECT_EQ(cannon()->getPropertyAsString("lock_range"), "true");
    // An unknown image name raises no error: the cannon is left without a texture, and its text
    // form is a bare pair of quotes.
    EXPECT_EQ(cannon()->m_texture, nullptr);
    EXPECT_EQ(cannon()->m_priority, 1);
    run("ok = tex == '\"\"'");
    EXPECT_TRUE(globalBool("ok"));
}

TEST_F(CannonLevelTest, ShakeOffsetBobsWhileActive) {
    run(kCannonLevel);
    startSimulation();
    Cannon* c = cannon();
    // The shake is set directly, so the offset can be checked without a shot and its recoil.
    c->m_shake = 12.0f;
    Vector2<float> offset = c->getShakeOffset();
    EXPECT_EQ(offset.x, -12.0f);
    EXPECT_NEAR(offset.y, 0.75f, 1e-6) << "time 0";
    simulate(5); // 0.1 s: half a bob
    offset = c->getShakeOffset();
    // The bob has its full height again although the shake has decayed, so its size does not
    // depend on the shake.
    EXPECT_NEAR(offset.y, -0.75f, 1e-5);
    // The shake loses a fifth each frame: 12 * 0.8^5 is about 3.93 after five frames.
    EXPECT_NEAR(offset.x, -12.0f * std::pow(0.8f, 5), 1e-3);
    c->changeActive(false);
    EXPECT_EQ(c->getShakeOffset().y, 0.0f);
}

} // namespace
} // namespace actors_test
