/*
 * Sends a ragdoll from one portal to another, turning it to suit the two facings, and draws a
 * short animation at both ends. A portal stores its destination by name; attaching to physics
 * resolves the name to a pointer, which warp then needs, and detaching drops it. A set of all
 * living portals lets a dying one clear the pointers that lead to it. The warp texture is held by
 * each portal for itself, rests at its last frame, and is queued for drawing only while a warp has
 * it running.
 */
#include "world/portal.h"

#include "core/debug.h"
#include "core/matrix4.h"
#include "services/camera.h"
#include "services/random_sound.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_object.h"
#include "media/sound/sound_source.h"
#include "world/object_kinds.h"
#include "world/object_manager.h"
#include "world/physics_simul.h"
#include "world/picking.h"
#include "world/properties.h"
#include "world/ragdoll.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace zd2 {

namespace {

// A temporary of this type is the source of the Object assignment in Portal's constructor, because
// the Body base there is given only a body type and no property table.
struct PropertyTableCarrier : Object {
    explicit PropertyTableCarrier(const PropertyTable* table) : Object(BODY, table) {}
};


/// Every portal alive, so that a portal going away can be forgotten by those that lead to it.
std::set<Portal*>& livePortals() {
    static std::set<Portal*> portals;
    return portals;
}

/// u turned by a (cosine and sine in double precision).
Vector2<float> turned(Vector2<float> u, float a) {
    // A positive angle turns anticlockwise with y up: (1, 0) by π/2 becomes (0, 1).
    const double c = std::cos(double(a));
    const double s = std::sin(double(a));
    return {float(u.x * c - u.y * s), float(u.x * s + u.y * c)};
}

} // namespace

// The body type stands in for a run-time type check, so the cast holds only while nothing but a
// Portal reports PORTAL.
Portal* asPortal(Object* object) {
    Body* body = asBody(object);
    return body && body->getBodyType() == Body::PORTAL ? static_cast<Portal*>(body) : nullptr;
}

const Portal* asPortal(const Object* object) {
    const Body* body = asBody(object);
    return body && body->getBodyType() == Body::PORTAL ? static_cast<const Portal*>(body) : nullptr;
}

Portal::Portal() : Body(PORTAL) {
    Object::operator=(PropertyTableCarrier(&PropertyTableOfType<Portal>::table));
    m_priority = 1;
    livePortals().insert(this);
}

// The resolved destination and the texture handle are deliberately left out of the copy: it
// resolves the name when it is attached, and takes its own texture so that each destructor
// releases only what its portal acquired.
Portal::Portal(const Portal& other)
    : Body(other), m_destination(other.m_destination), m_warp_texture_name(other.m_warp_texture_name),
      m_direction(other.m_direction) {
    livePortals().insert(this);
    if (!m_warp_texture_name.empty())
        applyWarpTexture();
}

Portal::~Portal() {
    livePortals().erase(this);
    // Without this pass, warp on a portal leading here would follow a dangling pointer.
    for (Portal* portal : livePortals()) {
        if (portal->m_destination_portal == this)
            portal->m_destination_portal = nullptr;
    }
    if (m_warp_texture)
        opengl::TextureMgr::releaseTexture(m_warp_texture);
}

// The angle lies in [-π, π]; (0, -1) gives -π/2. A zero vector yields NaN, so warpTurn rules those
// out first.
float Portal::angleOf(Vector2<float> u) {
    const float length = std::sqrt(u.x * u.x + u.y * u.y);
    // Rounding can put the quotient just outside [-1, 1], where acos has no value.
    const float c = std::clamp(u.x / length, -1.0f, 1.0f);
    double a = std::acos(double(c));
    if (u.y < 0.0f)
        a = -a;
    return float(a);
}

bool Portal::warpTurn(float entry_rotation, Vector2<float> entry_direction, float exit_rotation,
                      Vector2<float> exit_direction, Vector2<float> velocity, float& turn) {
    // A facing of (0, 0) has no angle: such a portal leaves the ragdoll where it is.
    if ((entry_direction.x == 0.0f && entry_direction.y == 0.0f) ||
        (exit_direction.x == 0.0f && exit_direction.y == 0.0f))
        return false;
    // The entry facing is negated because a ragdoll going in moves against it. With no rotations,
    // entry (1, 0) and exit (0, 1) give π/2 - π = -π/2, which turns a velocity of (-1, 0) into (0,
    // 1).
    const float a_in = angleOf(turned(-entry_direction, entry_rotation));
    const float a_out = angleOf(turned(exit_direction, exit_rotation));
    // In the mirrored case below, a velocity at a_in + d comes out at a_out - d instead of a_out +
    // d.
    float result = a_out - a_in;
    // Facings that share their x component mirror the deviation from the entry direction.
    if (entry_direction.x == exit_direction.x && !(velocity.x == 0.0f && velocity.y == 0.0f))
        result = result - 2.0f * (angleOf(velocity) - a_in);
    // Catches rotations or velocities that are not finite; turn keeps the caller's value.
    if (!std::isfinite(result))
        return false;
    turn = result;
    return true;
}

void Portal::warp(Ragdoll* ragdoll) {
    if (!ragdoll || !m_destination_portal || ragdoll->getLastPortal() == this || m_detached)
        return;
    Portal* destination = m_destination_portal;
    float turn = 0.0f;
    if (!warpTurn(getRotation(this), m_direction, getRotation(destination), destination->m_direction,
                  ragdoll->getVelocity(), turn))
        return;
    const Vector2<float> target = getPosition(destination);
    ragdoll->setWarp(target, turn);
    // Marks the arrival portal as the last one used, so its own warp refuses the ragdoll instead
    // of sending it straight back.
    ragdoll->setLastPortal(destination);
    if (m_warp_texture)
        m_warp_texture->resetAnimation();
    if (destination->m_warp_texture)
        destination->m_warp_texture->resetAnimation();
    if (sound::SoundSource* source = playSoundWithProbability("snd", "portal_warp_05*", 1.0f)) {
        source->setVolume(0.6f);
        // Positions here are in level pixels and the sound takes world units: x = 640 becomes 2.
        source->setPosition(Vector3<float>(target.x * kWorldScale, target.y * kWorldScale, 0.0f));
    }
}

void Portal::update(double dt) {
    Body::update(dt);
}

void Portal::resolveDestination() {
    Object* object = g_object_mgr.getObjectWithName(m_destination);
    // A name that belongs to something other than a portal also ends as null, and warp then does
    // nothing.
    m_destination_portal = asPortal(object);
    if (!m_destination_portal)
        dbg::print("Warning: Failed to attach portals %s -> %s", m_name.c_str(), m_destination.c_str());
}

void Portal::applyDestination() {
    // Before attachment there is nothing to do, since attachToPhysics resolves the name itself.
    if (m_attached && !m_destination.empty())
        resolveDestination();
}

void Portal::attachToPhysics() {
    Body::attachToPhysics();
    if (!m_destination.empty())
        resolveDestination();
}

void Portal::detachFromPhysics() {
    Body::detachFromPhysics();
    m_destination_portal = nullptr;
}

bool Portal::warpAnimationRuns() const {
    // A still image or a speed of 0 would otherwise count as forever running.
    return m_warp_texture && m_warp_texture->m_num_frames > 1 && m_warp_texture->m_frame_speed != 0.0f &&
           m_warp_texture->animationIsInProgress();
}

void Portal::setupRender() {
    Body::setupRender();
    // warpAnimationRuns must come first: it proves the texture non-null before m_object is read.
    if (!warpAnimationRuns() || m_detached || !m_warp_texture->m_object)
        return;
    const opengl::TextureObject* object = m_warp_texture->m_object;
    Vector2<int> extent = object->m_frame_size;
    if (extent.x == 0 && extent.y == 0)
        extent = object->m_image_size;
    const float w = float(extent.x);
    const float h = float(extent.y);
    const float a = getRotation(this);
    // The centre moves 35% of the image's extent along the facing, turned with the portal: a width
    // of 100 and facing (1, 0) shift it 35 pixels.
    const Vector2<float> c =
        getPosition(this) + turned({0.35f * w * m_direction.x, 0.35f * h * m_direction.y}, a);
    const Matrix4<float> model =
        Matrix4<float>::translation(c.x, c.y) * Matrix4<float>::rotationZ(a) * Matrix4<float>::scale(w, h);
    if (boxInRect(model, getViewRect()))
        g_render_mgr.queueAnimated(m_priority * 10 + 1, model, m_warp_texture, {0, 0}, {1, 1}, 0.0f);
}

void Portal::applyWarpTexture() {
    if (m_warp_texture) {
        opengl::TextureMgr::releaseTexture(m_warp_texture);
        m_warp_texture = nullptr;
    }
    if (m_warp_texture_name.empty())
        return;
    m_warp_texture = opengl::TextureMgr::getTexture("img/" + m_warp_texture_name, true);
    if (m_warp_texture) {
        // The animation rests at its end until a warp restarts it.
        m_warp_texture->m_loops = false;
        m_warp_texture->endAnimation();
    } else {
        // Forgetting a name that failed to load keeps copies of this portal from trying it again.
        m_warp_texture_name.clear();
    }
}

void registerPortalKind(ObjectKinds& kinds) {
    kinds.bodies[Body::PORTAL] = []() -> Body* { return new Portal(); };
}

} // namespace zd2
