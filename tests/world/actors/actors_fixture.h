#pragma once
// Levels with joints, ragdolls and cannons: the shared level fixture on the offscreen context with the
// game's images (part sizes come from them) and frames played with the game's own collision pass.

#include "media/opengl/texture.h"
#include "media/opengl/texture_object.h"
#include "support/world/level_test.h"
#include "world/body.h"
#include "world/cannon.h"
#include "world/collision.h"
#include "world/geom.h"
#include "world/joint.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"

#include <string>

namespace actors_test {

using ActorsTest = test::LevelGLTest;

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
