#pragma once
// A body that pulls: the force phase draws every dynamic body and ragdoll part toward it (or pushes them
// away with a negative pull) by mass × pull / distance^pull_power, and the collision pass lets it swallow
// the ragdolls and absorbable bodies that touch it while its pull is positive. It shows ten particles
// drifting toward its centre (outward for a repelling well) and, under "showForceFields", force rings.
// Particles keep positions and velocities in world units relative to the well's centre.

#include "services/particle.h"
#include "world/body.h"

namespace evt {
class AutoSwitch;
}

namespace zd2 {

/// "showForceFields": every well draws its force rings (off at start).
extern evt::AutoSwitch g_show_force_fields;

class GravityWell : public Body {
public:
    static constexpr int kNumParticles = 10;

    GravityWell();
    GravityWell(const GravityWell& other) = default;
    GravityWell& operator=(const GravityWell&) = delete;
    ~GravityWell() override = default;

    void update(double dt) override;
    void setupRender() override;
    void attachToPhysics() override;
    void detachFromWorld() override;

    /// "pull_power" hook: a negative power is stored as 0.
    void applyPullPower();

    /// Frames per second of the well's animated geom textures for a pull: |pull| × 150 within [10, 50].
    static float animationSpeedForPull(float pull);
    /// Pixels: the radius at which the pull per unit mass is 2.5 × ring (ring 1 to 5); 0 when the ring
    /// has no real radius (negative pull, power 0 or less).
    static float forceRingRadius(float pull, float pull_power, int ring);

    Particle m_particles[kNumParticles]; ///< world units, relative to the well's centre

    // Properties.
    float m_pull = 1.0f;
    float m_pull_power = 2.0f;
    bool m_show_particles = true;

private:
    void advanceParticle(Particle& particle, float dt);
    void respawnParticle(Particle& particle) const;
};

GravityWell* asGravityWell(Object* object);
const GravityWell* asGravityWell(const Object* object);

} // namespace zd2
