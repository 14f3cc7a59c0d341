// One frame with every effect on screen, drawn offscreen through the game's render queue and saved for
// a person to look at: a textured gravity region and a debug one, a gravity well with its particles and
// force rings, a bomb mid-explosion and a portal showing its warp animation.

#include "core/event.h"
#include "core/file_mgr.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/renderer.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "support/world/level_test.h"
#include "world/body.h"
#include "world/bomb.h"
#include "world/geom.h"
#include "world/gravity_region.h"
#include "world/gravity_well.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/portal.h"
#include "world/ragdoll.h"

#include <GLES/gl.h>
#include <cstdlib>
#include <iterator>

namespace effects_test {
namespace {

using namespace zd2;

// Builds textured bodies for a level that is really drawn, and switches on the force field and
// region displays that the picture needs.
class EffectsRenderTest : public test::LevelGLTest {
protected:
    void TearDown() override {
        // Switched off here and not at the end of the test, because a failed ASSERT returns early
        // and would leave the displays on.
        evt::doPublish("showForceFields", const_cast<char*>("0"));
        evt::doPublish("showGravityRegions", const_cast<char*>("0"));
        test::LevelGLTest::TearDown();
    }
    static Body* makeBody(int type, Vector2<float> position, Vector2<float> size, const char* texture,
                          int shape) {
        Body* body = asBody(g_object_mgr.createBody(type));
        Geom* geom = asGeom(g_object_mgr.createGeometry());
        geom->m_geom_type = shape;
        geom->m_position = position;
        geom->m_size = size;
        geom->m_size_visible = size;
        geom->m_bumpmapped = false;
        // The name has to be set before applyTexture, which loads by it.
        geom->m_texture_name = texture;
        geom->applyTexture();
        body->addChild(geom);
        return body;
    }
};

TEST_F(EffectsRenderTest, EveryEffectOnOneFrame) {
    evt::doPublish("showForceFields", const_cast<char*>("1"));
    evt::doPublish("showGravityRegions", const_cast<char*>("1"));

    GravityRegion* stream = asGravityRegion(g_object_mgr.createGravityRegion());
    // Covers x 16 to 144 and y 10 to 310, which contains the rectangle sampled for it below.
    stream->m_position = {80, 160};
    stream->m_size = {128, 300};
    stream->m_bg_texture_name = "gravity_stream";
    stream->applyTexture1();
    stream->m_bg_animation_speed = 64;
    stream->m_rotation = 3.14159265f; // up
    // Turns the rotation into the gravity vector, so it has to follow the assignment of
    // m_rotation.
    stream->applyGravity();
    ASSERT_NE(stream->m_bg_texture, nullptr);
    GravityRegion* debug = asGravityRegion(g_object_mgr.createGravityRegion());
    debug->m_position = {420, 260};
    debug->m_size = {100, 80};

    GravityWell* well =
        asGravityWell(makeBody(Body::GRAVITY_WELL, {240, 220}, {64, 64}, "gravity_well", Geom::CIRCLE));
    well->m_pull = 0.3f;
    Bomb* bomb = asBomb(makeBody(Body::BOMB, {240, 80}, {40, 40}, "bomb", Geom::CIRCLE));
    ASSERT_EQ(bomb->getExplosionLayers().size(), 3u);
    Portal* portal = asPortal(makeBody(Body::PORTAL, {400, 100}, {20, 60}, "", Geom::BOX));
    portal->setName("p");
    // The portal leads to itself, so a warp can run without a second portal in the picture.
    portal->m_destination = "p";
    portal->m_warp_texture_name = "portal_warp";
    portal->applyWarpTexture();
    ASSERT_NE(portal->m_warp_texture, nullptr);
    EXPECT_FALSE(portal->warpAnimationRuns()) << "rests at its end until a warp";

    startPhysicsSimulation();
    g_object_mgr.attachObjectsToPhysics();
    // 35 frames of 0.02 s. The bomb goes off at frame 28 and gets 7 updates, or 0.14 s of
    // explosion; the warp starts at frame 33 and gets 2. Moving either number changes the stage of
    // animation that the pixel checks see.
    for (int i = 0; i < 35; ++i) {
        if (i == 28)
            bomb->m_triggered = true;
        if (i == 33) {
            // A temporary passenger outside the object manager, destroyed at the end of this
            // block; warp needs one to start the animation.
            Ragdoll ragdoll(nullptr, {0, 0}, {0, 0});
            portal->warp(&ragdoll);
            EXPECT_TRUE(portal->warpAnimationRuns());
        }
        // Objects, textures and the clock advance, but no collision or simulation step is called,
        // so the bodies stay where the sampled rectangles expect them.
        g_object_mgr.update(0.02, false);
        opengl::TextureMgr::update(0.02, false);
        advanceSimulationClock();
    }
    // The explosion must still be running, or there would be nothing of it to draw.
    EXPECT_TRUE(g_object_mgr.isListed(bomb));
    ASSERT_NE(well->getGeoms()[0]->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(well->getGeoms()[0]->getTexture()->m_frame_speed, 45.0f) << "0.3 × 150 frames a second";
    // A unit quad scaled to 480 × 320 and centred on (240, 160) fills the view behind the effects.
    g_render_mgr.queueSimple(
        g_background_priority, Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(480, 320),
        nullptr, Vector4<float>(0.15f, 0.18f, 0.25f, 1), Vector2<float>(0, 0), Vector2<float>(1, 1), 0);
    g_object_mgr.setupRenderObjects();
    g_render_mgr.sync();
    g_render_mgr.render();
    EXPECT_FALSE(savePNG("world_effects_frame").empty());

    // The quad's colour in bytes: 0.15 × 255 = 38, 0.18 × 255 = 46 and 0.25 × 255 = 64, rounded.
    // Change the two together.
    const std::array<int, 4> background{38, 46, 64, 255};
    // Share of pixels in a rectangle (GL window coordinates) that differ from the background.
    auto covered = [&](int x0, int y0, int x1, int y1) {
        int differ = 0, all = 0;
        // Samples every second pixel both ways, so a 40 × 40 rectangle gives 400 samples. The
        // rectangle must not be empty, or the share is 0 / 0.
        for (int y = y0; y < y1; y += 2) {
            for (int x = x0; x < x1; x += 2) {
                ++all;
                if (!test::pixelNear(pixelAt(x, y), background, 10))
                    ++differ;
            }
        }
        return float(differ) / float(all);
    };
    EXPECT_GT(covered(30, 20, 130, 300), 0.1f) << "the textured region's streaks";
    EXPECT_GT(covered(380, 230, 460, 290), 0.1f) << "the debug region";
    // The corners of this square lie about 28 pixels from the centre, inside the well's radius of
    // 32.
    EXPECT_GT(covered(220, 200, 260, 240), 0.9f) << "the well";
    // A disc 40 pixels across would fill only about 79% of this square, so the explosion has to
    // spread beyond the bomb's circle.
    EXPECT_GT(covered(220, 60, 260, 100), 0.9f) << "the explosion";
    // The portal spans x 390 to 410, so this strip to its left can be covered only by something
    // wider than the portal.
    EXPECT_GT(covered(370, 90, 385, 110), 0.2f) << "the warp animation beside the portal";
    EXPECT_LT(covered(150, 20, 190, 40), 0.1f) << "open space stays clear";

    // Regions can be picked only while their debug display is on.
    EXPECT_TRUE(debug->pick(Vector2<float>(420, 260)));
    // The region spans x 370 to 470, so 300 is outside it.
    EXPECT_FALSE(debug->pick(Vector2<float>(300, 260)));
    evt::doPublish("showGravityRegions", const_cast<char*>("0"));
    EXPECT_FALSE(debug->pick(Vector2<float>(420, 260)));
}

} // namespace
} // namespace effects_test
