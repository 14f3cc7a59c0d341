/*
 * Builds and clears the global level world that the Lua-only and the GL fixtures share. Both clear
 * it before a test as well as after, and set up the level classes once a Lua state is open. No
 * SetUp starts the physics, so a test calls startSimulation() itself. A simulated frame keeps one
 * order: objects update, the clock advances, contacts are made, then the physics steps.
 */
#include "support/world/level_test.h"

#include "core/lua_ready.h"
#include "services/globals.h"
#include "support/media/game_data.h"
#include "support/world/plain_contacts.h"
#include "world/collision.h"
#include "world/object_kinds.h"
#include "services/camera.h"
#include "services/render_manager.h"
#include "world/physics_simul.h"

namespace test {

void setUpLevelClasses() {
    zd2::registerObjectKinds();
    evt::runLuaReadySetups();
}

void resetWorld() {
    zd2::resetCollisionSounds();
    // Objects let go of the physics world while it still exists; killing it first would leave them
    // attached to a world that is gone.
    zd2::g_object_mgr.detachObjectsFromPhysics();
    zd2::killPhysicsSimulation();
    zd2::g_object_mgr.reset();
    zd2::g_gravity = {0.0f, -1.0f, 0.0f};
}

void LevelAccess::startSimulation() {
    zd2::startPhysicsSimulation();
    zd2::g_object_mgr.attachObjectsToPhysics();
}

zd2::Object* LevelAccess::named(const char* name) {
    return zd2::g_object_mgr.getObjectWithName(name);
}

zd2::Body* LevelAccess::body(const char* name) {
    return zd2::asBody(named(name));
}

zd2::Geom* LevelAccess::geom(const char* name) {
    return zd2::asGeom(named(name));
}

// The type is used directly as an index into the manager's lists, so it must be a valid object
// type.
std::size_t LevelAccess::count(int type) {
    return zd2::g_object_mgr.m_objects[type].size();
}

void WorldLuaTest::SetUp() {
    LuaTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be checked here before the Lua state is used.
    if (HasFatalFailure())
        return;
    resetWorld();
    setUpLevelClasses();
}

void WorldLuaTest::TearDown() {
    // Objects hold Lua references: they go while the state is open.
    resetWorld();
    LuaTest::TearDown();
}

void WorldLuaTest::setGlobalObject(const char* name, zd2::Object* object) {
    lbl::Marshal<zd2::Object*>::pfnOut(lbl::L, object);
    // Pops the value pushed above, which leaves the Lua stack as it was.
    lua_setglobal(lbl::L, name);
}

void LevelTest::SetUp() {
    WorldLuaTest::SetUp();
    zd2::resetCamera();
}

void LevelTest::simulate(int frames, bool cullTemporary) {
    for (int i = 0; i < frames; ++i) {
        // Each frame passes a fixed 0.02, so 50 frames add up to 1.0 whatever the real time taken.
        zd2::g_object_mgr.update(0.02, cullTemporary);
        zd2::advanceSimulationClock();
        plainContactPass();
        zd2::performSimulationStep();
    }
}

void LevelGLTest::SetUp() {
    ServicesGLTest::SetUp();
    if (HasFatalFailure())
        return;
    useGameData();
    // On failure the macro returns from SetUp, so no classes are set up without a Lua state.
    ASSERT_TRUE(start());
    resetWorld();
    setUpLevelClasses();
}

void LevelGLTest::TearDown() {
    // Queued items point at the objects' textures, and objects hold Lua references: the queue goes
    // first, then the objects, then Lua, then the textures.
    resetServices();
    resetWorld();
    stop();
    ServicesGLTest::TearDown();
}

void LevelGLTest::simulate(int frames) {
    for (int i = 0; i < frames; ++i) {
        zd2::g_object_mgr.update(zd2::g_ode_step_size, false);
        zd2::advanceSimulationClock();
        zd2::performCollisionStep();
        zd2::performSimulationStep();
    }
}

void LevelGLTest::drawFrame() {
    zd2::g_object_mgr.setupRenderObjects();
    // What was set up above reaches render() through this hand-over, so the three calls keep their
    // order.
    zd2::g_render_mgr.sync();
    zd2::g_render_mgr.render();
}

// The boxes are 40 high and stand at y 61, 102 and 143, so each starts one unit clear of the one
// below, and the lowest one unit clear of the floor.
const char* const kHelloLevel = R"(
    local function shape(body, props)
        local g = object_mgr:createGeometry()
        g:setProperties(props)
        body:addChild(g)
        return g
    end
    local floor = object_mgr:createBody(Body.NORMAL)
    floor:setProperty('name', 'floor')
    shape(floor, {name = 'floor geom', position = {240, 20}, size = {480, 40}, color = {0.3, 0.6, 0.3, 1}})
    for i = 0, 2 do
        local box = object_mgr:createBody(Body.NORMAL)
        box:setProperties({name = 'box' .. i, density = 1, material_type = METAL})
        shape(box, {name = 'box geom' .. i, position = {200, 61 + i * 41}, size = {40, 40},
                    color = {0.8, 0.5 + 0.1 * i, 0.2, 1}})
    end
    local ball = object_mgr:createBody(Body.NORMAL)
    ball:setProperties({name = 'ball', density = 1})
    shape(ball, {name = 'ball geom', geom_type = CIRCLE, position = {320, 120}, size = {30, 30},
                 color = {0.2, 0.4, 0.9, 1}})
)";

} // namespace test
