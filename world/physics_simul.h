#pragma once
// The rigid-body world of a running level: an ODE world used only in the plane z = 0, its top-level
// hash space, the joint group of the frame's contacts, the fixed 0.02 s step, the simulation clock and
// the functions that read ODE poses back as positions, angles and model matrices.
//
// Units: 1 world unit = 320 pixels. Positions, sizes and velocities are multiplied by kWorldScale on
// their way into ODE and divided by it on the way out. Angles are radians about z.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <cstdint>
#include <ode/ode.h>

namespace zd2 {

class Object;

/// World units per pixel (1 / 320).
inline constexpr float kWorldScale = 0.003125f;

/// The running world, or null when no simulation runs.
extern dWorldID g_ode_world;
/// The top-level space that holds every geom; null without a world.
extern dSpaceID g_ode_space;
/// The contact joints of the current frame; emptied at the start of each collision phase.
extern dJointGroupID g_ode_contact_group;
/// Frames simulated since the world was made; all bits set before the first world.
extern uint64_t g_simulation_steps_performed;
/// Seconds: steps performed × the step size; -1 before the first world.
extern double g_simulation_time;

/// Creates (or re-creates) the world, the space and the contact group and resets the clock to 0.
/// Objects still attached to an old world are detached from it first.
void startPhysicsSimulation();
/// Detaches whatever is still attached, then destroys the contact group, the world and the space.
/// Nothing without a world.
void killPhysicsSimulation();
/// One world step under g_gravity when a world exists (the physics thread's work).
void performSimulationStep();
/// Advances the clock by one frame: what the game's update does in the playing states.
void advanceSimulationClock();
double getSimulationTime();

/// Level objects that hold ODE handles note themselves here while attached, so that a world torn
/// down under them detaches them first instead of leaving them with freed handles.
void noteAttachedToPhysics(Object* object);
void noteDetachedFromPhysics(Object* object);
/// How many objects are noted as attached.
int attachedObjectCount();
/// Entries of the noted objects visited in the life of the process (a note or its removal counting
/// one): the work of attaching and detaching, which tests hold to what a change touches.
std::uint64_t attachedEntriesVisited();

/// The body's (x, y) in world units.
Vector2<float> posForODEBody(dBodyID body);
/// The body's z rotation, in (-2π, 2π).
float rotForODEBody(dBodyID body);
/// z rotation of an ODE quaternion held as (w, x, y, z) in (x, y, z, w) of the vector.
float zRotationByQuaternion(const Vector4<float>& q);
/// The geom's model matrix in world units: translation × rotation × scale(extent): it maps the unit
/// square centred on the origin onto the geom.
void matrixForODEGeom(Matrix4<float>& out, dGeomID geom);
/// z rotation of the geom, in [-π, π].
float rotForODEGeom(dGeomID geom);
/// (x, y) of the geom in world units.
Vector2<float> posForODEGeom(dGeomID geom);

/// ERP and CFM of a spring (kp) and damper (kd) over one fixed step.
void erp_cfm_from_kp_kd(float kp, float kd, float& erp, float& cfm);

} // namespace zd2
