/*
 * Checks a gravity well's Lua properties, the numbers its drawing derives from the pull, its
 * particles and its behaviour when the level ends. The particle tests need a fixed order: create
 * the well, attach the objects, advance the simulation clock, then update. The first update after
 * the clock has advanced places the particles, and later ones move them or respawn them. The
 * object manager, the clock and the random generator are shared, so a test that loops over several
 * wells has to reset them.
 */
#include "core/lua_ready.h"
#include "core/random.h"
#include "effects_fixture.h"
#include "world/gravity_well.h"
#include "world/gravity_well_lua.h"

#include <cmath>

namespace effects_test {
namespace {

using namespace zd2;

class GravityWellTest : public EffectsTest {
protected:
    GravityWell* makeWell(float pull) {
        GravityWell* well = asGravityWell(makeBody(Body::GRAVITY_WELL, 0, {0, 0}, {40, 40}, Geom::CIRCLE));
        well->m_pull = pull;
        return well;
    }
    static float length(const Vector2<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

TEST_F(GravityWellTest, PropertiesAndPullPowerHook) {
    EXPECT_EQ(evt::getLuaReadySetup(evt::LuaReadySlot::GravityWell), &luaSetupGravityWell);
    GravityWell* well = makeWell(1);
    setGlobalObject("w", well);
    // The pull power starts at 2, and a negative value is stored as 0.
    run("p = w:getProperty('pull') pp = w:getProperty('pull_power') sp = w:getProperty('show_particles')"
        " w:setProperty('pull_power', -1) neg = w:getProperty('pull_power')");
    EXPECT_NE(errorOf("v = GravityWell.new()").find("object_mgr"), std::string::npos);
    EXPECT_EQ(globalNumber("p"), 1);
    EXPECT_EQ(globalNumber("pp"), 2);
    EXPECT_TRUE(globalBool("sp"));
    EXPECT_EQ(globalNumber("neg"), 0);
}

TEST_F(GravityWellTest, AnimationSpeedFollowsPull) {
    // Only the size of the pull counts, so 0.2 and -0.2 give the same speed. The result stays
    // between 10 and 50 frames per second.
    const struct {
        float pull, fps;
    } cases[] = {{0, 10}, {0.05f, 10}, {0.2f, 30}, {-0.2f, 30}, {1, 50}, {7, 50}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GravityWell::animationSpeedForPull(c.pull), c.fps) << c.pull;
}

TEST_F(GravityWellTest, ForceRingRadii) {
    // Ring i lies where pull / r^power equals 2.5 * i, with r then divided by 0.003125. For pull
    // 1, power 2 and ring 1, r is sqrt(0.4) = 0.632 and the radius about 202.4.
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(GravityWell::forceRingRadius(1, 2, i), std::sqrt(1.0 / (2.5 * i)) / 0.003125, 1e-3) << i;
    // Here 5 / (2.5 * 2) = 1 and the power is 1, so r is 1 and the radius 320.
    EXPECT_NEAR(GravityWell::forceRingRadius(5, 1, 2), 1.0 / 0.003125, 1e-3);
    EXPECT_EQ(GravityWell::forceRingRadius(0, 2, 1), 0.0f);
    EXPECT_EQ(GravityWell::forceRingRadius(-1, 2, 1), 0.0f) << "no real radius: no ring";
    EXPECT_EQ(GravityWell::forceRingRadius(1, 0, 1), 0.0f);
}

TEST_F(GravityWellTest, ParticlesRespawnInTheirSquareAndDriftByPull) {
    // An attracting well spawns particles in a square twice as wide as the others. A pull of 0
    // goes with the repelling case: its particles still drift outward.
    const struct {
        float pull;
        float half_square; // world units
        bool inward;
    } cases[] = {{1, 0.234375f, true}, {-1, 0.1171875f, false}, {0, 0.1171875f, false}};
    for (const auto& c : cases) {
        // A fixed seed for each case makes the random particles the same on every run.
        rnd::seed(7);
        GravityWell* well = makeWell(c.pull);
        g_object_mgr.attachObjectsToPhysics();
        // Before the first frame of play nothing moves.
        well->update(0.02);
        for (const Particle& p : well->m_particles)
            EXPECT_EQ(p.position.x, 0.0f);
        advanceSimulationClock();
        well->update(0.02);
        for (const Particle& p : well->m_particles) {
            EXPECT_LE(std::fabs(p.position.x), c.half_square) << c.pull;
            EXPECT_LE(std::fabs(p.position.y), c.half_square) << c.pull;
            EXPECT_EQ(p.color.w, 0.0f);
            EXPECT_EQ(p.velocity.x, 0.0f);
            EXPECT_GE(p.color.x, 0.8f);
            EXPECT_LE(p.color.x, 1.0f);
        }
        // update() changes the particles in place, so the old positions are copied for comparison.
        Particle before[GravityWell::kNumParticles];
        std::copy(std::begin(well->m_particles), std::end(well->m_particles), before);
        well->update(0.02);
        for (int i = 0; i < GravityWell::kNumParticles; ++i) {
            const Particle& p = well->m_particles[i];
            // A respawned particle has jumped to a new place, so its distance says nothing about
            // drift. Zero alpha together with zero velocity identifies it.
            if (p.color.w == 0.0f && p.velocity.x == 0.0f && p.velocity.y == 0.0f)
                continue; // respawned
            if (c.inward)
                EXPECT_LT(length(p.position), length(before[i].position)) << c.pull;
            else
                EXPECT_GT(length(p.position), length(before[i].position)) << c.pull;
            EXPECT_GE(p.color.w, 0.0f);
            EXPECT_LE(p.color.w, 0.02f + 1e-6f) << "alpha grows by dt at most";
        }
        // This ends the life of the case's well. The restarted simulation lets the next case check
        // again that nothing moves before the first frame.
        g_object_mgr.clear();
        startPhysicsSimulation();
    }
}

TEST_F(GravityWellTest, HugePullPowerKeepsParticlesFinite) {
    GravityWell* well = makeWell(1);
    // Particles lie closer than 1 to the centre, and 0.2 to the power of 1e6 is 0 in floating
    // point; dividing by that would give infinity.
    well->m_pull_power = 1e6f;
    g_object_mgr.attachObjectsToPhysics();
    advanceSimulationClock();
    for (int i = 0; i < 5; ++i)
        well->update(0.02);
    for (const Particle& p : well->m_particles) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
        EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y));
    }
}

TEST_F(GravityWellTest, LevelEndTurnsTheWellLoose) {
    GravityWell* well = makeWell(3);
    g_object_mgr.attachObjectsToPhysics();
    // While the level runs the well has no dynamic body; one appears only when the level ends.
    EXPECT_EQ(well->getODEBody(), nullptr);
    well->detachFromWorld();
    EXPECT_EQ(well->m_pull, 0.0f);
    EXPECT_EQ(well->m_density, 1.0f);
    EXPECT_TRUE(well->m_temporary);
    EXPECT_FALSE(well->m_autolock);
    EXPECT_NE(well->getODEBody(), nullptr) << "falls as a dynamic body";
    EXPECT_FALSE(well->isDetached());
}

} // namespace
} // namespace effects_test
