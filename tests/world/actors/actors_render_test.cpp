// A frame of a ragdoll in flight from a cannon, drawn offscreen through the render queue and saved for a
// person to look at, with the cannon's sprite, its muzzle flash and a textured hinge.

#include "actors_fixture.h"
#include "services/globals.h"

#include <GLES/gl.h>

namespace actors_test {
namespace {

using namespace zd2;

// Fires a cannon, lets the ragdoll fly for 12 frames, draws the scene over a sky-coloured
// background and probes single pixels of the result. The objects queue their items through the
// object manager, then the queue is synced and rendered before the pixels are read. With the
// camera at its default place, level positions serve directly as pixel coordinates.
class ActorsRenderTest : public ActorsTest {};

TEST_F(ActorsRenderTest, RagdollInFlight) {
    run(kCannonLevel);
    run(R"(
        object_mgr:getObjectWithName('floor geom'):setProperties({texture = 'ground', tile_texture = true})
        local post = object_mgr:createBody(Body.NORMAL)
        local g = object_mgr:createGeometry()
        g:setProperties({position = {400, 200}, size = {20, 20}, color = {0.4, 0.3, 0.2, 1}})
        post:addChild(g)
        local arm = object_mgr:createBody(Body.NORMAL)
        arm:setProperty('density', 1)
        local a = object_mgr:createGeometry()
        a:setProperties({position = {400, 160}, size = {10, 80}, color = {0.8, 0.5, 0.2, 1}})
        arm:addChild(a)
        local hinge = object_mgr:createJoint(Joint.HINGE)
        hinge:setProperties({name = 'hinge', position = {400, 200}, texture = 'joint_base', color = {1, 1, 0, 1},
                             priority = 1})
        post:addChild(hinge)
        arm:addChild(hinge)
    )");
    startSimulation();
    simulate(3);
    ASSERT_TRUE(Cannon::fire(named("cannon"), {300, 250}));
    simulate(12);
    Ragdoll* ragdoll = asRagdoll(g_object_mgr.m_objects[Object::RAGDOLL].back());
    Vector2<float> p = ragdoll->getSimulatedPosition();
    ASSERT_GT(p.y, 100) << "in the air";

    // The quad fills the 480 by 320 view at the background priority, so a pixel that no object
    // covers shows its colour.
    g_render_mgr.queueSimple(
        g_background_priority, Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(480, 320),
        nullptr, Vector4<float>(0.55f, 0.75f, 0.95f, 1), Vector2<float>(0, 0), Vector2<float>(1, 1), 0);
    g_object_mgr.setupRenderObjects();
    g_render_mgr.sync();
    g_render_mgr.render();
    std::string path = savePNG("actors_ragdoll_in_flight");
    EXPECT_FALSE(path.empty());

    // The quad's colour in bytes: 0.55, 0.75 and 0.95 times 255 give 140, 191 and 242.
    const std::array<int, 4> sky = {140, 191, 242, 255};
    auto torso = pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_FALSE(test::pixelNear(torso, sky, 30)) << "the torso is drawn where it flies";
    EXPECT_TRUE(test::pixelNear(pixelAt(static_cast<int>(p.x) + 40, static_cast<int>(p.y) + 40), sky, 8))
        << "sky beside it";
    auto barrel = pixelAt(80, 60);
    EXPECT_FALSE(test::pixelNear(barrel, sky, 30)) << "the cannon";
    auto hinge = pixelAt(400, 200);
    // The post's own colour, 0.4, 0.3 and 0.2 times 255. The hinge lies at the post's centre, so
    // finding this colour would mean its sprite was hidden or not drawn.
    EXPECT_FALSE(test::pixelNear(hinge, {102, 76, 51, 255}, 20)) << "the hinge sprite over the post";
    EXPECT_FALSE(test::pixelNear(hinge, sky, 30));
}

} // namespace
} // namespace actors_test
