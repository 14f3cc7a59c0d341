#pragma once
// A plain contact pass standing in for the game's collision handling where a test or benchmark wants
// only bodies that touch and rest: up to four contacts per pair of geoms, friction 1, no bounce, no
// game events and no sound. Header-only, so that benchmarks use it without the test libraries.

#include "world/broad_phase.h"
#include "world/physics_simul.h"

#include <ode/ode.h>

namespace test {

/// ODE's near callback for the world's broad phase.
inline void plainContacts(void*, dGeomID a, dGeomID b) {
    dBodyID ba = dGeomGetBody(a);
    dBodyID bb = dGeomGetBody(b);
    if (!ba && !bb)
        return;
    dContact contacts[4] = {};
    const int n = dCollide(a, b, 4, &contacts[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        contacts[i].surface.mode = dContactApprox1;
        contacts[i].surface.mu = 1.0;
        dJointAttach(dJointCreateContact(zd2::g_ode_world, zd2::g_ode_contact_group, &contacts[i]), ba, bb);
    }
}

/// One contact pass of the frame: last frame's contacts go, this frame's are made. Nothing without a
/// world.
inline void plainContactPass() {
    if (!zd2::g_ode_world)
        return;
    dJointGroupEmpty(zd2::g_ode_contact_group);
    // The game's broad phase: dSpaceCollide's pairs in its order, found in a fraction of the time.
    static zd2::BroadPhase broad_phase;
    broad_phase.collide(zd2::g_ode_space, nullptr, &plainContacts);
}

} // namespace test
