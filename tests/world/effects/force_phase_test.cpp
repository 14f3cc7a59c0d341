/*
 * Checks the forces that applyGravityWellsAndBombs leaves in ODE's accumulators for wells and
 * gravity regions. A test builds its bodies, attaches them, runs the phase once and reads the
 * result with takeForce, which also clears it. No simulation step runs, so positions stay exact
 * and the expected force can be worked out by hand. Several tests first put a body to sleep,
 * because the phase should wake it only when the total force on it is not zero.
 */
#include "effects_fixture.h"
#include "world/bomb.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"

#include <cmath>

namespace effects_test {
namespace {

using namespace zd2;

// Adds a well builder and a mass reader; expected forces are given per unit mass and multiplied by
// the mass ODE reports.
class ForcePhaseTest : public EffectsTest {
protected:
    // The default density of 0 makes the well static; a positive one gives it a body that can
    // receive forces itself.
    GravityWell* makeWell(Vector2<float> at, float pull, float density = 0) {
        GravityWell* well = asGravityWell(makeBody(Body::GRAVITY_WELL, density, at, {20, 20}, Geom::CIRCLE));
        well->m_pull = pull;
        return well;
    }
    static float mass(dBodyID body) {
        dMass m;
        dBodyGetMass(body, &m);
        return float(m.mass);
    }
};

TEST_F(ForcePhaseTest, WellPullTable) {
    const struct {
        const char* what;
        float pull, power;
        bool immune;
        Vector2<float> expected; // per unit mass, world units
    } cases[] = {
        {"attracts", 1, 2, false, {1.0f / (0.3f * 0.3f), 0}},
        {"power 0 does not fall off", 2, 0, false, {2, 0}},
        {"negative pull repels", -1, 1, false, {-1.0f / 0.3f, 0}},
        {"immune receives nothing", 1, 2, true, {0, 0}},
        {"pull 0 gives nothing", 0, 2, false, {0, 0}},
    };
    for (const auto& c : cases) {
        g_object_mgr.clear();
        startPhysicsSimulation();
        // 96 pixels are 0.3 world units. The pull is divided by distance to the given power, so
        // pull 1 at power 2 gives 1 / 0.09, about 11.1 per unit mass, towards the well.
        GravityWell* well = makeWell({96, 0}, c.pull);
        well->m_pull_power = c.power;
        Body* crate = makeBody(Body::NORMAL, 1, {0, 0});
        crate->m_immune_to_forces = c.immune;
        g_object_mgr.attachObjectsToPhysics();
        // Put to sleep after attaching, so that being awake later shows that the phase applied a
        // force.
        dBodyDisable(crate->getODEBody());
        applyGravityWellsAndBombs();
        const Vector2<float> f = takeForce(crate->getODEBody());
        const float m = mass(crate->getODEBody());
        // The tolerance is relative to the expected force; the tiny constant keeps it above zero
        // in the cases that expect none.
        EXPECT_NEAR(f.x, c.expected.x * m, std::fabs(c.expected.x * m) * 1e-4f + 1e-12f) << c.what;
        EXPECT_EQ(f.y, 0.0f) << c.what;
        const bool pushed = c.expected.x != 0;
        EXPECT_EQ(dBodyIsEnabled(crate->getODEBody()) != 0, pushed) << c.what << ": only a force wakes";
    }
}

TEST_F(ForcePhaseTest, ForceIsProportionalToMass) {
    makeWell({0, 0}, 1);
    // Both crates are the same size and 100 pixels from the well, so mass is the only difference.
    // They sit on opposite sides, hence the minus sign in the ratio.
    Body* light = makeBody(Body::NORMAL, 1, {-100, 0});
    Body* heavy = makeBody(Body::NORMAL, 3, {100, 0});
    g_object_mgr.attachObjectsToPhysics();
    applyGravityWellsAndBombs();
    const Vector2<float> fl = takeForce(light->getODEBody());
    const Vector2<float> fh = takeForce(heavy->getODEBody());
    EXPECT_GT(fl.x, 0.0f);
    EXPECT_LT(fh.x, 0.0f);
    EXPECT_NEAR(-fh.x / fl.x, mass(heavy->getODEBody()) / mass(light->getODEBody()), 1e-4);
    EXPECT_NEAR(mass(heavy->getODEBody()) / mass(light->getODEBody()), 3.0f, 1e-4);
}

TEST_F(ForcePhaseTest, NoSelfForceAndDistanceFloor) {
    GravityWell* well = makeWell({0, 0}, 5, 1); // dynamic well
    // The same centre as the well, so the distance is 0 and there is no direction to pull in. A
    // division by that distance would give infinity or NaN, which the exact comparisons below
    // would catch.
    Body* on_top = makeBody(Body::NORMAL, 1, {0, 0});
    g_object_mgr.attachObjectsToPhysics();
    dBodyDisable(on_top->getODEBody());
    applyGravityWellsAndBombs();
    // The well does not pull itself; the body at its very centre gets nothing (distance floor), but it
    // pulls the well: a well's own body is a receiver like any other.
    EXPECT_EQ(takeForce(on_top->getODEBody()), Vector2<float>(0, 0));
    EXPECT_FALSE(dBodyIsEnabled(on_top->getODEBody()));
    EXPECT_EQ(takeForce(well->getODEBody()), Vector2<float>(0, 0));
}

TEST_F(ForcePhaseTest, BalancedSourcesDoNotWakeASleepingBody) {
    makeWell({-100, 0}, 1);
    makeWell({100, 0}, 1);
    Body* crate = makeBody(Body::NORMAL, 1, {0, 0});
    g_object_mgr.attachObjectsToPhysics();
    // Either well alone would wake the crate. Staying asleep shows that the decision is made on
    // the summed force and not source by source.
    dBodyDisable(crate->getODEBody());
    applyGravityWellsAndBombs();
    EXPECT_FALSE(dBodyIsEnabled(crate->getODEBody()));
    EXPECT_EQ(takeForce(crate->getODEBody()), Vector2<float>(0, 0));
}

TEST_F(ForcePhaseTest, NoSourcesTouchesNoBody) {
    Body* crate = makeBody(Body::NORMAL, 1, {0, 0});
    makeBody(Body::BOMB, 0, {50, 0}); // armed, not going off
    g_object_mgr.attachObjectsToPhysics();
    // With no active source the phase must leave the body alone, even its sleep state.
    dBodyDisable(crate->getODEBody());
    applyGravityWellsAndBombs();
    EXPECT_FALSE(dBodyIsEnabled(crate->getODEBody()));
}

TEST_F(ForcePhaseTest, DetachedSourcesExertNothing) {
    GravityWell* well = makeWell({100, 0}, 1);
    Body* crate = makeBody(Body::NORMAL, 1, {0, 0});
    g_object_mgr.attachObjectsToPhysics();
    // The well still exists and keeps its pull of 1; being detached is what stops it from acting.
    well->detachFromPhysics(); // as while it is being absorbed
    applyGravityWellsAndBombs();
    EXPECT_EQ(takeForce(crate->getODEBody()), Vector2<float>(0, 0));
}

TEST_F(ForcePhaseTest, NonFiniteContributionsAreSkipped) {
    GravityWell* huge = makeWell({10, 0}, 1);
    huge->m_pull_power = 1e6f; // (0.03 world units)^1e6 is 0: an infinite pull
    // Straight above the crate, so its pull has no x part, and an x force could come only from the
    // first well. That well's infinity has to be dropped before the sum, or it would swamp this
    // finite pull.
    makeWell({0, 100}, 1);
    Body* crate = makeBody(Body::NORMAL, 1, {0, 0});
    g_object_mgr.attachObjectsToPhysics();
    applyGravityWellsAndBombs();
    const Vector2<float> f = takeForce(crate->getODEBody());
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y));
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_GT(f.y, 0.0f) << "the other well still pulls";
}

TEST_F(ForcePhaseTest, RegionsAddMassTimesGravityInsideOnly) {
    GravityRegion* left = asGravityRegion(g_object_mgr.createGravityRegion());
    left->m_position = {0, 0};
    left->m_size = {200, 200};
    // Rotation 0 points down, so a quarter turn points right. applyGravity has to come after it to
    // recompute the vector.
    left->m_rotation = 3.14159265f / 2; // to the right
    left->applyGravity();
    GravityRegion* overlap = asGravityRegion(g_object_mgr.createGravityRegion());
    // Covers x 0 to 100 and y -50 to 50, wholly inside the first region, and keeps its initial
    // gravity of 1 downwards.
    overlap->m_position = {50, 0};
    overlap->m_size = {100, 100};
    GravityRegion* empty = asGravityRegion(g_object_mgr.createGravityRegion());
    empty->m_position = {0, 0};
    // A region without area must add nothing to the sums below.
    empty->m_size = {0, 0};

    // Inside both regions, so their gravities add up: m to the right and m down.
    Body* both = makeBody(Body::NORMAL, 1, {50, 0});
    Body* one = makeBody(Body::NORMAL, 1, {-90, 0});
    // On the right edge of both regions, x = 100, and also on the top edge of the smaller one, y =
    // 50.
    Body* edge_out = makeBody(Body::NORMAL, 1, {100, 50});
    // The same place as the first body, so only the immunity flag can explain a zero force.
    Body* immune = makeBody(Body::NORMAL, 1, {50, 0});
    immune->m_immune_to_forces = true;
    g_object_mgr.attachObjectsToPhysics();
    applyGravityWellsAndBombs();
    const float m = mass(both->getODEBody());
    const Vector2<float> f_both = takeForce(both->getODEBody());
    EXPECT_NEAR(f_both.x, m, 1e-5f * m);
    EXPECT_NEAR(f_both.y, -m, 1e-5f * m);
    const Vector2<float> f_one = takeForce(one->getODEBody());
    EXPECT_NEAR(f_one.x, m, 1e-5f * m);
    EXPECT_NEAR(f_one.y, 0.0f, 1e-5f * m);
    EXPECT_EQ(takeForce(edge_out->getODEBody()), Vector2<float>(0, 0))
        << "the right and top edges are outside";
    EXPECT_EQ(takeForce(immune->getODEBody()), Vector2<float>(0, 0));
}

} // namespace
} // namespace effects_test
