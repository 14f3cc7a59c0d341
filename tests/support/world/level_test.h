#pragma once
// Levels in tests: a Lua state with every level-object class, the object manager, the physics world
// and the camera, put back to their start after each test.
//
//   LevelTest    Lua and the world, frames played with a plain contact pass (support/world/plain_contacts.h)
//   LevelGLTest  the same on the offscreen context with the game's images and the game's own collision
//                pass, for objects whose sizes come from their images and for drawing

#include "support/core/lua_session.h"
#include "support/services/services_gl_test.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object.h"
#include "world/object_manager.h"

#include <cstddef>

namespace test {

/// Every kind of level object registered and its Lua class set up in the open Lua state.
void setUpLevelClasses();
/// The world as at start: no impact sound playing, no physics world, no object, kill radius 600,
/// gravity (0, -1, 0).
void resetWorld();

/// Helpers over the running level shared by the fixtures.
struct LevelAccess {
    /// Simulation start as the game does it: a new world, then every object attached.
    static void startSimulation();
    static zd2::Object* named(const char* name);
    static zd2::Body* body(const char* name);
    static zd2::Geom* geom(const char* name);
    /// Live objects of one Object type.
    static std::size_t count(int type);
};

class WorldLuaTest : public LuaTest, protected LevelAccess {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Stores a native object as a Lua global, in the pointer form level objects reach scripts in.
    static void setGlobalObject(const char* name, zd2::Object* object);
};

class LevelTest : public WorldLuaTest {
protected:
    void SetUp() override;
    /// Frames of play: object update, clock, plain contacts, one world step.
    static void simulate(int frames, bool cullTemporary = false);
};

class LevelGLTest : public ServicesGLTest, protected LuaSession, protected LevelAccess {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Frames of play: object update, clock, the game's collision pass, one world step.
    static void simulate(int frames);
    /// Prepares a frame of every object and draws it (the render queue is handed over and drawn).
    static void drawFrame();
};

/// A floor, a stack of three boxes and a ball: the smallest level.
extern const char* const kHelloLevel;

} // namespace test
