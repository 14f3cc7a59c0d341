/*
 * Runs the visible side of a gravity well and its behaviour at physics attachment and level end.
 * While the well is attached and simulation time has passed, update moves each particle one step
 * and restarts it when it leaves the field or crosses the centre. Then setupRender converts the
 * particles to level pixels and draws them, along with the force rings when those are switched on.
 * The sign and size of m_pull steer the particle motion, the ring colours and the texture speed.
 */
#include "world/gravity_well.h"

#include "core/event.h"
#include "core/random.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/kept_texture.h"
#include "media/opengl/texture_mgr.h"
#include "world/geom.h"
#include "world/object_kinds.h"
#include "world/physics_simul.h"
#include "world/properties.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zd2 {

evt::AutoSwitch g_show_force_fields("showForceFields", false);

namespace {

/// World units: particles fade out from the centre to half of this, and respawn within it.
constexpr float kParticleField = 0.46875f;   // 150 pixels
// Slightly more than half of kParticleField (0.234375), so a particle has already faded to nothing
// when it passes this distance and is restarted.
constexpr float kRespawnRadius = 0.2390625f; // 76.5 pixels

// Exists only to be assigned from: it hands its property table to an Object whose own constructor
// was given a different one.
struct PropertyTableCarrier : Object {
    explicit PropertyTableCarrier(const PropertyTable* table) : Object(BODY, table) {}
};


bool finite(const Vector2<float>& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

GravityWell* asGravityWell(Object* object) {
    Body* body = asBody(object);
    return body && body->getBodyType() == Body::GRAVITY_WELL ? static_cast<GravityWell*>(body) : nullptr;
}

const GravityWell* asGravityWell(const Object* object) {
    const Body* body = asBody(object);
    return body && body->getBodyType() == Body::GRAVITY_WELL ? static_cast<const GravityWell*>(body)
                                                             : nullptr;
}

GravityWell::GravityWell() : Body(GRAVITY_WELL) {
    // The Body constructor used here takes only the body type, so the well's table is brought in
    // by assigning the Object part. It belongs here in the constructor, before anything else has
    // set Object state that the assignment could overwrite.
    Object::operator=(PropertyTableCarrier(&PropertyTableOfType<GravityWell>::table));
}

void GravityWell::applyPullPower() {
    // Also catches NaN: a power that is not at least 0 becomes 0.
    if (!(m_pull_power >= 0.0f))
        m_pull_power = 0.0f;
}

float GravityWell::animationSpeedForPull(float pull) {
    // A pull of 0.2 gives 30, a pull of 1 gives 150 and is cut to 50, and 0.01 gives 1.5 and is
    // raised to 10. NaN fails the first test and ends at 10.
    const float speed = std::fabs(pull) * 150.0f;
    if (speed >= 50.0f)
        return 50.0f;
    if (speed <= 10.0f || !std::isfinite(speed))
        return 10.0f;
    return speed;
}

float GravityWell::forceRingRadius(float pull, float pull_power, int ring) {
    if (!(pull_power > 0.0f))
        return 0.0f;
    // Solves pull / r^pull_power = 2.5 × ring for r, then turns world units into pixels. Pull 10,
    // power 2 and ring 1 give the square root of 4, so 2 world units. A negative pull with power 2
    // yields NaN, which becomes 0.
    const float radius = std::pow(pull / (2.5f * float(ring)), 1.0f / pull_power) / kWorldScale;
    return std::isfinite(radius) ? radius : 0.0f;
}

void GravityWell::attachToPhysics() {
    Body::attachToPhysics();
    // The speed is worked out at attachment, so a pull changed later reaches the textures at the
    // next one. Single-frame textures are left alone.
    const float speed = animationSpeedForPull(m_pull);
    for (Geom* geom : m_geoms) {
        opengl::Texture* texture = geom->getTexture();
        if (texture && texture->m_num_frames > 1)
            texture->m_frame_speed = speed;
    }
}

void GravityWell::detachFromWorld() {
    // Only an attached well has a simulated pose; one that is not keeps its design pose.
    if (m_attached) {
        // Copies the simulated poses into the design fields before the detach, so that the body is
        // rebuilt where it was and not where the level placed it.
        for (Geom* geom : m_geoms) {
            if (geom->getODEGeom()) {
                geom->m_position = Geom::getSimulatedPosition(geom);
                geom->m_rotation = Geom::getSimulatedRotation(geom);
            }
        }
        forgetRect();
    }
    detachFromPhysics();
    // Set between detach and attach, so the rebuilt body starts with the new density and the
    // textures get the speed for a pull of 0, which is 10.
    m_density = 1.0f;
    m_pull = 0.0f;
    m_autolock = false;
    m_temporary = true;
    attachToPhysics();
}

void GravityWell::respawnParticle(Particle& particle) const {
    // A repelling well starts its particles in a square of half the width, nearer the centre,
    // which leaves them room to travel outward.
    const float square = m_pull > 0.0f ? kParticleField : kParticleField * 0.5f;
    particle.position.x = rnd::randomf(-0.5f, 0.5f) * square;
    particle.position.y = rnd::randomf(-0.5f, 0.5f) * square;
    particle.color.x = rnd::randomf(0.8f, 1.0f);
    particle.color.y = rnd::randomf(0.8f, 1.0f);
    particle.color.z = rnd::randomf(0.8f, 1.0f);
    particle.velocity = Vector2<float>();
    particle.color.w = 0.0f;
}

void GravityWell::advanceParticle(Particle& particle, float dt) {
    const Vector2<float> old_position = particle.position;
    const float r = std::sqrt(old_position.x * old_position.x + old_position.y * old_position.y);
    // At the exact centre there is no direction to move in, and the division by r below would
    // fail.
    if (r == 0.0f) {
        respawnParticle(particle);
        return;
    }
    // The velocity gains a fixed step toward the centre each frame, whatever dt.
    const float k = std::clamp(m_pull, 0.1f, 10.0f);
    const float a = float(0.0003 * double(k) / std::pow(double(r), double(m_pull_power)));
    particle.velocity = particle.velocity + (-old_position / r) * a;
    // A repelling well runs the same motion backwards.
    const float s = m_pull > 0.0f ? 1.0f : -1.0f;
    particle.position = particle.position + particle.velocity * (s * dt);

    // Opacity falls from 1 at the centre to 0 at half the field; halfway, base is 0.5 and f about
    // 0.73. A new particle starts at 0 and gains at most dt per step, so it fades in instead of
    // popping up.
    const double base = std::max(0.0, 1.0 - 2.0 * double(r) / double(kParticleField));
    const float f = std::pow(float(base), 0.45f);
    particle.color.w = std::min(particle.color.w + dt, std::min(f, 1.0f));

    // The dot product of the old and new positions turns negative when the particle has passed the
    // centre, where it would otherwise swing back and forth.
    const float crossed = old_position.x * particle.position.x + old_position.y * particle.position.y;
    // A huge "pull_power" can throw a particle to infinity; it starts again instead.
    if (r > kRespawnRadius || crossed < 0.0f || !finite(particle.position) || !finite(particle.velocity))
        respawnParticle(particle);
}

void GravityWell::update(double dt) {
    Body::update(dt);
    if (!m_attached || !m_show_particles || !(getSimulationTime() > 0.0))
        return;
    for (Particle& particle : m_particles)
        advanceParticle(particle, float(dt));
}

void GravityWell::setupRender() {
    Body::setupRender();
    const Vector2<float> centre = getPosition(this);
    if (g_show_force_fields) {
        const Vector4<float> base =
            m_pull > 0.0f ? Vector4<float>(0.5f, 1, 1, 1) : Vector4<float>(1, 0.5f, 0.5f, 1);
        // Higher rings need a stronger pull and so lie closer in. They are also drawn more opaque
        // and thicker: ring 5 has alpha 1, ring 1 has 0.2.
        for (int i = 5; i >= 1; --i) {
            const float radius = forceRingRadius(m_pull, m_pull_power, i);
            if (!(radius > 0.0f))
                continue;
            Vector4<float> color = base;
            color.w = float(i) / 5.0f;
            g_render_mgr.queueCircle(g_foreground_priority, getViewMatrix(), centre, radius, color,
                                     3.0f * std::sqrt(float(i) / 5.0f), 50.0f);
        }
    }
    if (!m_attached || !m_show_particles || !(getSimulationTime() > 0.0))
        return;
    // One texture and one draw copy for every well: the queue copies positions and colours at once.
    static opengl::KeptTexture particle_texture("img/gravity_particle");
    static Particle v_particles[kNumParticles];
    // Names particles 0 to 9, so the list has to change together with kNumParticles.
    static const std::vector<unsigned short> indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < kNumParticles; ++i) {
        v_particles[i] = m_particles[i];
        v_particles[i].position = m_particles[i].position / kWorldScale + centre;
    }
    g_render_mgr.queueParticles(g_foreground_priority, indices, v_particles, 1.0f, 3.0f,
                                particle_texture.get());
}

void registerGravityWellKind(ObjectKinds& kinds) {
    kinds.bodies[Body::GRAVITY_WELL] = []() -> Body* { return new GravityWell(); };
}

} // namespace zd2
