/*
 * Checks the ODE world under the game: starting and ending it, the simulation clock, the stepping,
 * and the helpers that read the poses of bodies and geoms. World, space, contact group and gravity
 * are globals, so a test that needs a world opens with startPhysicsSimulation and closes with
 * killPhysicsSimulation. Starting again without ending first is allowed and gives a new world with
 * the clock at 0. Objects that registered as attached are detached when their world goes.
 */
#include "services/globals.h"
#include "world/object.h"
#include "world/physics_simul.h"

#include <cmath>
#include <gtest/gtest.h>

namespace world_test {
namespace {

using namespace zd2;

TEST(PhysicsSimulTest, ClockCountsFramesTimesTheFloatStep) {
    // A step count with all bits set marks a clock that has not started, and it reads as -1. Other
    // tests in the same process may already have started it, hence the condition.
    if (g_ode_world == nullptr && g_simulation_steps_performed == ~uint64_t(0)) {
        EXPECT_EQ(getSimulationTime(), -1.0);
    }
    startPhysicsSimulation();
    EXPECT_EQ(getSimulationTime(), 0.0);
    const int frames[] = {1, 2, 50, 150, 1000};
    int done = 0;
    for (int n : frames) {
        // The frame counts are totals, so each round only runs the difference, such as 48 frames
        // from 2 to 50.
        while (done < n) {
            advanceSimulationClock();
            ++done;
        }
        // 0.02f widened to double is a little below 0.02, so 1000 frames give about 19.9999996 and
        // not 20. The product fits a double without rounding, which is why exact equality can be
        // asked for.
        EXPECT_EQ(getSimulationTime(), n * static_cast<double>(0.02f)) << n;
    }
    // A new world restarts the clock.
    startPhysicsSimulation();
    EXPECT_EQ(getSimulationTime(), 0.0);
    killPhysicsSimulation();
    EXPECT_EQ(g_ode_world, nullptr);
    EXPECT_EQ(g_ode_space, nullptr);
    EXPECT_EQ(g_ode_contact_group, nullptr);
}

TEST(PhysicsSimulTest, WorldSettings) {
    startPhysicsSimulation();
    // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so CFM and damping must be set from
    // double constants; 0.002f would already be too far off.
    EXPECT_DOUBLE_EQ(dWorldGetCFM(g_ode_world), 1e-5);
    EXPECT_EQ(dWorldGetQuickStepNumIterations(g_ode_world), 10);
    EXPECT_NE(dWorldGetAutoDisableFlag(g_ode_world), 0);
    EXPECT_EQ(dWorldGetAutoDisableSteps(g_ode_world), 7);
    EXPECT_DOUBLE_EQ(dWorldGetLinearDamping(g_ode_world), 0.002);
    EXPECT_DOUBLE_EQ(dWorldGetLinearDampingThreshold(g_ode_world), 2.5);
    killPhysicsSimulation();
}

TEST(PhysicsSimulTest, StepsAndWorldsComeAndGoWithoutWorldLeftBehind) {
    // Run under AddressSanitizer to see that repeated worlds leave nothing behind.
    for (int round = 0; round < 20; ++round) {
        startPhysicsSimulation();
        dBodyID body = dBodyCreate(g_ode_world);
        dGeomID geom = dCreateBox(g_ode_space, 0.1, 0.1, 1.0);
        // Neither body nor geom is destroyed by hand; ending the simulation has to take them
        // along.
        dGeomSetBody(geom, body);
        for (int i = 0; i < 10; ++i)
            performSimulationStep();
        killPhysicsSimulation();
    }
    performSimulationStep(); // without a world: nothing
    killPhysicsSimulation();
    EXPECT_EQ(g_ode_world, nullptr);
}

TEST(PhysicsSimulTest, FreeFallUnderTheGlobalGravity) {
    startPhysicsSimulation();
    dBodyID body = dBodyCreate(g_ode_world);
    // The world puts slow bodies to sleep after a few steps, and this one starts at rest, so
    // sleeping is switched off for it.
    dBodySetAutoDisableFlag(body, 0);
    dMass mass;
    dMassSetBox(&mass, 1.0, 0.1, 0.1, 1.0);
    dBodySetMass(body, &mass);
    Vector3<float> saved = g_gravity;
    g_gravity = Vector3<float>(0, -1, 0);
    for (int i = 0; i < 50; ++i)
        performSimulationStep();
    // One second of semi-implicit Euler under g = 1: v = 1, y = -(n (n + 1) / 2) h^2 (tiny damping only
    // above 2.5 units per second).
    double h = static_cast<double>(g_ode_step_size);
    EXPECT_NEAR(dBodyGetLinearVel(body)[1], -1.0, 1e-6);
    // With h = 0.02 this is 1275 * 0.0004 = 0.51 below the start, not the 0.5 of the exact
    // formula, because each step moves the body with the speed it has just gained.
    EXPECT_NEAR(posForODEBody(body).y, -(50.0 * 51.0 / 2.0) * h * h, 1e-5);
    // Gravity changes between two steps and must act in the very next one, so it cannot be read
    // just once when the world is made. Nothing has pushed the body along x before.
    g_gravity = Vector3<float>(0.5f, 0, 0);
    performSimulationStep();
    EXPECT_GT(dBodyGetLinearVel(body)[0], 0.0);
    g_gravity = saved;
    killPhysicsSimulation();
}

TEST(PhysicsSimulTest, PoseFunctions) {
    startPhysicsSimulation();
    // Both signs are covered, and 3 and -3 lie close to the wrap at pi, where an angle could come
    // back with the wrong sign.
    const float angles[] = {0.0f, 0.5f, 1.5f, -0.75f, 3.0f, -3.0f};
    for (float a : angles) {
        dBodyID body = dBodyCreate(g_ode_world);
        dQuaternion q;
        dQFromAxisAndAngle(q, 0, 0, 1, a);
        dBodySetQuaternion(body, q);
        dBodySetPosition(body, 0.25, -0.5, 0);
        EXPECT_NEAR(rotForODEBody(body), a, 1e-5) << a;
        // ODE puts w first: a turn by a about z is (cos(a/2), 0, 0, sin(a/2)), and the vector is
        // filled in that order.
        EXPECT_NEAR(zRotationByQuaternion(Vector4<float>(q[0], q[1], q[2], q[3])), a, 1e-5) << a;
        EXPECT_EQ(posForODEBody(body), Vector2<float>(0.25f, -0.5f));

        dGeomID boxGeom = dCreateBox(g_ode_space, 0.2, 0.1, 1.0);
        dGeomSetPosition(boxGeom, 1.0, 2.0, 0);
        dGeomSetQuaternion(boxGeom, q);
        Matrix4<float> m;
        matrixForODEGeom(m, boxGeom);
        // The unit square's corner (0.5, 0.5) lands on the box's corner.
        Vector2<float> corner = m.transformPoint(Vector2<float>(0.5f, 0.5f));
        float c = std::cos(a), s = std::sin(a);
        // The box's half sizes 0.1 and 0.05 are turned by a and then moved to (1, 2). For a = 0
        // the corner is (1.1, 2.05).
        EXPECT_NEAR(corner.x, 1.0f + 0.1f * c - 0.05f * s, 1e-5);
        EXPECT_NEAR(corner.y, 2.0f + 0.1f * s + 0.05f * c, 1e-5);
        EXPECT_NEAR(rotForODEGeom(boxGeom), a, 1e-5);
        EXPECT_EQ(posForODEGeom(boxGeom), Vector2<float>(1.0f, 2.0f));

        dGeomID sphere = dCreateSphere(g_ode_space, 0.25);
        matrixForODEGeom(m, sphere);
        // The matrix scales a unit shape by the diameter, so radius 0.25 gives 0.5.
        EXPECT_NEAR(m(0, 0), 0.5f, 1e-6);
        EXPECT_NEAR(m(1, 1), 0.5f, 1e-6);
    }
    // The angle of a quaternion whose w rounds past 1 is 0, not NaN.
    EXPECT_EQ(zRotationByQuaternion(Vector4<float>(1.0000001f, 0, 0, 0)), 0.0f);
    // A geom of size 0 still has its angle.
    dGeomID flat = dCreateBox(g_ode_space, 0, 0, 1.0);
    dQuaternion q;
    dQFromAxisAndAngle(q, 0, 0, 1, 0.3);
    dGeomSetQuaternion(flat, q);
    // A matrix scaled by 0 no longer holds the rotation, so the angle must not be derived from the
    // scaled one.
    EXPECT_NEAR(rotForODEGeom(flat), 0.3f, 1e-6);
    killPhysicsSimulation();
}

TEST(PhysicsSimulTest, SpringParameters) {
    float erp = 0, cfm = 0;
    // With a step of 0.02, the step times kp is 2. ERP is 2 / (2 + 1) and CFM is 1 / (2 + 1).
    erp_cfm_from_kp_kd(100.0f, 1.0f, erp, cfm);
    EXPECT_FLOAT_EQ(erp, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(cfm, 1.0f / 3.0f);
}

/// Holds ODE handles while attached, like a body does.
class Holder : public Object {
public:
    void attachToPhysics() override {
        if (!g_ode_world)
            return;
        body = dBodyCreate(g_ode_world);
        geom = dCreateSphere(g_ode_space, 0.1);
        dGeomSetBody(geom, body);
        // Registering is what lets a new or ended world find this object and detach it.
        noteAttachedToPhysics(this);
    }
    void detachFromPhysics() override {
        // The handles may be null, for example after an attach without a world. Geom and body must
        // be destroyed while their world and space still exist.
        if (geom)
            dGeomDestroy(geom);
        if (body)
            dBodyDestroy(body);
        geom = nullptr;
        body = nullptr;
        ++detaches;
        noteDetachedFromPhysics(this);
    }
    dBodyID body = nullptr;
    dGeomID geom = nullptr;
    int detaches = 0;
};

TEST(PhysicsSimulTest, ANewOrKilledWorldDetachesWhatIsStillAttached) {
    startPhysicsSimulation();
    Holder holder;
    holder.attachToPhysics();
    EXPECT_EQ(attachedObjectCount(), 1);
    // The second start must detach the holder before the old world goes, or its handles would
    // dangle. It is not attached to the new world by itself, so the count falls to 0.
    startPhysicsSimulation();
    EXPECT_EQ(holder.detaches, 1);
    EXPECT_EQ(holder.geom, nullptr);
    EXPECT_EQ(attachedObjectCount(), 0);
    holder.attachToPhysics();
    killPhysicsSimulation();
    EXPECT_EQ(holder.detaches, 2);
    EXPECT_EQ(attachedObjectCount(), 0);
}

} // namespace
} // namespace world_test
