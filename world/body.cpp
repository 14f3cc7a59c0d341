/*
 * Keeps a level body, a list of geoms and joints, in step with its ODE counterpart and its Lua
 * update script. attachToPhysics builds the ODE objects from the geoms' stored poses,
 * detachFromPhysics destroys them, and bakeSimulatedPoses carries simulated poses back, so a
 * rebuild that must stay in place bakes first. A body with density gets an ODE body; one with
 * density 0 is only fixed geoms. Level units are multiplied by kWorldScale on the way into ODE and
 * divided by it on the way out. A change of pose drops the geoms' cached transforms and the
 * measured rectangle.
 */
#include "world/body.h"

#include "core/debug.h"
#include "core/event.h"
#include "core/lua/lbl.h"
#include "core/random.h"
#include "services/globals.h"
#include "services/impulse_direction.h"
#include "services/render_manager.h"
#include "world/geom.h"
#include "world/object_kinds.h"
#include "world/object_lua.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zd2 {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The setters ignore a vector that fails this, since a NaN or infinity put into ODE would spread
// through the simulation.
bool finite(Vector2<float> v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/// Sizes below 0 (or not numbers) count as 0: ODE refuses negative lengths.
float clampedSize(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// ODE does not step a body it has put to sleep, so a new pose or velocity would show no effect
// until something else woke it.
void wake(dBodyID body) {
    if (!dBodyIsEnabled(body))
        dBodyEnable(body);
}

/// The geom's ODE shape in the space: a box of its size or a sphere of half its width (world units).
dGeomID createODEGeom(const Geom* geom, double w, double h) {
    if (geom->m_geom_type == Geom::CIRCLE)
        return dCreateSphere(g_ode_space, w / 2);
    // The simulation is flat, with everything at z 0, so a box gets a depth of 1.
    return dCreateBox(g_ode_space, w, h, 1.0);
}

// Running totals of the measuring and unlinking work, read through the two accessors below;
// nothing in the simulation depends on them.
std::uint64_t g_geoms_measured = 0;
std::uint64_t g_geoms_unlinked_behind_the_head = 0;
/// The epoch of measured rectangles (Body::m_rect_measured_in); never 0.
std::uint64_t g_rect_epoch = 1;

/// Folds the geom's shape into the rectangle: the step updateRect takes for each geom in turn, so that
/// growing a rectangle by one geom and measuring all of them again agree to the bit.
void foldIntoRect(Vector4<float>& rect, const Geom* geom, bool attached) {
    // Corners of a unit square: the geom's transform holds its size as well as its pose, so it
    // takes them to the real corners.
    static const Vector2<float> box_verts[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    Matrix4<float> m = attached ? Geom::getSimulatedTransform(geom) : geom->getTransform();
    if (geom->m_geom_type == Geom::BOX) {
        for (const auto& v : box_verts) {
            Vector2<float> p = m.transformPoint(v);
            // A NaN coordinate fails each of these comparisons and leaves the rectangle as it was.
            if (rect.x >= p.x)
                rect.x = p.x;
            if (rect.z <= p.x)
                rect.z = p.x;
            if (rect.y >= p.y)
                rect.y = p.y;
            if (rect.w <= p.y)
                rect.w = p.y;
        }
    } else {
        Vector2<float> c(m(0, 3), m(1, 3));
        // The half extents are half the lengths of the matrix's first two columns, which turning
        // does not change. A first column of (0, 2, 0), width 2 turned a quarter, still gives rx =
        // 1.
        float rx = 0.5f * std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0));
        float ry = 0.5f * std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1) + m(2, 1) * m(2, 1));
        rect.x = std::min(rect.x, c.x - rx);
        rect.y = std::min(rect.y, c.y - ry);
        rect.z = std::max(rect.z, c.x + rx);
        rect.w = std::max(rect.w, c.y + ry);
    }
}

/// Destroys an ODE geom. ODE takes it off its body's list by walking the list from the head, where
/// dGeomSetBody puts each new one: the geoms of a body go newest first, each then found at the head.
void destroyODEGeom(dGeomID geom) {
    // Counts the geoms that ODE has to search for. The count stays put while geoms are destroyed
    // newest first.
    if (dBodyID body = dGeomGetBody(geom); body && dBodyGetFirstGeom(body) != geom)
        ++g_geoms_unlinked_behind_the_head;
    dGeomDestroy(geom);
}

bool massIsSound(const dMass& m) {
    // Written as a negation so that a NaN mass, which fails every comparison, is refused too.
    if (!(m.mass > 0) || !std::isfinite(m.mass))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(m.c[i]))
            return false;
    }
    for (int i = 0; i < 12; ++i) {
        if (!std::isfinite(m.I[i]))
            return false;
    }
    return dMassCheck(&m) != 0;
}

} // namespace

std::uint64_t geomsMeasuredForRects() {
    return g_geoms_measured;
}

std::uint64_t geomsUnlinkedBehindTheHead() {
    return g_geoms_unlinked_behind_the_head;
}

// Infinity marks "no absorb target": unlike NaN it equals itself, so update and
// startAbsorbAnimation can test for it with ==.
Vector2<float> g_no_animation(kInf, kInf);
evt::AutoSwitch g_render_bodies("showBodies", true);

// The type tag is checked before the cast, so null and other kinds of object give null. The static
// getters and setters below rest on this and treat such objects as having no pose.
Body* asBody(Object* object) {
    return object && object->getType() == Object::BODY ? static_cast<Body*>(object) : nullptr;
}

const Body* asBody(const Object* object) {
    return object && object->getType() == Object::BODY ? static_cast<const Body*>(object) : nullptr;
}

// The rectangle starts inside out, with its minimum at +infinity and its maximum at -infinity, so
// the first geom folded in replaces all four sides.
Body::Body(BodyType type)
    : Object(BODY, &PropertyTableOfType<Body>::table), m_body_type(type), m_rect(kInf, kInf, -kInf, -kInf),
      m_absorb_target(g_no_animation), m_attached(false), m_detached(false), m_absorbed(false) {}

// The lists and the ODE handle are copied as plain pointers: the copy lists the same geoms, and
// their m_body still names the original.
Body::Body(const Body& other)
    : Object(other), m_body_type(other.m_body_type), m_geoms(other.m_geoms), m_joints(other.m_joints),
      m_rect(other.m_rect), m_ode_body(other.m_ode_body), m_blast_exposure(other.m_blast_exposure),
      m_absorb_target(other.m_absorb_target), m_absorb_time(other.m_absorb_time), m_mass(other.m_mass),
      m_attached(other.m_attached), m_detached(other.m_detached), m_absorbed(other.m_absorbed),
      m_update(other.m_update), m_density(other.m_density), m_is_target(other.m_is_target),
      m_surface_friction(other.m_surface_friction), m_surface_softness(other.m_surface_softness),
      m_surface_bounciness(other.m_surface_bounciness), m_autolock(other.m_autolock),
      m_allow_absorb(other.m_allow_absorb), m_temporary(other.m_temporary), m_required(other.m_required),
      m_triggers_detonation(other.m_triggers_detonation), m_immune_to_forces(other.m_immune_to_forces),
      m_spin_on_detach(other.m_spin_on_detach), m_material_type(other.m_material_type), m_info(other.m_info) {
    // A reference of its own: each destructor releases one.
    if (other.hasUpdateFunction()) {
        lua_rawgeti(lbl::L, LUA_REGISTRYINDEX, other.m_update_ref);
        takeUpdateRef(lbl::L);
    }
}

Body::~Body() {
    releaseUpdateRef();
}

bool Body::hasUpdateFunction() const {
    // A reference of a state that has since been closed or replaced names nothing in the current one.
    return m_update_ref != LUA_NOREF && lbl::L && m_update_serial == lbl::g_stateSerial;
}

// Pops the function on top of the Lua stack into the registry. The reference held before is
// overwritten, not released, so applyScript releases it first. The state's serial is kept with it
// because a reference number means something only in the state that gave it out.
void Body::takeUpdateRef(lua_State* state) {
    m_update_ref = luaL_ref(state, LUA_REGISTRYINDEX);
    m_update_serial = lbl::g_stateSerial;
}

// A reference from an earlier state is only forgotten: in the current state the same number may
// belong to someone else's value, which luaL_unref would free. Calling this twice does no harm,
// since the first call leaves LUA_NOREF.
void Body::releaseUpdateRef() {
    if (hasUpdateFunction())
        luaL_unref(lbl::L, LUA_REGISTRYINDEX, m_update_ref);
    m_update_ref = LUA_NOREF;
}

int Body::getType(Object* object) {
    const Body* body = asBody(object);
    return body ? body->m_body_type : NORMAL;
}

// Gives the rectangle as last measured and measures nothing itself; a null or another kind of
// object gives the inside-out empty one.
Vector4<float> Body::getRect(Object* object) {
    const Body* body = asBody(object);
    return body ? body->m_rect : Vector4<float>(kInf, kInf, -kInf, -kInf);
}

// The source depends on the state: the centre of the rectangle while unattached, the ODE body's
// origin (its centre of mass, see attachToPhysics) for a body with density, and the mean of the
// geoms' ODE positions for a fixed one. Fixed geoms at x 1 and 3 give 2.
Vector2<float> Body::getPosition(Object* object) {
    const Body* body = asBody(object);
    if (!body)
        return {};
    if (!body->m_attached) {
        // Without geoms the rectangle is empty and its centre would be NaN.
        if (body->m_geoms.empty())
            return {};
        return {(body->m_rect.x + body->m_rect.z) * 0.5f, (body->m_rect.y + body->m_rect.w) * 0.5f};
    }
    if (body->m_ode_body)
        return posForODEBody(body->m_ode_body) / kWorldScale;
    Vector2<float> sum;
    int count = 0;
    for (const Geom* geom : body->m_geoms) {
        if (geom->m_ode_geom) {
            sum += posForODEGeom(geom->m_ode_geom);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return sum / static_cast<float>(count) / kWorldScale;
}

void Body::setPosition(Object* object, Vector2<float> position) {
    Body* body = asBody(object);
    if (!body || !finite(position))
        return;
    Vector2<float> q = position * kWorldScale;
    if (body->m_ode_body) {
        dBodySetPosition(body->m_ode_body, q.x, q.y, 0);
        wake(body->m_ode_body);
    } else if (!body->m_geoms.empty()) {
        // A fixed body has no pose of its own, so all its geoms move by the same offset and keep
        // their layout. With the mean at x 2 and a target of 5, each geom moves by 3 level units.
        Vector2<float> d = q - getPosition(body) * kWorldScale;
        for (Geom* geom : body->m_geoms) {
            if (geom->m_ode_geom) {
                const dReal* p = dGeomGetPosition(geom->m_ode_geom);
                dGeomSetPosition(geom->m_ode_geom, p[0] + d.x, p[1] + d.y, 0);
            }
        }
    }
    // ODE calls no moved callback for a pose set from outside: the drawn pose must follow anyway.
    for (Geom* geom : body->m_geoms)
        geom->m_transform_cached = false;
    body->forgetRect();
}

// attachToPhysics leaves the ODE body unturned and puts each geom's rotation into its offset, so
// the first geom's own angle is added to the body's. A fixed body answers with the angle of its
// first geom in the simulation.
float Body::getRotation(Object* object) {
    const Body* body = asBody(object);
    if (!body)
        return 0.0f;
    if (body->m_ode_body)
        return rotForODEBody(body->m_ode_body) +
               (body->m_geoms.empty() ? 0.0f : body->m_geoms[0]->m_rotation);
    for (const Geom* geom : body->m_geoms) {
        if (geom->m_ode_geom) {
            dQuaternion q;
            dGeomGetQuaternion(geom->m_ode_geom, q);
            return zRotationByQuaternion(Vector4<float>(static_cast<float>(q[0]), static_cast<float>(q[1]),
                                                        static_cast<float>(q[2]), static_cast<float>(q[3])));
        }
    }
    return 0.0f;
}

void Body::setRotation(Object* object, float angle) {
    Body* body = asBody(object);
    if (!body || !std::isfinite(angle))
        return;
    if (body->m_ode_body) {
        dQuaternion q;
        dQFromAxisAndAngle(q, 0, 0, 1, angle);
        dBodySetQuaternion(body->m_ode_body, q);
        wake(body->m_ode_body);
    } else {
        // The centre and the angle are read once, before the loop, because both are worked out
        // from the very geoms the loop moves.
        Vector2<float> c = getPosition(body) * kWorldScale;
        double delta = static_cast<double>(angle) - getRotation(body);
        double cs = std::cos(delta), sn = std::sin(delta);
        for (Geom* geom : body->m_geoms) {
            if (!geom->m_ode_geom)
                continue;
            double current = rotForODEGeom(geom->m_ode_geom);
            dQuaternion q;
            dQFromAxisAndAngle(q, 0, 0, 1, delta + current);
            dGeomSetQuaternion(geom->m_ode_geom, q);
            const dReal* p = dGeomGetPosition(geom->m_ode_geom);
            double dx = p[0] - c.x, dy = p[1] - c.y;
            // Swings the geom about the body's centre by the same angle it was turned by. For a
            // quarter turn (cs 0, sn 1) a geom at offset (1, 0) ends at (0, 1).
            dGeomSetPosition(geom->m_ode_geom, c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs, 0);
        }
    }
    for (Geom* geom : body->m_geoms)
        geom->m_transform_cached = false;
    body->forgetRect();
}

// Only a body with density has a velocity; a fixed or unattached one reports zero, and the two
// setters below leave it alone.
Vector2<float> Body::getVelocity(Object* object) {
    const Body* body = asBody(object);
    if (!body || !body->m_ode_body)
        return {};
    const dReal* v = dBodyGetLinearVel(body->m_ode_body);
    return Vector2<float>(static_cast<float>(v[0]), static_cast<float>(v[1])) / kWorldScale;
}

void Body::setVelocity(Object* object, Vector2<float> velocity) {
    Body* body = asBody(object);
    if (!body || !body->m_ode_body || !finite(velocity))
        return;
    wake(body->m_ode_body);
    dBodySetLinearVel(body->m_ode_body, velocity.x * kWorldScale, velocity.y * kWorldScale, 0);
}

void Body::setAngularVelocity(Object* object, float velocity) {
    Body* body = asBody(object);
    if (!body || !body->m_ode_body || !std::isfinite(velocity))
        return;
    wake(body->m_ode_body);
    dBodySetAngularVel(body->m_ode_body, 0, 0, velocity);
}

// Measures from scratch. Without geoms the rectangle stays inside out, so its width and centre are
// not usable numbers.
void Body::updateRect() {
    m_rect = Vector4<float>(kInf, kInf, -kInf, -kInf);
    g_geoms_measured += m_geoms.size();
    for (const Geom* geom : m_geoms)
        foldIntoRect(m_rect, geom, m_attached);
    // The stamp says the rectangle holds for this epoch, which lets addChild grow it by one geom
    // instead of measuring all of them.
    m_rect_measured_in = g_rect_epoch;
}

// Right only on a rectangle that is current for the geoms already listed; the caller checks the
// stamp.
void Body::growRect(const Geom* geom) {
    g_geoms_measured += 1;
    foldIntoRect(m_rect, geom, m_attached);
}

// One increment puts the stamps of all bodies out of date at once, without visiting them.
void forgetMeasuredRects() {
    ++g_rect_epoch;
}

// Builds from the stored position, rotation and size of each geom. An attached body is torn down
// first, so no ODE geom is made twice, but its simulated pose is lost unless the caller baked it.
void Body::attachToPhysics() {
    // Scripts can call this at any time: without a world there is nothing to attach to.
    if (!g_ode_world)
        return;
    if (m_attached)
        detachFromPhysics();
    if (m_geoms.empty())
        dbg::print("Warning: Level contains body with no geometry: %s\n", m_name.c_str());

    // Density decides the kind of body: 0 makes no ODE body, and the geoms then stand in the space
    // as fixed obstacles.
    if (m_density != 0.0f) {
        if (!m_ode_body)
            m_ode_body = dBodyCreate(g_ode_world);
        // A body with autolock may be put to sleep by ODE when it comes to rest; the others are
        // simulated all the time.
        dBodySetAutoDisableFlag(m_ode_body, m_autolock ? 1 : 0);
        dBodySetData(m_ode_body, this);
    }

    if (m_ode_body && !m_geoms.empty()) {
        dMass total;
        dMassSetZero(&total);
        for (const Geom* geom : m_geoms) {
            double w = clampedSize(geom->m_size.x) * kWorldScale;
            double h = clampedSize(geom->m_size.y) * kWorldScale;
            // A geom of size 0 weighs nothing; ODE would see a zero or NaN mass.
            if (w <= 0 || (geom->m_geom_type == Geom::BOX && h <= 0))
                continue;
            dMatrix3 r;
            dRSetIdentity(r);
            dRFromAxisAndAngle(r, 0, 0, 1, geom->m_rotation);
            dMass m;
            dMassSetZero(&m);
            if (geom->m_geom_type == Geom::BOX) {
                dMassSetBox(&m, m_density, w, h, 1.0);
            } else {
                double radius = w / 2;
                // dMassSetSphere multiplies the density by the sphere's volume, so dividing by
                // that volume and multiplying by the disc's area makes a circle weigh density * pi
                // * r^2, on the same footing as a box of depth 1. With density 1 and r 2 the
                // scaled density is 0.375, the volume 33.5 and the mass 12.57.
                dMassSetSphere(
                    &m, m_density * (3.1415927 * radius * radius) / (4.1887903 * radius * radius * radius),
                    radius);
            }
            if (!massIsSound(m))
                continue;
            // Turned first, then moved: dMassRotate turns about the origin, so after the move it
            // would swing the geom's mass to another place.
            dMassRotate(&m, r);
            dMassTranslate(&m, geom->m_position.x * kWorldScale, geom->m_position.y * kWorldScale, 0);
            dMassAdd(&total, &m);
        }
        // ODE wants a body's centre of mass at its origin. The mass and the geom offsets are
        // shifted by -c and the body is placed at c, which puts the geoms back where they were.
        // Two equal boxes at x 0 and 4 give c = 2, offsets -2 and 2, and a body at 2.
        Vector3<double> c(total.c[0], total.c[1], total.c[2]);
        if (total.mass > 0)
            dMassTranslate(&total, -c.x, -c.y, -c.z);
        else
            c = Vector3<double>();
        for (Geom* geom : m_geoms) {
            double w = clampedSize(geom->m_size.x) * kWorldScale;
            double h = clampedSize(geom->m_size.y) * kWorldScale;
            geom->m_ode_geom = createODEGeom(geom, w, h);
            // The geom must be on the body before its offset is set, as ODE accepts offsets only
            // for geoms that have one.
            dGeomSetBody(geom->m_ode_geom, m_ode_body);
            dGeomSetData(geom->m_ode_geom, geom);
            dGeomSetOffsetPosition(geom->m_ode_geom, geom->m_position.x * kWorldScale - c.x,
                                   geom->m_position.y * kWorldScale - c.y, 0);
            dQuaternion q;
            dQFromAxisAndAngle(q, 0, 0, 1, geom->m_rotation);
            dGeomSetOffsetQuaternion(geom->m_ode_geom, q);
            dGeomSetCollideBits(geom->m_ode_geom, geom->getCollideBits());
            dGeomSetCategoryBits(geom->m_ode_geom, geom->getCategoryBits());
            geom->m_transform_cached = false;
        }
        if (!massIsSound(total)) {
            dbg::print("WARNING: mass structure is screwed up\n");
            dMassSetSphere(&total, 1.0, kWorldScale);
        }
        dBodySetMass(m_ode_body, &total);
        m_mass = static_cast<float>(total.mass);
        dBodySetPosition(m_ode_body, c.x, c.y, 0);
    } else if (!m_ode_body) {
        // Without an ODE body there are no offsets: each geom gets its place in the world
        // directly.
        for (Geom* geom : m_geoms) {
            double w = clampedSize(geom->m_size.x) * kWorldScale;
            double h = clampedSize(geom->m_size.y) * kWorldScale;
            geom->m_ode_geom = createODEGeom(geom, w, h);
            dGeomSetData(geom->m_ode_geom, geom);
            dQuaternion q;
            dQFromAxisAndAngle(q, 0, 0, 1, geom->m_rotation);
            dGeomSetQuaternion(geom->m_ode_geom, q);
            dGeomSetPosition(geom->m_ode_geom, geom->m_position.x * kWorldScale,
                             geom->m_position.y * kWorldScale, 0);
            dGeomSetCollideBits(geom->m_ode_geom, geom->getCollideBits());
            dGeomSetCategoryBits(geom->m_ode_geom, geom->getCategoryBits());
            geom->m_transform_cached = false;
        }
    }

    // Sums 2 * pi * r over the geoms with half the width as r, for boxes as well as circles. A
    // geom of width 2 adds 6.28 * kWorldScale.
    m_blast_exposure = 0;
    for (const Geom* geom : m_geoms)
        m_blast_exposure += (geom->m_size.x * 0.5f) * 6.2831855f * kWorldScale;
    m_attached = true;
    m_detached = false;
    forgetRect();
    if (m_ode_body)
        dBodySetMovedCallback(m_ode_body, &bodyMovedCallback);
    noteAttachedToPhysics(this);
}

// Drops the simulated poses with the ODE objects; what remains are the geoms' stored ones. Calling
// it on an unattached body destroys nothing.
void Body::detachFromPhysics() {
    // The geoms joined the ODE body in the list's order; the newest goes first (destroyODEGeom).
    for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it) {
        Geom* geom = *it;
        if (geom->m_ode_geom) {
            destroyODEGeom(geom->m_ode_geom);
            geom->m_ode_geom = nullptr;
            geom->m_transform_cached = false;
        }
    }
    if (m_ode_body) {
        dBodyDestroy(m_ode_body);
        m_ode_body = nullptr;
    }
    m_attached = false;
    m_detached = false;
    m_mass = 0;
    forgetRect();
    noteDetachedFromPhysics(this);
}

// Has to run while the ODE geoms still exist, so before detachFromPhysics. A geom without one
// keeps its stored pose.
void Body::bakeSimulatedPoses() {
    for (Geom* geom : m_geoms) {
        if (geom->m_ode_geom) {
            geom->m_position = Geom::getSimulatedPosition(geom);
            geom->m_rotation = Geom::getSimulatedRotation(geom);
        }
    }
    forgetRect();
}

// Sets a body loose. One that is already free (with density, no autolock, temporary) is only
// marked and keeps its velocity and density. Any other is rebuilt where it stands with density 1,
// which gives a fixed body an ODE body; the new body starts at rest.
void Body::detachFromWorld() {
    if (m_density != 0.0f && !m_autolock && m_temporary) {
        m_detached = true;
        return;
    }
    bakeSimulatedPoses();
    detachFromPhysics();
    m_density = 1.0f;
    m_autolock = false;
    m_temporary = true;
    attachToPhysics();
    if (m_spin_on_detach) {
        float w = rnd::randomf(-10, 10);
        if (m_ode_body) {
            wake(m_ode_body);
            dBodySetAngularVel(m_ode_body, 0, 0, w);
        }
    }
    // Set last because attachToPhysics clears the flag. Once it is set, update no longer calls the
    // body's script.
    m_detached = true;
}

// `velocity` replaces the current one and is taken in ODE units, while `impulse` is scaled here.
void Body::applyImpulse(Vector2<float> impulse, Vector2<float> velocity) {
    if (!m_ode_body || !g_ode_world || !finite(impulse) || !finite(velocity))
        return;
    dBodySetLinearVel(m_ode_body, velocity.x, velocity.y, 0);
    Vector2<float> j = adjustImpulseDirection(impulse);
    dVector3 f;
    // The impulse is multiplied by the mass, so the change of speed does not depend on it: after
    // the direction is adjusted, an impulse of length 1 adds 2 * kWorldScale to a body of mass 3
    // or 30 alike. The force acts in the next step.
    dWorldImpulseToForce(g_ode_world, g_ode_step_size, j.x * kWorldScale * 2 * m_mass,
                         j.y * kWorldScale * 2 * m_mass, 0, f);
    dBodyAddForce(m_ode_body, f[0], f[1], 0);
}

float Body::getMass() const {
    return m_mass;
}

// ODE calls this during a step for a body it has moved. The geoms then work out their transforms
// anew instead of using the cached ones.
void bodyMovedCallback(dBodyID odeBody) {
    auto* body = static_cast<Body*>(dBodyGetData(odeBody));
    if (!body)
        return;
    for (Geom* geom : body->m_geoms)
        geom->m_transform_cached = false;
    body->forgetRect();
}

// Density decides both the mass and whether there is an ODE body at all, so an attached body is
// rebuilt in place, without its velocity. An unattached one picks the new density up when it
// attaches.
void Body::applyDensity() {
    if (!m_attached)
        return;
    bakeSimulatedPoses();
    detachFromPhysics();
    attachToPhysics();
}

void Body::applyPriority() {
    for (Geom* geom : m_geoms)
        geom->m_priority = m_priority;
}

// Evaluates m_update as an expression and keeps the function it yields: the text `tick` becomes
// the chunk `return tick`. The old function goes first, so an empty text or one that fails to run
// leaves the body without an update.
void Body::applyScript() {
    releaseUpdateRef();
    lua_State* state = lbl::L;
    if (m_update.empty() || !state)
        return;
    std::string chunk = "return " + m_update;
    int top = lua_gettop(state);
    // The text is a level's: it compiles in the level's sandbox (the globals when no level has one).
    int status = lbl::LoadBuffer(state, chunk.data(), chunk.size(), chunk.c_str());
    if (status == 0) {
        lbl::PlaceInSandbox(state, -1);
        status = lbl::PCall(state, 0, 1, 0);
    }
    if (status != 0) {
        lbl::Alert(lbl::GetError());
        lua_settop(state, top);
        return;
    }
    // luaL_typerror raises a Lua error and does not return, so a value of another type is not
    // kept.
    if (lua_type(state, -1) != LUA_TFUNCTION) {
        int index = lua_gettop(state);
        luaL_typerror(state, index, "function");
    }
    takeUpdateRef(state);
}

// Runs the script first, then one step of the absorb animation, if a target has been set.
void Body::update(double dt) {
    // After a script went past its limits no script runs until the game has ended the level.
    if (m_attached && !m_detached && hasUpdateFunction() && lbl::CurrentFault() == lbl::ScriptFault::None) {
        lua_State* state = lbl::L;
        int top = lua_gettop(state);
        // The function goes on the stack before its three arguments: the body, its info table and
        // the time step.
        lua_rawgeti(state, LUA_REGISTRYINDEX, m_update_ref);
        pushObject(state, this);
        lbl::Table::MarshalOut(state, m_info);
        lua_pushnumber(state, dt);
        if (lbl::PCall(state, 3, 0, 0) != 0) {
            lbl::Alert(lbl::GetError());
            lua_settop(state, top);
            // A script that failed is dropped, so it does not fail and alert again on every frame.
            releaseUpdateRef();
        }
    }

    if (m_absorb_target.x == g_no_animation.x && m_absorb_target.y == g_no_animation.y)
        return;
    // The first pass of an absorption: each geom's start pose is read from ODE before
    // detachFromPhysics destroys it. From then on m_attached is false, which keeps this block from
    // running again even if the countdown lands on exactly 0.
    if (m_absorb_time == 0 && m_attached) {
        for (Geom* geom : m_geoms) {
            if (!geom->m_ode_geom)
                continue;
            Matrix4<float> m;
            matrixForODEGeom(m, geom->m_ode_geom);
            Geom::AnimPose from;
            from.x = m(0, 3) * 320;
            from.y = m(1, 3) * 320;
            from.width = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0)) * 320;
            from.height = std::sqrt(m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1) + m(2, 1) * m(2, 1)) * 320;
            // The first column divided by its length is (cos, sin) of the angle. acos gives only 0
            // to pi, so the sign of the sine picks the side: a column of (0, -1) gives acos(0) =
            // pi/2 and then -pi/2. The clamp matters because rounding can take the cosine just
            // past 1, where acos gives NaN.
            float length = std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0));
            float ux = length > 0 ? m(0, 0) / length : 1.0f;
            float angle = std::acos(std::clamp(ux, -1.0f, 1.0f));
            from.rotation = m(1, 0) < 0 ? -angle : angle;
            geom->m_anim_from = from;
            Geom::AnimPose to;
            to.x = m_absorb_target.x;
            to.y = m_absorb_target.y;
            to.rotation = from.rotation;
            geom->m_anim_to = to;
            geom->m_anim_time = g_absorbtion_animation_dur;
        }
        if (g_object_mgr.m_active_cannon == this)
            g_object_mgr.setActiveCannon(nullptr);
        detachFromPhysics();
        m_absorb_time = g_absorbtion_animation_dur;
        return;
    }
    m_absorb_time = static_cast<float>(m_absorb_time - dt);
    for (Geom* geom : m_geoms)
        geom->m_anim_time = static_cast<float>(geom->m_anim_time - dt);
    // Strictly below 0: with a duration of 1 and steps of 0.5 the time goes 0.5, 0, -0.5, and the
    // body goes on the third step after the setup. The release comes last, so nothing here touches
    // the body afterwards.
    if (m_absorb_time < 0) {
        m_absorbed = true;
        g_object_mgr.releaseObject(this);
    }
}

// Only the first target counts; later calls change nothing. The animation itself begins in the
// next update.
void Body::startAbsorbAnimation(Vector2<float> target) {
    if (m_absorb_target.x == g_no_animation.x && m_absorb_target.y == g_no_animation.y)
        m_absorb_target = target;
}

bool Body::pick(Vector2<float> point) const {
    if (!isPickable())
        return false;
    for (const Geom* geom : m_geoms) {
        if (geom->pick(point))
            return true;
    }
    return false;
}

bool Body::pickInRegion(Vector4<float> rect) const {
    if (!isPickable())
        return false;
    for (const Geom* geom : m_geoms) {
        if (geom->pickInRegion(rect))
            return true;
    }
    return false;
}

bool Body::isVisible() const {
    Matrix4<float> m;
    for (const Geom* geom : m_geoms) {
        if (geom->getTransformAndCheckVisible(m))
            return true;
    }
    return false;
}

// Draws only the outline of a selected body. A body without geoms is left out because its
// rectangle is infinite.
void Body::setupRender() {
    if (!g_render_bodies.getValue() || !isSelected() || m_geoms.empty())
        return;
    // Stretches a unit quad over the rectangle: (1, 2, 5, 4) gives the centre (3, 3) and a scale
    // of 4 by 2.
    Matrix4<float> m =
        Matrix4<float>::translation((m_rect.x + m_rect.z) * 0.5f, (m_rect.y + m_rect.w) * 0.5f) *
        Matrix4<float>::scale(m_rect.z - m_rect.x, m_rect.w - m_rect.y, 1);
    // Priorities lie ten layers apart, so a body of priority 3 has its outline in layer 31.
    g_render_mgr.queueLineQuad(m_priority * 10 + 1, m,
                               isPrimarySelection() ? g_selected_prmary_color : g_selected_color, 2.0f);
}

int Body::getChildCount() const {
    return static_cast<int>(m_geoms.size() + m_joints.size());
}

lbl::Table Body::getChildren() const {
    lbl::Table table;
    if (!lbl::L || !table.IsLive())
        return table;
    // Lua lists start at 1, and the joints carry on where the geoms end: two geoms and a joint get
    // the keys 1, 2 and 3.
    int key = 1;
    for (Geom* geom : m_geoms) {
        pushObject(lbl::L, geom);
        table.Set(key++);
    }
    for (Object* joint : m_joints) {
        pushObject(lbl::L, joint);
        table.Set(key++);
    }
    return table;
}

// Keeps both sides of the link in step, the list here and the child's own pointer back. Null, the
// body itself and children of other types are ignored.
void Body::addChild(Object* child) {
    if (!child || child == this)
        return;
    if (child->getType() == GEOM) {
        Geom* geom = static_cast<Geom*>(child);
        // A geom has one body: one that is listed here already stays once, one of another body moves.
        if (geom->m_body == this)
            return;
        if (geom->m_body)
            geom->m_body->removeChild(geom);
        // A geom added to an attached body gets its ODE geom only at the next attachToPhysics.
        m_geoms.push_back(geom);
        geom->m_body = this;
        // A body built a geom at a time is measured once, not once per geom it has.
        if (m_rect_measured_in == g_rect_epoch)
            growRect(geom);
        else
            updateRect();
    } else if (child->getType() == JOINT) {
        // Joints are reached through registered functions; while these are not set, a joint is not
        // listed.
        const JointLinks& links = objectKinds().jointLinks;
        if (!links.getParent || !links.setParent)
            return;
        Body* first = links.getParent(child, 0);
        Body* second = links.getParent(child, 1);
        if (first == this || second == this)
            return;
        // A joint holds two bodies; a third is not listed, since the joint would not know it.
        if (first && second)
            return;
        m_joints.push_back(child);
        // Fills the free place: 0 if it is empty, otherwise 1. The checks above make sure that one
        // of the two is free.
        links.setParent(child, first ? 1 : 0, this);
    }
}

void Body::removeChild(Object* child) {
    if (!child)
        return;
    if (child->getType() == GEOM) {
        auto it = std::find(m_geoms.begin(), m_geoms.end(), static_cast<Geom*>(child));
        if (it == m_geoms.end())
            return;
        Geom* geom = *it;
        m_geoms.erase(it);
        unlinkGeom(geom);
        // A rectangle can be grown by one geom but not shrunk by one, so the remaining geoms are
        // all measured again.
        updateRect();
    } else if (child->getType() == JOINT) {
        auto it = std::find(m_joints.begin(), m_joints.end(), child);
        if (it == m_joints.end())
            return;
        m_joints.erase(it);
        unlinkJoint(child);
    }
}

void Body::unlinkGeom(Geom* geom) {
    geom->m_body = nullptr;
    // Its ODE geom would otherwise stay in the world, pointing at a geom about to go.
    if (geom->m_ode_geom) {
        destroyODEGeom(geom->m_ode_geom);
        geom->m_ode_geom = nullptr;
    }
    geom->m_transform_cached = false;
}

// Clears only the place that names this body; a joint's other body stays linked.
void Body::unlinkJoint(Object* joint) {
    const JointLinks& links = objectKinds().jointLinks;
    if (!links.getParent || !links.setParent)
        return;
    if (links.getParent(joint, 0) == this)
        links.setParent(joint, 0, nullptr);
    else if (links.getParent(joint, 1) == this)
        links.setParent(joint, 1, nullptr);
}

// Unlinks the children without deleting them and hands them to the caller, geoms first, then
// joints. The result is filled before the lists are cleared.
std::vector<Object*> Body::removeAllChildren() {
    std::vector<Object*> children(m_geoms.begin(), m_geoms.end());
    // The newest first, as detachFromPhysics lets them go.
    for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it)
        unlinkGeom(*it);
    m_geoms.clear();
    for (Object* joint : m_joints) {
        children.push_back(joint);
        unlinkJoint(joint);
    }
    m_joints.clear();
    updateRect();
    return children;
}

// Whatever is not a wooden body reads as METAL, including null and objects that are not bodies.
std::string fmtMaterialType(const Object* object, const std::string&) {
    const Body* body = asBody(object);
    return body && body->m_material_type == Body::WOOD ? "WOOD" : "METAL";
}

} // namespace zd2
