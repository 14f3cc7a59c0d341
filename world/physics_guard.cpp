#include "world/physics_guard.h"

#include "platform/log.h"
#include "services/globals.h"
#include "world/body.h"
#include "world/geom.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/ragdoll.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace zd2 {

namespace {

enum class Verdict { Fine, Stop, Release };

bool safePosition(const dReal* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::fabs(p[0]) <= kMaxSafePosition &&
           std::fabs(p[1]) <= kMaxSafePosition && std::fabs(p[2]) <= kMaxSafePosition;
}

bool safeLength(const dReal* v, double limit) {
    if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        return false;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) <= limit;
}

bool finiteQuaternion(const dReal* q) {
    return std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(q[3]);
}

/// Whether a geom's box is finite and centred inside the safe range (a disabled geom never reaches the
/// space's hashing and counts as safe).
bool safeGeom(dGeomID geom) {
    if (!geom || !dGeomIsEnabled(geom))
        return true;
    dReal box[6];
    dGeomGetAABB(geom, box);
    for (dReal b : box) {
        if (std::isnan(b))
            return false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const dReal centre = (box[2 * axis] + box[2 * axis + 1]) * 0.5;
        if (!std::isfinite(centre) || std::fabs(centre) > kMaxSafePosition)
            return false;
    }
    return true;
}

/// What to do with one ODE body: its position (and orientation) must be usable, its speeds and the
/// push of the forces gathered for the next step must stay below the limits.
Verdict judgeBody(dBodyID body) {
    if (!safePosition(dBodyGetPosition(body)) || !finiteQuaternion(dBodyGetQuaternion(body)))
        return Verdict::Release;
    if (!safeLength(dBodyGetLinearVel(body), kMaxSafeSpeed) || !safeLength(dBodyGetAngularVel(body), kMaxSafeSpin))
        return Verdict::Stop;
    dMass mass;
    dBodyGetMass(body, &mass);
    const dReal* force = dBodyGetForce(body);
    const dReal* torque = dBodyGetTorque(body);
    const double step = g_ode_step_size;
    const dReal push[3] = {force[0] * step / mass.mass, force[1] * step / mass.mass, force[2] * step / mass.mass};
    if (!(mass.mass > 0) || !safeLength(push, kMaxSafeSpeed))
        return Verdict::Stop;
    const double inertia = mass.I[10];
    const dReal spin[3] = {torque[0] * step / inertia, torque[1] * step / inertia, torque[2] * step / inertia};
    if (!(inertia > 0) || !safeLength(spin, kMaxSafeSpin))
        return Verdict::Stop;
    return Verdict::Fine;
}

void stop(dBodyID body) {
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
    dBodySetForce(body, 0, 0, 0);
    dBodySetTorque(body, 0, 0, 0);
}

/// Takes a body out of the simulation until its object is released: no speed, no force, a usable pose,
/// asleep, and cut off from its joints (ODE would otherwise wake it with the bodies it is joined to and
/// step a pose that is not a number).
void neutralise(dBodyID body) {
    stop(body);
    if (!safePosition(dBodyGetPosition(body)))
        dBodySetPosition(body, 0, 0, 0);
    if (!finiteQuaternion(dBodyGetQuaternion(body))) {
        const dQuaternion identity = {1, 0, 0, 0};
        dBodySetQuaternion(body, identity);
    }
    for (int i = dBodyGetNumJoints(body) - 1; i >= 0; --i)
        dJointDisable(dBodyGetJoint(body, i));
    dBodyDisable(body);
}

void disable(dGeomID geom) {
    if (geom)
        dGeomDisable(geom);
}

/// Out of the simulation now, released at the end of the next update pass: the frame being made may
/// still draw it.
void release(Body& body) {
    if (dBodyID ode = body.getODEBody()) {
        neutralise(ode);
        body.forgetRect();
    }
    for (Geom* geom : body.getGeoms()) {
        if (geom)
            disable(geom->getODEGeom());
    }
    g_object_mgr.releaseAtNextUpdate(&body);
}

void release(Ragdoll& ragdoll) {
    for (int i = 0; i < Ragdoll::NUM_PARTS; ++i) {
        if (ragdoll.m_bodies[i])
            neutralise(ragdoll.m_bodies[i]);
        disable(ragdoll.m_geoms[i]);
        disable(ragdoll.m_ghost_geoms[i]);
    }
    disable(reinterpret_cast<dGeomID>(ragdoll.m_space));
    g_object_mgr.releaseAtNextUpdate(&ragdoll);
}

Verdict worse(Verdict a, Verdict b) {
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

Verdict judgeBody(Body& body) {
    Verdict verdict = Verdict::Fine;
    if (dBodyID ode = body.getODEBody())
        verdict = judgeBody(ode);
    for (Geom* geom : body.getGeoms()) {
        if (geom && !safeGeom(geom->getODEGeom()))
            verdict = Verdict::Release;
    }
    return verdict;
}

Verdict judgeRagdoll(Ragdoll& ragdoll) {
    Verdict verdict = Verdict::Fine;
    for (int i = 0; i < Ragdoll::NUM_PARTS; ++i) {
        if (ragdoll.m_bodies[i])
            verdict = worse(verdict, judgeBody(ragdoll.m_bodies[i]));
        if (!safeGeom(ragdoll.m_geoms[i]) || !safeGeom(ragdoll.m_ghost_geoms[i]))
            verdict = Verdict::Release;
    }
    return verdict;
}

/// The serials of the objects logged: each is named once in its life, however often it is dealt with.
std::set<std::uint64_t>& namedObjects() {
    static std::set<std::uint64_t> serials;
    return serials;
}

void report(const Object& object, const char* what, dBodyID sample) {
    if (!namedObjects().insert(object.getSerial()).second)
        return;
    char where[160] = "";
    if (sample) {
        const dReal* p = dBodyGetPosition(sample);
        const dReal* v = dBodyGetLinearVel(sample);
        std::snprintf(where, sizeof where, " (at %g, %g px, moving %g, %g px/s)", p[0] / kWorldScale,
                      p[1] / kWorldScale, v[0] / kWorldScale, v[1] / kWorldScale);
    }
    const std::string name = object.getName().empty() ? std::string("(unnamed)") : object.getName();
    platform::log(platform::LogLevel::Warning,
                  "Physics guard: '%s' left the range the simulation can handle%s; %s", name.c_str(), where,
                  what);
}

/// The last line of defence: a geom the walk over the level's objects did not reach (none should
/// exist) is taken out of the collision pass when its box is unusable.
void disableUnsafeGeoms(dSpaceID space) {
    const int count = dSpaceGetNumGeoms(space);
    for (int i = 0; i < count; ++i) {
        dGeomID geom = dSpaceGetGeom(space, i);
        if (dGeomIsSpace(geom))
            disableUnsafeGeoms(reinterpret_cast<dSpaceID>(geom));
        if (!safeGeom(geom)) {
            dGeomDisable(geom);
            platform::log(platform::LogLevel::Warning,
                          "Physics guard: a geom outside the range the simulation can handle is left out");
        }
    }
}

} // namespace

int guardPhysicsBodies() {
    if (!g_ode_world || !g_ode_space)
        return 0;
    int dealtWith = 0;
    for (Object* object : g_object_mgr.m_objects[Object::BODY]) {
        Body* body = asBody(object);
        if (!body || g_object_mgr.isInKillList(body))
            continue;
        const Verdict verdict = judgeBody(*body);
        if (verdict == Verdict::Release) {
            report(*body, "released", body->getODEBody());
            release(*body);
            ++dealtWith;
        } else if (verdict == Verdict::Stop) {
            report(*body, "stopped", body->getODEBody());
            stop(body->getODEBody());
            ++dealtWith;
        }
    }
    for (Object* object : g_object_mgr.m_objects[Object::RAGDOLL]) {
        Ragdoll* ragdoll = asRagdoll(object);
        if (!ragdoll || g_object_mgr.isInKillList(ragdoll))
            continue;
        const Verdict verdict = judgeRagdoll(*ragdoll);
        if (verdict == Verdict::Release) {
            report(*ragdoll, "released", ragdoll->m_bodies[0]);
            release(*ragdoll);
            ++dealtWith;
        } else if (verdict == Verdict::Stop) {
            report(*ragdoll, "stopped", ragdoll->m_bodies[0]);
            for (dBodyID part : ragdoll->m_bodies) {
                if (part)
                    stop(part);
            }
            ++dealtWith;
        }
    }
    disableUnsafeGeoms(g_ode_space);
    return dealtWith;
}

} // namespace zd2
