// The physics guard: bodies a script sent out of the range the collision space can hash are taken out
// of the simulation and released; bodies moving, spinning or about to be pushed too fast are stopped;
// each is logged once. Frames then go on with the game's own collision pass.

#include "platform/log.h"
#include "support/world/level_test.h"
#include "world/collision.h"
#include "world/force_phase.h"
#include "world/physics_guard.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace world_test {
namespace {

using namespace zd2;

// Loads the hello level before each test, so the tests can name its bodies (box0, box1, box2,
// ball, floor). The log is captured for as long as the fixture lives, which lets the tests count
// the guard's messages.
class PhysicsGuardTest : public test::LevelTest {
protected:
    void SetUp() override {
        test::LevelTest::SetUp();
        run(test::kHelloLevel);
    }

    /// Frames as the game plays them: update, clock, forces, guard, collision pass, world step.
    static void play(int frames) {
        for (int i = 0; i < frames; ++i) {
            g_object_mgr.update(0.02, false);
            advanceSimulationClock();
            applyGravityWellsAndBombs();
            // The guard stands between the forces and the collision pass: later than the forces,
            // so that it sees a push before the step turns it into speed, and ahead of the
            // collision pass, so that a body out of range is never hashed.
            guardPhysicsBodies();
            performCollisionStep();
            performSimulationStep();
        }
    }

    // Compares with exact zeros, since a stopped body has its motion cleared, not damped. Only
    // motion in the plane counts: x and y of speed and force, and spin about z. A NaN left behind
    // is unequal to 0 and fails as well.
    static bool stopped(Body* body) {
        const dReal* v = dBodyGetLinearVel(body->getODEBody());
        const dReal* w = dBodyGetAngularVel(body->getODEBody());
        const dReal* f = dBodyGetForce(body->getODEBody());
        return v[0] == 0 && v[1] == 0 && w[2] == 0 && f[0] == 0 && f[1] == 0;
    }

    platform::LogCapture m_log;
};

TEST_F(PhysicsGuardTest, BodiesOutOfRangeAreReleasedAndFastOnesStopped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Body*)> spoil;
        // True when the body must leave the world, false when it stays and is brought to rest.
        bool released;
    };
    // A bad position leads to release, while a bad speed, spin, force or torque can be set to zero
    // and the body kept. The second row lies one percent beyond kMaxSafePosition, close to the
    // border itself.
    const Case cases[] = {
        {"far away", [](Body* b) { dBodySetPosition(b->getODEBody(), 1e30, 0, 0); }, true},
        {"just past the range", [](Body* b) { dBodySetPosition(b->getODEBody(), 0, -1.01 * kMaxSafePosition, 0); },
         true},
        {"position not a number", [nan](Body* b) { dBodySetPosition(b->getODEBody(), nan, 1, 0); }, true},
        {"speed 1e30 from a script", [](Body* b) { Body::setVelocity(b, Vector2<float>(1e30f, 1e30f)); }, false},
        {"speed infinite", [inf](Body* b) { dBodySetLinearVel(b->getODEBody(), inf, 0, 0); }, false},
        {"spin 3e38 from a script", [](Body* b) { Body::setAngularVelocity(b, 3e38f); }, false},
        {"a push past the speed limit", [](Body* b) { dBodyAddForce(b->getODEBody(), 1e30, 0, 0); }, false},
        {"a force that is not a number", [nan](Body* b) { dBodyAddForce(b->getODEBody(), nan, 0, 0); }, false},
        {"a twist past the spin limit", [](Body* b) { dBodyAddTorque(b->getODEBody(), 0, 0, 1e30); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh world, because the previous row may have released box1.
        test::resetWorld();
        run(test::kHelloLevel);
        startSimulation();
        play(2);
        Body* box = body("box1");
        ASSERT_NE(box, nullptr);
        // Clears what the two ordinary frames logged, so the counts below belong to the spoiled
        // body alone.
        m_log.clear();
        c.spoil(box);
        EXPECT_EQ(guardPhysicsBodies(), 1);
        ASSERT_EQ(m_log.count("Physics guard: 'box1'"), 1) << (m_log.messages().empty() ? "" : m_log.messages()[0]);
        EXPECT_EQ(m_log.count(c.released ? "; released" : "; stopped"), 1);
        if (c.released) {
            EXPECT_TRUE(g_object_mgr.isInKillList(box)) << "released at the next update, not under this frame";
            // The object itself lives until the next update, so its geom and body are disabled
            // meanwhile to keep them out of the collision pass and the step that follow.
            EXPECT_FALSE(dGeomIsEnabled(geom("box geom1")->getODEGeom()));
            EXPECT_FALSE(dBodyIsEnabled(box->getODEBody()));
        } else {
            EXPECT_TRUE(stopped(box));
        }
        // Finishes the frame whose guard was called by hand above. play() then begins with an
        // update, which is where a released body goes away.
        performCollisionStep();
        performSimulationStep();
        play(50);
        EXPECT_EQ(body("box1") != nullptr, !c.released);
        EXPECT_EQ(m_log.count("Physics guard"), 1) << "one line per body, however long it lasts";
        // The neighbours must survive too: an infinite or NaN value can spread through contacts to
        // bodies that were fine themselves.
        EXPECT_NE(body("box0"), nullptr);
        EXPECT_NE(body("ball"), nullptr);
    }
}

TEST_F(PhysicsGuardTest, StaticGeomsOutOfRangeTakeTheirBodyAlong) {
    // Here the bad position is given to the geometry, not to the body, so the guard has to look at
    // a body's geoms as well. 3e38 is still a finite float, the largest being about 3.4e38.
    run("local wall = object_mgr:createBody(Body.NORMAL)\n"
        "wall:setProperties({name = 'far wall', density = 0})\n"
        "local g = object_mgr:createGeometry()\n"
        "g:setProperties({name = 'far geom', position = {3e38, -3e38}, size = {10, 10}})\n"
        "wall:addChild(g)\n");
    startSimulation();
    EXPECT_EQ(guardPhysicsBodies(), 1);
    EXPECT_TRUE(m_log.contains("'far wall'"));
    play(3);
    EXPECT_EQ(body("far wall"), nullptr);
    EXPECT_NE(body("floor"), nullptr);
}

TEST_F(PhysicsGuardTest, RagdollsOutOfRangeGoWhole) {
    startSimulation();
    // The ragdoll is made after the simulation has started, so the test attaches it itself. The
    // assertion on m_bodies[3] makes sure there are ODE bodies to spoil.
    Object* ragdoll = g_object_mgr.createRagdoll(nullptr, Vector2<float>(240, 200), Vector2<float>(0, 0));
    ASSERT_NE(asRagdoll(ragdoll), nullptr);
    ragdoll->attachToPhysics();
    ASSERT_NE(asRagdoll(ragdoll)->m_bodies[3], nullptr);
    play(1);
    // Only one part is made too fast, yet the guard must stop all of them and count the ragdoll
    // once.
    dBodySetLinearVel(asRagdoll(ragdoll)->m_bodies[3], 1e30, 0, 0);
    EXPECT_EQ(guardPhysicsBodies(), 1);
    EXPECT_TRUE(m_log.contains("; stopped"));
    for (dBodyID part : asRagdoll(ragdoll)->m_bodies)
        EXPECT_EQ(dBodyGetLinearVel(part)[0], 0);
    // A bad position in a single part takes out the whole ragdoll, again counted as one.
    dBodySetPosition(asRagdoll(ragdoll)->m_bodies[5], std::nan(""), 0, 0);
    EXPECT_EQ(guardPhysicsBodies(), 1);
    play(3);
    EXPECT_EQ(count(Object::RAGDOLL), 0u);
}

// The forces of a bomb, a well or a gravity region that a script made huge are caught before the step
// they would act in: the body is stopped instead of flung out of the world.
TEST_F(PhysicsGuardTest, HugeBlastsAndPullsStopTheBodiesTheyReach) {
    run("local bomb = object_mgr:createBody(Body.BOMB)\n"
        "bomb:setProperties({name = 'bomb', density = 1, tnt_amount = 3e38})\n"
        "local g = object_mgr:createGeometry()\n"
        "g:setProperties({geom_type = CIRCLE, position = {260, 62}, size = {20, 20}})\n"
        "bomb:addChild(g)\n"
        "local well = object_mgr:createBody(Body.GRAVITY_WELL)\n"
        "well:setProperties({name = 'well', pull = 1e30, pull_power = -40})\n"
        "local h = object_mgr:createGeometry()\n"
        "h:setProperties({geom_type = CIRCLE, position = {100, 200}, size = {20, 20}})\n"
        "well:addChild(h)\n");
    startSimulation();
    // Triggering after the start leaves the blast to the frames in play(), where the guard follows
    // the forces.
    run("object_mgr:getObjectWithName('bomb'):setProperty('triggered', true)");
    play(100);
    EXPECT_GT(m_log.count("; stopped"), 0);
    for (const char* name : {"box0", "box1", "box2", "ball"}) {
        Body* b = body(name);
        // A body may be gone by now and is then skipped; those still in the world must have finite
        // positions.
        if (!b)
            continue;
        const Vector2<float> p = Body::getPosition(b);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << name;
    }
}

} // namespace
} // namespace world_test
