/*
 * Drives bombs through their life in the running object manager and checks what scripts,
 * neighbouring bodies and the clock see of them. A test sets m_triggered, and the next
 * g_object_mgr.update with physics running turns that into a detonation stamped with the
 * simulation clock. The clock is then advanced and applyGravityWellsAndBombs puts the push on
 * nearby bodies, where takeForce reads it. Clock and object manager are shared by all of these
 * steps, so their order within a frame decides the counts expected here.
 */
#include "core/lua_ready.h"
#include "effects_fixture.h"
#include "world/bomb.h"
#include "world/bomb_lua.h"

#include <cmath>

namespace effects_test {
namespace {

using namespace zd2;

class BombTest : public EffectsTest {};

TEST_F(BombTest, ScriptsSeeTheClassAndItsProperties) {
    EXPECT_EQ(evt::getLuaReadySetup(evt::LuaReadySlot::Bomb), &luaSetupBomb);
    Body* bomb = makeBody(Body::BOMB, 1, {0, 0});
    setGlobalObject("b", bomb);
    // Both values are read before tnt_amount is overwritten, so t holds the initial 1.0 while the
    // C++ field ends at 2.5.
    run("t = b:getProperty('tnt_amount') tr = b:getProperty('triggered') d = b:getProperty('density')"
        " b:setProperty('tnt_amount', 2.5) cls = type(Bomb)");
    EXPECT_NE(errorOf("v = Bomb.new()").find("object_mgr"), std::string::npos) << "bombs come from the manager";
    EXPECT_EQ(globalNumber("t"), 1.0);
    EXPECT_FALSE(globalBool("tr"));
    EXPECT_EQ(globalNumber("d"), 1.0);
    EXPECT_EQ(globalString("cls"), "table");
    EXPECT_EQ(asBomb(bomb)->m_tnt_amount, 2.5f);
    EXPECT_EQ(bomb->getBodyType(), Body::BOMB);
}

TEST_F(BombTest, BlastsForTenFramesAndLeavesOnTheTwentyFirstUpdate) {
    Bomb* bomb = asBomb(makeBody(Body::BOMB, 0, {0, 0}));
    Body* crate = makeBody(Body::NORMAL, 1, {64, 0});
    g_object_mgr.attachObjectsToPhysics();
    bomb->m_triggered = true;

    int blast_frames = 0;
    // Starting at -1 makes the detonating update count as 0. The loop breaks before the increment
    // on the update that releases the bomb, so 20 is the last value reached and the check below
    // adds 1 for that final update.
    int updates_after = -1; // the detonating update is number 0
    // The bound of 40 ends the loop even if the bomb is never released.
    for (int i = 0; i < 40 && g_object_mgr.isListed(bomb); ++i) {
        g_object_mgr.update(0.02, false);
        if (!g_object_mgr.isListed(bomb))
            break;
        ASSERT_TRUE(bomb->hasDetonated());
        EXPECT_FALSE(bomb->m_triggered);
        // Checked on every pass: the stamp is taken before the first clock advance and must not
        // move with later updates.
        EXPECT_EQ(bomb->getDetonationTime(), 0.0);
        ++updates_after;
        advanceSimulationClock();
        // ODE accumulates forces on a body, so clearing them here leaves only this frame's blast
        // to be measured.
        dBodySetForce(crate->getODEBody(), 0, 0, 0);
        applyGravityWellsAndBombs();
        Vector2<float> f = takeForce(crate->getODEBody());
        if (bomb->explosionGoesOff()) {
            ++blast_frames;
            EXPECT_GT(f.x, 0.0f) << "pushed away from the bomb";
            EXPECT_EQ(f.y, 0.0f);
        } else {
            EXPECT_EQ(f.x, 0.0f) << "no push after 0.2 s";
        }
    }
    // Ten frames of 0.02 s fill the 0.2 s of blast.
    EXPECT_EQ(blast_frames, 10);
    EXPECT_EQ(updates_after + 1, 21) << "released by the 21st update after detonation";
    EXPECT_FALSE(g_object_mgr.isListed(bomb));
}

TEST_F(BombTest, TriggeredBeforeTheLevelRunsWaitsForTheNewClock) {
    // The previous level left the clock far ahead; this level's bomb is set off by its script.
    for (int i = 0; i < 500; ++i)
        advanceSimulationClock();
    killPhysicsSimulation();
    Bomb* bomb = asBomb(makeBody(Body::BOMB, 0, {0, 0}));
    bomb->m_triggered = true;
    g_object_mgr.update(0.02, false);
    EXPECT_FALSE(bomb->hasDetonated());
    EXPECT_FALSE(bomb->explosionGoesOff());

    startPhysicsSimulation();
    g_object_mgr.attachObjectsToPhysics();
    // The trigger set before the simulation started is still pending and takes effect now. A stamp
    // of 0.0 shows that it came from the new clock, not the one advanced 500 times.
    g_object_mgr.update(0.02, false);
    ASSERT_TRUE(bomb->hasDetonated());
    EXPECT_EQ(bomb->getDetonationTime(), 0.0);
    advanceSimulationClock();
    EXPECT_TRUE(bomb->explosionGoesOff());
    EXPECT_TRUE(g_object_mgr.isListed(bomb));
}

TEST_F(BombTest, TriggeringAgainChangesNothing) {
    Bomb* bomb = asBomb(makeBody(Body::BOMB, 0, {0, 0}));
    g_object_mgr.attachObjectsToPhysics();
    bomb->m_triggered = true;
    frame();
    for (int i = 0; i < 5; ++i)
        frame();
    bomb->m_triggered = true;
    frame();
    EXPECT_EQ(bomb->getDetonationTime(), 0.0);
    EXPECT_EQ(bomb->getGeoms()[0]->m_color.a, 0.0f);
}

TEST_F(BombTest, TntScalesBlastSizeAndRing) {
    struct Case {
        float tnt;
        float push_ratio; // blast relative to tnt 1
    };
    // The case with amount 1 must come first, since it sets the reference the others are scaled
    // from.
    const Case cases[] = {{1, 1}, {4, 4}, {0, 0}, {0.25f, 0.25f}};
    float reference = 0;
    for (const Case& c : cases) {
        g_object_mgr.clear();
        startPhysicsSimulation();
        Bomb* bomb = asBomb(makeBody(Body::BOMB, 0, {0, 0}));
        Body* crate = makeBody(Body::NORMAL, 1, {0, 96});
        bomb->m_tnt_amount = c.tnt;
        g_object_mgr.attachObjectsToPhysics();
        bomb->m_triggered = true;
        g_object_mgr.update(0.02, false);
        advanceSimulationClock();
        applyGravityWellsAndBombs();
        const float push = takeForce(crate->getODEBody()).y;
        if (c.tnt == 1)
            reference = push;
        // The tolerance is relative to the reference rather than to the push, so the case with
        // amount 0 still has some slack.
        EXPECT_NEAR(push, reference * c.push_ratio, std::fabs(reference) * 1e-5f) << c.tnt;
    }
    // Without this, a blast that pushed nothing would pass every ratio above as 0 against 0.
    EXPECT_GT(reference, 0.0f);
    // Size grows with the square root of the amount, the ring with the amount.
    EXPECT_FLOAT_EQ(Bomb::layerSize(4, 0.25f), 2 * Bomb::layerSize(1, 0.25f));
    EXPECT_FLOAT_EQ(Bomb::layerSize(1, 1.0f), 150.0f);
    // With amount 1 both points fit 50 + 100 * sqrt(t): t = 1 gives 150, and t = 0.0001 has root
    // 0.01 and gives 51.
    EXPECT_FLOAT_EQ(Bomb::layerSize(1, 0.0001f), 50.0f + 0.01f * 100.0f);
    float r1, a1, r4, a4;
    Bomb::shockwave(1, 0.2f, r1, a1);
    Bomb::shockwave(4, 0.2f, r4, a4);
    EXPECT_FLOAT_EQ(r4, 4 * r1);
    // The fade follows time alone, so four times the amount leaves alpha unchanged.
    EXPECT_FLOAT_EQ(a1, a4);
    Bomb::shockwave(1, 0.4f, r1, a1);
    EXPECT_FLOAT_EQ(r1, 150.0f);
    EXPECT_FLOAT_EQ(a1, 0.0f);
    // Nothing has a size for an amount of 0 or below (no NaN from the square root).
    EXPECT_EQ(Bomb::layerSize(0, 0.5f), 0.0f);
    EXPECT_EQ(Bomb::layerSize(-1, 0.5f), 0.0f);
}

} // namespace
} // namespace effects_test
