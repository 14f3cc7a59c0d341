/*
 * Checks a gravity region's derived gravity, its rectangle test and its fades. The fade tests
 * advance the region by hand with update() and read getOpacity() and getGravity() between steps,
 * so their expected numbers depend on the 0.02 s frame. Force and rotation are combined into the
 * gravity vector; tests that write m_force directly call applyGravity() afterwards. Whether the
 * region is attached decides if a change acts at once or waits for a fade-out.
 */
#include "core/lua_ready.h"
#include "effects_fixture.h"
#include "services/globals.h"
#include "world/gravity_region.h"
#include "world/gravity_region_lua.h"

#include <cmath>

namespace effects_test {
namespace {

using namespace zd2;

class GravityRegionTest : public EffectsTest {
protected:
    GravityRegion* makeRegion() { return asGravityRegion(g_object_mgr.createGravityRegion()); }
    /// Updates for the given simulated seconds in 0.02 s frames.
    static void play(GravityRegion* region, float seconds) {
        // Rounds because a float quotient such as 0.24 / 0.02 may land just below 12, and
        // truncation would then drop a frame.
        for (int i = 0; i < int(std::lround(seconds / 0.02f)); ++i)
            region->update(0.02);
    }
};

TEST_F(GravityRegionTest, DefaultsAndGravityFromForceAndRotation) {
    EXPECT_EQ(evt::getLuaReadySetup(evt::LuaReadySlot::GravityRegion), &luaSetupGravityRegion);
    GravityRegion* region = makeRegion();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->getPriority(), -100);
    EXPECT_EQ(region->m_size, Vector2<float>(64, 64));
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -1));
    setGlobalObject("r", region);
    // Unrotated gravity points down, so a quarter turn takes (0, -1) to (1, 0) and force 2 makes
    // it (2, 0). The rotation is set in radians but its text form is in degrees.
    run("r:setProperty('force', 2) r:setProperty('rotation', math.pi / 2) text = "
        "r:getPropertyAsString('rotation')"
        " sz = r:getProperty('size').x");
    EXPECT_NEAR(region->getGravity().x, 2.0f, 1e-6f);
    EXPECT_NEAR(region->getGravity().y, 0.0f, 1e-6f);
    EXPECT_EQ(globalString("text"), "90");
    EXPECT_EQ(globalNumber("sz"), 64);
}

TEST_F(GravityRegionTest, ContainmentIsHalfOpenAndNeedsArea) {
    GravityRegion* region = makeRegion();
    region->m_position = {100, 200};
    region->m_size = {64, 32};
    region->m_rotation = 0.5f; // turns only the gravity, not the rectangle
    // The position is the centre: x covers 68 up to but not including 132, and y covers 184 up to
    // but not including 216.
    const struct {
        Vector2<float> point;
        bool inside;
    } cases[] = {{{100, 200}, true},  {{68, 200}, true},        {{132, 200}, false},  {{100, 184}, true},
                 {{100, 216}, false}, {{131.9f, 215.9f}, true}, {{67.9f, 200}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(region->contains(c.point), c.inside) << c.point.x << "," << c.point.y;
    region->m_size = {0, 32};
    EXPECT_FALSE(region->contains({100, 200}));
    region->m_size = {64, 0};
    EXPECT_FALSE(region->contains({100, 200}));
}

TEST_F(GravityRegionTest, GravityChangeWhileAttachedFadesOutSwitchesAndFadesIn) {
    GravityRegion* region = makeRegion();
    region->m_force = 2;
    region->applyGravity();
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -2)) << "not attached: at once";
    region->attachToPhysics();
    region->m_force = 3;
    region->applyGravity();
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -2));
    // The fade-out lasts 0.25 s, so after 12 frames the opacity is 1 - 0.24 / 0.25 = 0.04.
    play(region, 0.24f);
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -2)) << "the old gravity acts during the fade-out";
    EXPECT_NEAR(region->getOpacity(), 0.04f, 1e-3f);
    // The 13th frame passes 0.25 s: the new gravity takes over while the region is invisible.
    play(region, 0.02f);
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -3));
    EXPECT_NEAR(region->getOpacity(), 0.0f, 1e-3f);
    // The fade-in counts from the switch, giving 0.12 / 0.25 = 0.48.
    play(region, 0.12f);
    EXPECT_NEAR(region->getOpacity(), 0.48f, 1e-3f);
    play(region, 0.14f);
    EXPECT_EQ(region->getOpacity(), 1.0f);
    // A fade time of -1 means that no fade is running.
    EXPECT_EQ(region->m_fade_time, -1.0f);
}

TEST_F(GravityRegionTest, IntroKeepsTheRegionHiddenThenFadesIn) {
    GravityRegion* region = makeRegion();
    region->startFade(true, g_level_intro_duration * 0.25f, g_level_intro_duration * 0.75f);
    EXPECT_EQ(region->getOpacity(), 0.0f);
    play(region, 1.86f);
    EXPECT_EQ(region->getOpacity(), 0.0f) << "hidden for 1.875 s";
    // 2.16 s in, the opacity is about (2.16 - 1.875) / 0.625 = 0.46.
    play(region, 0.3f);
    EXPECT_GT(region->getOpacity(), 0.4f);
    EXPECT_LT(region->getOpacity(), 0.6f);
    play(region, 0.34f);
    EXPECT_NEAR(region->getOpacity(), 1.0f, 1e-4f) << "fully shown at 2.5 s";
    play(region, 0.02f);
    EXPECT_EQ(region->m_fade_time, -1.0f);
    EXPECT_EQ(region->getGravity(), Vector2<float>(0, -1)) << "the gravity does not fade";
}

TEST_F(GravityRegionTest, LevelEndDropsTheGravityAndFadesOutForGood) {
    GravityRegion* region = makeRegion();
    region->attachToPhysics();
    region->m_force = 4;
    region->applyGravity(); // still pending at the level's end
    play(region, 0.1f);
    region->detachFromWorld();
    EXPECT_EQ(region->m_force, 0.001f);
    EXPECT_NEAR(region->getGravity().y, -0.001f, 1e-9f);
    // The pending change had already faded the region to about 0.6; the final fade-out starts
    // again from full opacity.
    EXPECT_NEAR(region->getOpacity(), 1.0f, 1e-6f);
    play(region, 0.12f);
    EXPECT_NEAR(region->getOpacity(), 0.52f, 1e-3f);
    play(region, 1.0f);
    EXPECT_EQ(region->getOpacity(), 0.0f);
    EXPECT_NEAR(region->getGravity().y, -0.001f, 1e-9f) << "the pending change does not come back";
}

} // namespace
} // namespace effects_test
