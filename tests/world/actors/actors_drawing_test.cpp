// What joints, cannons and ragdolls queue for drawing, and when joints answer picks: the debug switch,
// textures, culling against the view.

#include "actors_fixture.h"
#include "core/event.h"
#include "world/joint_hinge.h"

namespace actors_test {
namespace {

using namespace zd2;

// Builds each level from a script, then counts the items that one setupRender call adds to the
// shared render queue. The same object is checked again after the debug switch, its properties,
// its state or the camera has changed, so the checks within a test build on one another and depend
// on their order. For joints, picking the object and picking its handle are separate questions
// that can have different answers.
class ActorsDrawingTest : public ActorsTest {
protected:
    void TearDown() override {
        // The slider test ends with the switch on; left that way, it would break the hinge test's
        // first count of zero if that ran later.
        g_render_joints.set("0");
        ActorsTest::TearDown();
    }
    /// Items the object queues in one setupRender.
    static size_t queued(Object* object) {
        // Nothing here empties the queue between calls, so the result is the difference and not
        // the total.
        size_t before = g_render_mgr.queuedCount();
        object->setupRender();
        return g_render_mgr.queuedCount() - before;
    }
};

// The hinge sits midway between the bodies, at (200 + 280) / 2 = 240. It is a Lua global, unlike
// the bodies, because the test changes it from later scripts.
const char* kTwoBodiesAndAHinge = R"(
    local function body(x)
        local b = object_mgr:createBody(Body.NORMAL)
        local g = object_mgr:createGeometry()
        g:setProperties({position = {x, 160}, size = {20, 20}})
        b:addChild(g)
        return b
    end
    local a, b = body(200), body(280)
    h = object_mgr:createJoint(Joint.HINGE)
    h:setProperties({name = 'hinge', position = {240, 160}})
    a:addChild(h)
    b:addChild(h)
)";

TEST_F(ActorsDrawingTest, HingeDrawsAndPicksByTheSwitchAndItsTexture) {
    run(kTwoBodiesAndAHinge);
    Object* hinge = named("hinge");
    const Vector2<float> centre(240, 160); // the hinge on screen (camera at 240, 160)
    EXPECT_EQ(queued(hinge), 0u) << "untextured, switch off: nothing";
    EXPECT_FALSE(hinge->pick(centre));
    EXPECT_FALSE(hinge->pickInRegion({230, 150, 250, 170}));
    EXPECT_FALSE(Joint::pickHandle(hinge, centre));

    g_render_joints.set("1");
    EXPECT_EQ(queued(hinge), 4u) << "two lines, the handle and the base marker";
    EXPECT_TRUE(hinge->pick(centre));
    EXPECT_TRUE(hinge->pickInRegion({230, 150, 250, 170}));
    EXPECT_TRUE(Joint::pickHandle(hinge, centre));
    EXPECT_TRUE(Joint::pickHandleInRegion(hinge, {230, 150, 250, 170}));
    hinge->setPickable(false);
    EXPECT_FALSE(hinge->pick(centre));
    EXPECT_FALSE(Joint::pickHandle(hinge, centre));
    hinge->setPickable(true);

    g_render_joints.set("0");
    run("h:setProperty('texture', 'joint_base')");
    EXPECT_EQ(queued(hinge), 1u) << "the sprite only";
    // (7, 7) is about 9.9 pixels from the centre and hits, while (9, 0) is nearer and misses, so
    // the area cannot be a circle.
    EXPECT_TRUE(hinge->pick(centre + Vector2<float>(7, 7))) << "a box";
    EXPECT_FALSE(hinge->pick(centre + Vector2<float>(9, 0)));
    run("h:setProperty('color', {1, 1, 1, 0})");
    EXPECT_EQ(queued(hinge), 0u) << "transparent";
    // The colour is made opaque again, so that the position alone accounts for the zero.
    run("h:setProperties({color = {1, 1, 1, 1}, position = {2000, 160}})");
    EXPECT_EQ(queued(hinge), 0u) << "out of view";
}

TEST_F(ActorsDrawingTest, SliderBetweenTwoBodiesIsPickedByItsHandleOnly) {
    run(R"(
        local function body(x)
            local b = object_mgr:createBody(Body.NORMAL)
            local g = object_mgr:createGeometry()
            g:setProperties({position = {x, 160}, size = {20, 20}})
            b:addChild(g)
            return b
        end
        local a, b = body(200), body(280)
        s = object_mgr:createJoint(Joint.SLIDER)
        s:setProperties({name = 'slider', texture = 'spring'})
        a:addChild(s)
        b:addChild(s)
    )");
    g_render_joints.set("1");
    Object* slider = named("slider");
    // The script gives the slider no position; its handle turns up midway between the two bodies.
    EXPECT_FALSE(slider->pick({240, 160}));
    EXPECT_FALSE(slider->pickInRegion({0, 0, 480, 320}));
    EXPECT_TRUE(Joint::pickHandle(slider, {240, 160}));
    EXPECT_EQ(queued(slider), 4u) << "two lines, the handle and the sprite; no base marker";
}

TEST_F(ActorsDrawingTest, CannonQueuesSpriteFlashAndPoofInView) {
    run(kCannonLevel);
    Cannon* cannon = asCannon(named("cannon"));
    EXPECT_EQ(queued(cannon), 1u) << "the sprite";
    startSimulation();
    ASSERT_TRUE(Cannon::fire(cannon, {300, 200}));
    EXPECT_EQ(queued(cannon), 2u) << "and the muzzle flash";
    // No frame passes after the shot, so the flash still counts when switching the cannon off and
    // on adds the poof.
    cannon->changeActive(false);
    cannon->changeActive(true);
    EXPECT_EQ(queued(cannon), 3u) << "and the poof";
    setCameraPosition({2000, 2000});
    EXPECT_EQ(queued(cannon), 0u) << "out of view: nothing, not even the flash";
    // With the camera back on the cannon, the next zero comes from the absorbing and not from
    // culling.
    setCameraPosition({240, 160});
    cannon->startAbsorbAnimation({100, 100});
    EXPECT_EQ(queued(cannon), 0u) << "being absorbed";
}

TEST_F(ActorsDrawingTest, RagdollQueuesItsTenPartsWhileItsTorsoShows) {
    run(kCannonLevel);
    startSimulation();
    ASSERT_TRUE(Cannon::fire(named("cannon"), {300, 200}));
    Object* ragdoll = g_object_mgr.m_objects[Object::RAGDOLL].back();
    EXPECT_EQ(queued(ragdoll), 10u);
    setCameraPosition({2000, 2000});
    EXPECT_EQ(queued(ragdoll), 0u);
    setCameraPosition({240, 160});
    asRagdoll(ragdoll)->startAbsorbAnimation({100, 100});
    // One frame lets the shrinking begin; unlike an absorbed cannon, the ragdoll keeps queuing its
    // parts.
    simulate(1);
    EXPECT_EQ(queued(ragdoll), 10u) << "shrinking";
}

} // namespace
} // namespace actors_test
