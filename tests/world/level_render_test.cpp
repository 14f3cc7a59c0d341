// A frame of a small level drawn offscreen through the game's render queue, saved for a person to look
// at and probed where the shapes must be.

#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "support/world/level_test.h"
#include "support/world/plain_contacts.h"
#include "media/image/image.h"
#include "media/opengl/renderer.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture_mgr.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"

#include <GLES/gl.h>
#include <cstdlib>

namespace world_test {
namespace {

using test::kHelloLevel;

using namespace zd2;

class LevelRenderTest : public test::LevelGLTest {};

TEST_F(LevelRenderTest, HelloLevelFrame) {
    // Stops here if the level fails to load, since the next script looks its geoms up by name.
    ASSERT_TRUE(lbl::RunString(kHelloLevel)) << alertText();
    ASSERT_TRUE(lbl::RunString(R"(
        local function set(name, props) object_mgr:getObjectWithName(name):setProperties(props) end
        set('floor geom', {texture = 'ground', tile_texture = true, color = {1, 1, 1, 1}})
        set('box geom0', {texture = 'wood_crate', color = {1, 1, 1, 1}})
        set('box geom1', {texture = 'metal_plate', color = {1, 1, 1, 1}, bumpmapped = false})
        set('box geom2', {texture = 'wood_crate', color = {1, 0.8, 0.8, 1}, bumpmapped = false})
        set('ball geom', {texture = 'wood_ball', color = {1, 1, 1, 1}})
        local sign = object_mgr:createBody(Body.NORMAL)
        local label = object_mgr:createGeometry()
        label:setProperties({position = {360, 260}, texture = 'text:Hello level;30;2'})
        sign:addChild(label)
        local marker = object_mgr:createGeometry()
        marker:setProperties({position = {100, 250}, size = {60, 30}, color = {0.9, 0.2, 0.2, 1}})
        marker:setSelected(true, true)
    )")) << alertText();
    // The level makes five geoms, so the label, created next, has index 5; the marker comes after
    // it.
    Geom* label = asGeom(g_object_mgr.m_objects[Object::GEOM][5]);
    EXPECT_NE(label->getTexture(), nullptr) << "the label rendered";
    // The script gives the label no size, so a width above 60 must come from its text.
    EXPECT_GT(label->m_size_visible.x, 60);

    startSimulation();
    // 60 frames of 0.02 s give the stack 1.2 s to settle. Contacts are made before each step, or
    // the bodies would fall through the floor.
    for (int i = 0; i < 60; ++i) {
        g_object_mgr.update(0.02, false);
        advanceSimulationClock();
        test::plainContactPass();
        performSimulationStep();
    }
    // The sky is a unit square scaled to 480 by 320 and then centred at (240, 160); with the
    // factors swapped, the scale would also multiply the offset.
    g_render_mgr.queueSimple(
        g_background_priority, Matrix4<float>::translation(240, 160) * Matrix4<float>::scale(480, 320),
        nullptr, Vector4<float>(0.55f, 0.75f, 0.95f, 1), Vector2<float>(0, 0), Vector2<float>(1, 1), 0);
    g_object_mgr.setupRenderObjects();
    g_render_mgr.sync();
    g_render_mgr.render();
    std::string path = savePNG("world_hello_level");
    EXPECT_FALSE(path.empty());

    // The floor is textured (not the sky colour), the stack stands on it, the sky shows above.
    auto sky = pixelAt(240, 300);
    // The sky colour times 255: 0.55 gives 140, 0.75 gives 191 and 0.95 gives 242.
    EXPECT_TRUE(test::pixelNear(sky, {140, 191, 242, 255}, 8)) << sky[0] << "," << sky[1] << "," << sky[2];
    auto floor = pixelAt(240, 20);
    // In a check for difference, the wider tolerance is the stricter one.
    EXPECT_FALSE(test::pixelNear(floor, sky, 30));
    auto box = pixelAt(200, 60);
    EXPECT_FALSE(test::pixelNear(box, sky, 30));
    // Level with the top box at y 140 but 30 left of the stack's edge at x 180, so a toppled stack
    // could show here.
    auto besideBox = pixelAt(150, 140);
    EXPECT_TRUE(test::pixelNear(besideBox, sky, 8));
    auto marker = pixelAt(100, 250);
    // The marker's own colour: 0.9 * 255 rounds to 230 and 0.2 * 255 is 51.
    EXPECT_TRUE(test::pixelNear(marker, {230, 51, 51, 255}, 8));
}

} // namespace
} // namespace world_test
