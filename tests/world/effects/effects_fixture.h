#pragma once
// A running level for the effect objects: a Lua state with the level classes, a physics world, and
// helpers that build bodies and play frames in the game's order (objects, clock, forces, collisions,
// step).

#include "support/media/game_data.h"
#include "support/world/level_test.h"
#include "world/body.h"
#include "world/collision.h"
#include "world/force_phase.h"
#include "world/geom.h"
#include "world/object.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"

#include <ode/ode.h>
#include <string>

namespace effects_test {

class EffectsTest : public test::WorldLuaTest {
protected:
    void SetUp() override {
        test::WorldLuaTest::SetUp();
        // Impact sounds load their files on the first contact, whichever test makes it.
        test::useGameSounds();
        zd2::startPhysicsSimulation();
    }

    /// A managed body of the kind with one geom at the position (pixels); density 0 makes it static.
    static zd2::Body* makeBody(int type, float density, Vector2<float> position,
                               Vector2<float> size = {20, 20}, int shape = zd2::Geom::BOX) {
        zd2::Body* body = zd2::asBody(zd2::g_object_mgr.createBody(type));
        EXPECT_NE(body, nullptr) << "no maker for body type " << type;
        if (!body)
            return nullptr;
        body->m_density = density;
        zd2::Geom* geom = zd2::asGeom(zd2::g_object_mgr.createGeometry());
        geom->m_geom_type = shape;
        geom->m_position = position;
        geom->m_size = size;
        geom->m_size_visible = size;
        body->addChild(geom);
        return body;
    }

    /// One frame of play in the game's order.
    static void frame() {
        zd2::g_object_mgr.update(0.02, false);
        zd2::advanceSimulationClock();
        zd2::applyGravityWellsAndBombs();
        zd2::performCollisionStep();
        zd2::performSimulationStep();
    }

    /// The force waiting in a body's accumulator (world units), then cleared.
    static Vector2<float> takeForce(dBodyID body) {
        const dReal* f = dBodyGetForce(body);
        Vector2<float> force{float(f[0]), float(f[1])};
        dBodySetForce(body, 0, 0, 0);
        return force;
    }
};

} // namespace effects_test
