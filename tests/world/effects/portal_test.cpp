/*
 * Checks how portals find their destinations, how they turn and move a ragdoll, and when they
 * refuse to. A destination is stored as a name and becomes a portal pointer when the objects are
 * attached, or at once when a script sets it during play. warp() does not move the ragdoll itself:
 * it records a target position and the portal of arrival on it. The tests therefore read
 * m_warp_target, where g_no_warp means that no warp was requested.
 */
#include "core/lua_ready.h"
#include "effects_fixture.h"
#include "media/opengl/texture.h"
#include "world/bomb.h"
#include "world/portal.h"
#include "world/portal_lua.h"
#include "world/ragdoll.h"

#include <cmath>
#include <memory>

namespace effects_test {
namespace {

using namespace zd2;

constexpr float kPi = 3.14159265f;

class PortalTest : public EffectsTest {
protected:
    // The destination is written to the field as a plain name, so it may name a portal that is
    // created later. It is resolved by attachObjectsToPhysics().
    Portal* makePortal(const char* name, Vector2<float> position, const char* destination) {
        Portal* portal = asPortal(makeBody(Body::PORTAL, 0, position));
        portal->setName(name);
        portal->m_destination = destination;
        return portal;
    }
    /// The heading (radians) a ragdoll leaves with: its entry heading turned by the warp.
    static float exitHeading(Vector2<float> in_dir, Vector2<float> out_dir, float entry_heading) {
        // warpTurn() gives a turn relative to the entry heading, so the turn is added to it.
        // Passing the sum through angleOf() as a vector brings it back into a single full circle,
        // comparable with the expected angles.
        const Vector2<float> v(std::cos(entry_heading), std::sin(entry_heading));
        float turn = 0;
        EXPECT_TRUE(Portal::warpTurn(0, in_dir, 0, out_dir, v, turn));
        return Portal::angleOf(
            Vector2<float>(std::cos(entry_heading + turn), std::sin(entry_heading + turn)));
    }
};

TEST_F(PortalTest, ClassPropertiesAndPriority) {
    EXPECT_EQ(evt::getLuaReadySetup(evt::LuaReadySlot::Portal), &luaSetupPortal);
    Portal* portal = makePortal("a", {0, 0}, "");
    setGlobalObject("p", portal);
    run("dx = p:getProperty('direction').x d = p:getProperty('destination') pr = p:getProperty('priority')"
        " def = p:getPropertyDefault('priority') p:setProperty('warp_texture', 'no_such_image')"
        " wt = p:getProperty('warp_texture')");
    EXPECT_EQ(globalNumber("dx"), -1);
    EXPECT_EQ(globalString("d"), "");
    EXPECT_EQ(globalNumber("pr"), 1);
    EXPECT_EQ(globalNumber("def"), 0) << "the body's row reports the body's default";
    EXPECT_EQ(globalString("wt"), "") << "a missing image clears the name";
}

TEST_F(PortalTest, ExitAngles) {
    // Facing opposite ways: the ragdoll keeps its heading.
    EXPECT_NEAR(exitHeading({-1, 0}, {1, 0}, 0), 0, 1e-5);
    // Entry and exit both run along +x, so the deviation of 30 degrees is carried over unchanged.
    EXPECT_NEAR(exitHeading({-1, 0}, {1, 0}, kPi / 6), kPi / 6, 1e-5);
    // Same facing: the deviation from the entry direction is mirrored into the exit direction.
    EXPECT_NEAR(exitHeading({-1, 0}, {-1, 0}, kPi / 6), 5 * kPi / 6, 1e-5);
    // Entry along -y is -90 degrees, so a heading of -60 deviates by +30. Mirrored about the exit
    // direction, also -90, that gives -120.
    EXPECT_NEAR(exitHeading({0, 1}, {0, -1}, -kPi / 3), -2 * kPi / 3, 1e-5);
    float turn = 0;
    EXPECT_FALSE(Portal::warpTurn(0, {0, 0}, 0, {1, 0}, {1, 0}, turn)) << "no facing, no warp";
}

TEST_F(PortalTest, LastPortalRuleAndResolution) {
    Portal* a = makePortal("a", {0, 0}, "b");
    Portal* b = makePortal("b", {300, 100}, "a");
    Portal* c = makePortal("c", {-300, 0}, "nowhere");
    g_object_mgr.attachObjectsToPhysics();
    EXPECT_EQ(a->getDestination(), b);
    EXPECT_EQ(b->getDestination(), a);
    EXPECT_EQ(c->getDestination(), nullptr);

    Ragdoll ragdoll(nullptr, {0, 0}, {0, 0});
    // Warping through a records b, the portal of arrival, as the last portal.
    a->warp(&ragdoll);
    EXPECT_EQ(ragdoll.getLastPortal(), b);
    EXPECT_EQ(ragdoll.m_warp_target, Vector2<float>(300, 100));
    // The target is reset so that the next check can tell a refused warp from the one left by the
    // previous call.
    ragdoll.m_warp_target = g_no_warp;
    b->warp(&ragdoll);
    EXPECT_EQ(ragdoll.m_warp_target, g_no_warp) << "not sent back through the portal it came out of";
    a->warp(&ragdoll);
    EXPECT_EQ(ragdoll.m_warp_target, Vector2<float>(300, 100)) << "entering the first again is allowed";
    // A portal without a destination leaves the ragdoll's last portal as it was.
    c->warp(&ragdoll);
    EXPECT_EQ(ragdoll.getLastPortal(), b);

    // Clearing the name during play keeps the destination; an unknown name disables the portal.
    setGlobalObject("p", a);
    run("p:setProperty('destination', '')");
    EXPECT_EQ(a->getDestination(), b);
    run("p:setProperty('destination', 'nobody')");
    EXPECT_EQ(a->getDestination(), nullptr);
    ragdoll.setLastPortal(nullptr);
}

// A destination names a portal as the portal's own name is kept: a name past the limit of names, set as
// the name of one portal and the destination of the other, leads from one to the other, whether the
// destination is set before the portals are attached or during play.
TEST_F(PortalTest, ALongDestinationReachesThePortalOfThatName) {
    // The name has 1 + 768 * 2 = 1537 bytes. The single x shifts each two-byte character to an odd
    // offset, so a cut at an even byte count would fall inside a character.
    std::string name = "x"; // 1.5 KB, its two-byte characters at odd offsets
    for (int i = 0; i < 768; ++i)
        name += "\xC3\xA9";
    Portal* a = makePortal("a", {0, 0}, "");
    Portal* b = makePortal("b", {300, 100}, "");
    setGlobalObject("a", a);
    setGlobalObject("b", b);
    // The name goes to Lua as a global with its length, which keeps its bytes out of the script
    // text.
    lua_pushlstring(lbl::L, name.data(), name.size());
    lua_setglobal(lbl::L, "name");
    run("b:setProperty('name', name) a:setProperty('destination', name)");
    // Both properties must shorten the name in the same way, or the lookup by name would miss.
    EXPECT_EQ(a->m_destination, b->getName());
    g_object_mgr.attachObjectsToPhysics();
    EXPECT_EQ(a->getDestination(), b);
    // Dropping the destination first makes sure that the next assignment finds b by name and does
    // not just keep the old pointer.
    run("a:setProperty('destination', 'nobody')");
    ASSERT_EQ(a->getDestination(), nullptr);
    run("a:setProperty('destination', name)");
    EXPECT_EQ(a->getDestination(), b);
    Ragdoll ragdoll(nullptr, {0, 0}, {0, 0});
    a->warp(&ragdoll);
    EXPECT_EQ(ragdoll.m_warp_target, Vector2<float>(300, 100));
}

TEST_F(PortalTest, ReleasingAPortalClearsThoseThatLeadToIt) {
    Portal* a = makePortal("a", {0, 0}, "b");
    // b leads to itself, so releasing it also covers a portal that is its own destination.
    Portal* b = makePortal("b", {300, 0}, "b");
    g_object_mgr.attachObjectsToPhysics();
    ASSERT_EQ(a->getDestination(), b);
    // b must not be used after this; only a is examined.
    g_object_mgr.releaseObject(b);
    EXPECT_EQ(a->getDestination(), nullptr);
    Ragdoll ragdoll(nullptr, {0, 0}, {0, 0});
    a->warp(&ragdoll);
    EXPECT_EQ(ragdoll.m_warp_target, g_no_warp);
}

TEST_F(PortalTest, StillImagesAreNeverAnAnimationInProgress) {
    Portal* portal = makePortal("a", {0, 0}, "");
    opengl::Texture still(nullptr); // one frame
    still.m_loops = false;
    portal->m_warp_texture = &still;
    // Eight frames at 16 per second last 0.5 s: the animation runs at 0.1 s and is over at exactly
    // 0.5 s. A single frame or a speed of 0 never counts as running.
    const struct {
        unsigned frames;
        float speed;
        double time;
        bool runs;
    } cases[] = {{1, 10, 0, false}, {8, 0, 0, false}, {8, 16, 0.1, true}, {8, 16, 0.5, false}};
    for (const auto& c : cases) {
        still.m_num_frames = c.frames;
        still.m_frame_speed = c.speed;
        still.m_time = c.time;
        EXPECT_EQ(portal->warpAnimationRuns(), c.runs) << c.frames << " frames at " << c.speed;
    }
    // The texture is local to this test, so the portal must not keep a pointer to it.
    portal->m_warp_texture = nullptr;
    // The last case's values are still set: 0.5 s * 16 / 8 frames = 1, which is full progress.
    EXPECT_FLOAT_EQ(Bomb::layerProgress(&still), 1.0f);
    still.m_frame_speed = 0;
    EXPECT_EQ(Bomb::layerProgress(&still), 0.0f) << "speed 0: no progress, no division by zero";
}

TEST_F(PortalTest, NoWarpAfterTheLevelEnds) {
    Portal* a = makePortal("a", {0, 0}, "b");
    makePortal("b", {300, 0}, "a");
    g_object_mgr.attachObjectsToPhysics();
    // Only a is detached. Its destination is still there, yet a no longer warps.
    a->detachFromWorld();
    Ragdoll ragdoll(nullptr, {0, 0}, {0, 0});
    a->warp(&ragdoll);
    EXPECT_EQ(ragdoll.m_warp_target, g_no_warp);
}

} // namespace
} // namespace effects_test
