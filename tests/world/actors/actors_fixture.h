#pragma once
// Levels with joints, ragdolls and cannons: the offscreen GL context and the game's images (part
// sizes come from them), a Lua state with every level-object class, and frames played as the game
// plays them, with the game's own collision pass.

#include "core/file_mgr.h"
#include "core/lua/lbl.h"
#include "core/lua_ready.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/image/image.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "support/gl_fixture.h"
#include "world/body.h"
#include "world/cannon.h"
#include "world/collision.h"
#include "world/geom.h"
#include "world/joint.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"
#include "world/world_lua.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace actors_test {

/// Messages of the Lua alert hook in the current test.
inline std::vector<std::string>& alerts() {
    static std::vector<std::string> messages;
    return messages;
}

inline void recordAlert(const char* text) {
    alerts().push_back(text ? text : "");
}

class ActorsTest : public test::GLFixture {
protected:
    void SetUp() override {
        test::GLFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Textures the level objects keep for the program's life are made once, so the GL state and
        // the search path stay for the whole program too.
        static bool prepared = false;
        if (!prepared) {
            prepared = true;
            const char* source = std::getenv("ZD_SOURCE_DIR");
            file::FileMgr::addPath(std::string(source ? source : ".") + "/data");
            image::Image::registerPathForImages("img", true);
            opengl::TextureMgr::init();
            opengl::RendererMgr::init();
        }
        opengl::RendererMgr::forgetCurrentRenderer();
        alerts().clear();
        ASSERT_TRUE(lbl::Initialize(nullptr, &recordAlert, &lbl::DefAlloc, &lbl::DefFree));
        zd2::registerWorldLuaSetups();
        evt::runLuaReadySetups();
        zd2::setScreenSize(480, 320);
        zd2::setCameraScale(1.0f);
        zd2::setCameraPosition(Vector2<float>(240, 160));
        zd2::g_gravity = {0.0f, -1.0f, 0.0f};
        drain();
    }
    void TearDown() override {
        // Queued items point at the objects' textures: draw them before the objects go.
        drain();
        zd2::g_object_mgr.detachObjectsFromPhysics();
        zd2::killPhysicsSimulation();
        zd2::g_object_mgr.clear();
        zd2::g_object_mgr.m_kill_radius = 600;
        lbl::Shutdown();
        drain();
        opengl::RendererMgr::forgetCurrentRenderer();
        test::GLFixture::TearDown();
    }

    /// Empties the render queue.
    static void drain() {
        for (int i = 0; i < 3; ++i) {
            zd2::g_render_mgr.sync();
            zd2::g_render_mgr.render();
        }
    }

    static void run(const std::string& text) {
        ASSERT_TRUE(lbl::RunString(text.c_str())) << text << alertText();
    }
    static std::string errorOf(const std::string& statement) {
        std::string chunk = "local ok, e = pcall(function() " + statement +
                            " end)\n"
                            "lastError = ok and '' or tostring(e)";
        EXPECT_TRUE(lbl::RunString(chunk.c_str())) << statement << alertText();
        lua_getglobal(lbl::L, "lastError");
        std::string value = lua_tostring(lbl::L, -1) ? lua_tostring(lbl::L, -1) : "";
        lua_pop(lbl::L, 1);
        return value;
    }
    static double globalNumber(const char* name) {
        lua_getglobal(lbl::L, name);
        double value = lua_tonumber(lbl::L, -1);
        lua_pop(lbl::L, 1);
        return value;
    }
    static bool globalBool(const char* name) {
        lua_getglobal(lbl::L, name);
        bool value = lua_toboolean(lbl::L, -1) != 0;
        lua_pop(lbl::L, 1);
        return value;
    }
    static std::string alertText() {
        std::string all;
        for (const std::string& message : alerts())
            all += "\nalert: " + message;
        return all;
    }

    static void startSimulation() {
        zd2::startPhysicsSimulation();
        zd2::g_object_mgr.attachObjectsToPhysics();
    }
    /// Frames of play: object update, clock, collisions, one world step.
    static void simulate(int frames) {
        for (int i = 0; i < frames; ++i) {
            zd2::g_object_mgr.update(zd2::g_ode_step_size, false);
            zd2::advanceSimulationClock();
            zd2::performCollisionStep();
            zd2::performSimulationStep();
        }
    }

    static zd2::Object* named(const char* name) { return zd2::g_object_mgr.getObjectWithName(name); }
    static size_t count(int type) { return zd2::g_object_mgr.m_objects[type].size(); }
};

/// A floor and a cannon at (80, 60) on the left, aimed up and right.
inline const char* kCannonLevel = R"(
    local function shape(body, props)
        local g = object_mgr:createGeometry()
        g:setProperties(props)
        body:addChild(g)
        return g
    end
    local floor = object_mgr:createBody(Body.NORMAL)
    floor:setProperty('name', 'floor')
    shape(floor, {name = 'floor geom', position = {480, 10}, size = {1400, 20}})
    local wall = object_mgr:createBody(Body.NORMAL)
    wall:setProperty('name', 'wall')
    shape(wall, {name = 'wall geom', position = {900, 200}, size = {20, 400}})
    local cannon = object_mgr:createBody(Body.CANNON)
    cannon:setProperties({name = 'cannon', texture = 'cannon', rotation = math.pi / 4})
    shape(cannon, {name = 'cannon geom', position = {80, 60}, size = {64, 32}, color = {1, 1, 1, 0}})
)";

} // namespace actors_test
