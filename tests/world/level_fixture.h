#pragma once
// A Lua state with the level-object classes, the camera at its start-up place, and the object manager
// and physics world emptied after each test. `simulate` plays frames as the game does, with a plain
// contact pass standing in for the game's collision handling.

#include "services/camera.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world_fixture.h"

namespace world_test {

inline void contactCallback(void*, dGeomID a, dGeomID b) {
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    if (!ba && !bb)
        return;
    dContact contacts[4] = {};
    int n = dCollide(a, b, 4, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contacts[i].surface.mode = dContactApprox1;
        contacts[i].surface.mu = 1.0;
        dJointID joint = dJointCreateContact(zd2::g_ode_world, zd2::g_ode_contact_group, &contacts[i]);
        dJointAttach(joint, ba, bb);
    }
}

class LevelTest : public LuaWorldTest {
protected:
    void SetUp() override {
        LuaWorldTest::SetUp();
        zd2::setScreenSize(480, 320);
        zd2::setCameraScale(1.0f);
        zd2::setCameraPosition(Vector2<float>(240, 160));
    }
    void TearDown() override {
        zd2::g_object_mgr.detachObjectsFromPhysics();
        zd2::killPhysicsSimulation();
        zd2::g_object_mgr.clear();
        zd2::g_object_mgr.m_kill_radius = 600;
        LuaWorldTest::TearDown();
    }

    /// Simulation start as the game does it.
    static void startSimulation() {
        zd2::startPhysicsSimulation();
        zd2::g_object_mgr.attachObjectsToPhysics();
    }

    /// Frames of play: object update, clock, contacts, one world step.
    static void simulate(int frames, bool cullTemporary = false) {
        for (int i = 0; i < frames; ++i) {
            zd2::g_object_mgr.update(0.02, cullTemporary);
            zd2::advanceSimulationClock();
            if (zd2::g_ode_world) {
                dJointGroupEmpty(zd2::g_ode_contact_group);
                dSpaceCollide(zd2::g_ode_space, nullptr, &contactCallback);
            }
            zd2::performSimulationStep();
        }
    }

    static zd2::Body* body(const char* name) {
        return zd2::asBody(zd2::g_object_mgr.getObjectWithName(name));
    }
    static zd2::Geom* geom(const char* name) {
        return zd2::asGeom(zd2::g_object_mgr.getObjectWithName(name));
    }
    static size_t count(int type) { return zd2::g_object_mgr.m_objects[type].size(); }
};

/// A floor, a stack of three boxes and a ball: the smallest level.
inline const char* kHelloLevel = R"(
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

} // namespace world_test
