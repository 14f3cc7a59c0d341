// The ragdoll: launch pose and rotation, collision bits, scream volume, launch impulse, ghost geoms,
// warps and absorption.

#include "actors_fixture.h"
#include "world/joint.h"

#include <cmath>
#include <memory>

namespace actors_test {
namespace {

using namespace zd2;

constexpr float kPi = 3.1415927f;

class RagdollTest : public ActorsTest {
protected:
    /// An unmanaged ragdoll attached to a fresh world.
    std::unique_ptr<Ragdoll> launched(Vector2<float> position, Vector2<float> velocity) {
        // A world already running is kept, so several ragdolls launched by one test share it.
        if (!g_ode_world)
            startPhysicsSimulation();
        // The object manager does not know this ragdoll: the caller owns it through the pointer,
        // and it is moved only by the calls the test makes.
        auto ragdoll = std::make_unique<Ragdoll>(nullptr, position, velocity);
        ragdoll->attachToPhysics();
        return ragdoll;
    }
    // ODE works in scaled units; dividing by kWorldScale gives pixels, which the launch positions
    // use.
    static Vector2<float> partPixels(const Ragdoll& r, int part) {
        return posForODEBody(r.m_bodies[part]) / kWorldScale;
    }
};

TEST_F(RagdollTest, LaunchRotationPointsTheHeadAlongTheVelocity) {
    struct Case {
        Vector2<float> velocity;
        float rotation;
    };
    // The rotation is the velocity's direction less a quarter turn, as the unturned figure has its
    // head along +y: (300, 0) gives 0 - pi/2, and (0, -300) gives -pi/2 - pi/2 = -pi. Zero and NaN
    // velocities have no direction and give 0.
    const Case cases[] = {
        {{0, 300}, 0},          {{0, -300}, -kPi}, {{300, 0}, -kPi / 2}, {{-300, 0}, kPi / 2},
        {{100, 100}, -kPi / 4}, {{0, 0}, 0},       {{NAN, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Ragdoll::launchRotation(c.velocity), c.rotation, 1e-6)
            << c.velocity.x << "," << c.velocity.y;
}

TEST_F(RagdollTest, CollisionBitsWrapAfterFifteen) {
    // The counter is static and shared by all ragdolls, so it is set here to make the sequence
    // independent of earlier launches.
    Ragdoll::collision_index = 0;
    // The counter is raised first and then taken modulo 15 above bit 16: from 0 the first call
    // gives 16 + 1 = 17, the fifteenth 16 + 0 = 16. Bit 31 is never handed out.
    const unsigned expected[] = {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 16, 17};
    for (unsigned bit : expected)
        EXPECT_EQ(Ragdoll::nextCollisionBit(), 1u << bit) << bit;

    // The next launch raises this to 4, hence bit 16 + 4 = 20.
    Ragdoll::collision_index = 3;
    auto r = launched({100, 100}, {0, 300});
    EXPECT_EQ(r->m_collision_bit, 1u << 20);
    EXPECT_EQ(dGeomGetCollideBits(r->m_geoms[Ragdoll::TORSO]), 0xffff0000u);
    EXPECT_EQ(dGeomGetCategoryBits(r->m_geoms[Ragdoll::HEAD]), 0x7fff0000u);
    // A limb is in the category of its ragdoll's bit and looks for that bit and bit 31. Limbs of
    // ragdolls with different bits therefore pass through each other, while the torso's mask above
    // covers the bits of every ragdoll.
    for (int part = 2; part < Ragdoll::NUM_PARTS; ++part) {
        EXPECT_EQ(dGeomGetCollideBits(r->m_geoms[part]), (1u << 20) | 0x80000000u) << part;
        EXPECT_EQ(dGeomGetCategoryBits(r->m_geoms[part]), 1u << 20) << part;
    }
}

TEST_F(RagdollTest, ScreamVolume) {
    struct Case {
        float speed;
        float volume;
    };
    // The volume rises from 0.1 at rest to 1 at a speed of 576.8882 and stays there: half that
    // speed gives 0.1 + 0.45 = 0.55, and a speed of 1 gives 0.1 + 0.9 / 576.8882 = 0.10156.
    const Case cases[] = {{0, 0.1f}, {288.4441f, 0.55f}, {576.8882f, 1.0f}, {5000, 1.0f}, {1, 0.1015601f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Ragdoll::screamVolume(c.speed), c.volume, 1e-5) << c.speed;
}

TEST_F(RagdollTest, UprightAndUpsideDownLaunchPoses) {
    auto up = launched({100, 100}, {0, 300});
    EXPECT_NEAR(partPixels(*up, Ragdoll::TORSO).x, 100, 1e-3);
    EXPECT_NEAR(partPixels(*up, Ragdoll::TORSO).y, 110, 1e-3) << "10 pixels along the velocity";
    // The head lies 13.5 pixels beyond the torso: 110 + 13.5 = 123.5 here, and 90 - 13.5 = 76.5
    // for the ragdoll launched downward.
    EXPECT_NEAR(partPixels(*up, Ragdoll::HEAD).y, 123.5, 1e-3);
    EXPECT_NEAR(partPixels(*up, 8).y, 90, 1e-3) << "a shin";

    auto down = launched({100, 100}, {0, -300});
    EXPECT_NEAR(partPixels(*down, Ragdoll::TORSO).y, 90, 1e-3);
    EXPECT_NEAR(partPixels(*down, Ragdoll::HEAD).y, 76.5, 1e-3) << "upside down";
    EXPECT_NEAR(partPixels(*down, 2).x, 104.5, 1e-3) << "the -x arm is on the +x side";

    // No velocity: upright, no NaN.
    auto still = launched({50, 50}, {0, 0});
    // A ragdoll at rest is placed as if launched upward: 50 + 10 + 13.5 = 73.5.
    EXPECT_NEAR(partPixels(*still, Ragdoll::HEAD).y, 73.5, 1e-3);
    // With no speed there is no direction to normalise, which must not turn into a division by
    // zero that reaches ODE.
    still->applyImpulse({0, 0}, {0, 0});
    performSimulationStep();
    for (dBodyID body : still->m_bodies)
        EXPECT_TRUE(std::isfinite(dBodyGetLinearVel(body)[0]) && std::isfinite(dBodyGetLinearVel(body)[1]));
}

TEST_F(RagdollTest, PartSizesAndMassesComeFromTheImages) {
    auto r = launched({100, 100}, {0, 300});
    EXPECT_NEAR(r->m_sizes[Ragdoll::TORSO].x, 8 * kWorldScale, 1e-7);
    EXPECT_NEAR(r->m_sizes[Ragdoll::TORSO].y, 16 * kWorldScale, 1e-7);
    EXPECT_NEAR(dGeomSphereGetRadius(r->m_geoms[Ragdoll::HEAD]), 7 * kWorldScale, 1e-7);
    EXPECT_NEAR(r->m_perimeters[4], 2 * 12 * kWorldScale, 1e-7);
    float sum = 0;
    // Added up in float and in part order, to match getMass() within the few units of rounding
    // that EXPECT_FLOAT_EQ allows.
    for (const dMass& mass : r->m_masses) {
        EXPECT_GT(mass.mass, 0);
        sum += static_cast<float>(mass.mass);
    }
    EXPECT_FLOAT_EQ(r->getMass(), sum);
    // Without an image a part still has a size, so no zero mass reaches ODE.
    EXPECT_EQ(textureFrameSize(nullptr, {4, 8}), Vector2<float>(4, 8));
}

TEST_F(RagdollTest, LaunchImpulseGivesEveryPartTheSameSpeed) {
    // Gravity would add to the vertical speed during the step and spoil the comparison.
    g_gravity = {0, 0, 0};
    auto r = launched({100, 100}, {0, 100});
    // The first argument is in pixels per second and is scaled, the second is a velocity in ODE
    // units added as it stands. Equal speeds for parts of unequal mass mean that each impulse is
    // proportional to the part's mass.
    r->applyImpulse({0, 100}, {0.5f, 0});
    // The impulse shows in the velocities only once a step has been made.
    performSimulationStep();
    for (int part = 0; part < Ragdoll::NUM_PARTS; ++part) {
        const dReal* v = dBodyGetLinearVel(r->m_bodies[part]);
        EXPECT_NEAR(v[0], 0.5, 0.02) << part;
        // 0.00625 is twice the scale of 0.003125, so the expected speed is 0.00625 × 148 = 0.925.
        EXPECT_NEAR(v[1], 0.00625 * 148, 0.02) << "2 × (100 + 48) pixels per second, part " << part;
    }
    EXPECT_NEAR(r->getVelocity().y, 0.925f, 0.01);
}

TEST_F(RagdollTest, GhostGeomsFollowFastParts) {
    auto r = launched({100, 100}, {0, 300});
    dBodySetLinearVel(r->m_bodies[Ragdoll::TORSO], 0, 1.0, 0); // 0.02 per step: below 0.025
    dBodySetLinearVel(r->m_bodies[Ragdoll::HEAD], 50.0, 0, 0);
    r->update(0.02);
    EXPECT_EQ(r->m_ghost_geoms[Ragdoll::TORSO], nullptr);
    ASSERT_NE(r->m_ghost_geoms[Ragdoll::HEAD], nullptr);
    // The ghost's radius is the distance covered in one step: 50 × 0.02 = 1.
    EXPECT_NEAR(dGeomSphereGetRadius(r->m_ghost_geoms[Ragdoll::HEAD]), 1.0, 1e-6);
    EXPECT_EQ(dGeomGetData(r->m_ghost_geoms[Ragdoll::HEAD]), nullptr) << "ghosts carry no owner";
    // Once the part is slow again, the next update has to take its ghost away.
    dBodySetLinearVel(r->m_bodies[Ragdoll::HEAD], 0, 0, 0);
    r->update(0.02);
    EXPECT_EQ(r->m_ghost_geoms[Ragdoll::HEAD], nullptr);
}

TEST_F(RagdollTest, WarpTurnsPartsAndVelocity) {
    auto r = launched({100, 100}, {0, 300});
    for (dBodyID body : r->m_bodies)
        dBodySetLinearVel(body, 1, 0, 0);
    Vector2<float> headBefore = partPixels(*r, Ragdoll::HEAD);
    // The warp turns the ragdoll about the mean of its part positions, and that mean lands on the
    // target.
    Vector2<float> mean(0, 0);
    for (int part = 0; part < Ragdoll::NUM_PARTS; ++part)
        mean += partPixels(*r, part);
    mean /= 10.0f;
    r->setWarp({300, 200}, kPi / 2);
    r->update(0.02);
    Vector2<float> offset = headBefore - mean;
    Vector2<float> head = partPixels(*r, Ragdoll::HEAD);
    // A quarter turn takes an offset (x, y) to (-y, x), hence the minus sign and the swapped axes.
    EXPECT_NEAR(head.x, 300 - offset.y, 1e-2) << "a quarter turn about the target";
    EXPECT_NEAR(head.y, 200 + offset.x, 1e-2);
    Vector2<float> v = r->getVelocity();
    EXPECT_NEAR(v.x, 0, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    // The target is reset once used, so the next update does not warp again.
    EXPECT_EQ(r->m_warp_target, g_no_warp);
}

TEST_F(RagdollTest, AbsorptionShrinksIntoTheFirstTargetAndReleases) {
    startSimulation();
    Object* object = g_object_mgr.createRagdoll(nullptr, {100, 100}, {0, 300});
    Ragdoll* r = asRagdoll(object);
    ASSERT_NE(r, nullptr);
    // The ragdoll is made after the simulation has started, so it has to be attached by hand.
    r->attachToPhysics();
    // The serial is kept because the ragdoll is gone by the end of the test: the pointer must not
    // be followed then, and address and serial together tell whether it still lives.
    const uint64_t serial = r->getSerial();
    Vector2<float> start = r->getSimulatedPosition();
    r->startAbsorbAnimation({200, 110});
    // A second target during the animation must be ignored; the half-way check below would fail if
    // the ragdoll went toward (0, 0).
    r->startAbsorbAnimation({0, 0});
    // The first frame takes the ragdoll out of the world and starts the animation where it stood;
    // the frames after it move it.
    simulate(1);
    EXPECT_FALSE(r->isAttached());
    EXPECT_EQ(attachedObjectCount(), 0);
    EXPECT_EQ(r->getVelocity(), Vector2<float>(0, 0));
    EXPECT_NEAR(r->getSimulatedPosition().x, start.x, 1e-3);
    simulate(5);
    Vector2<float> half = r->getSimulatedPosition();
    EXPECT_NEAR(half.x, start.x + (200 - start.x) * 0.5f, 0.5) << "half way after 0.1 s";
    simulate(5);
    EXPECT_TRUE(Object::isLive(r, serial)) << "0.2 s exactly is not yet past the end";
    simulate(1);
    EXPECT_FALSE(Object::isLive(r, serial)) << "released";
    EXPECT_EQ(count(Object::RAGDOLL), 0u);
}

} // namespace
} // namespace actors_test
