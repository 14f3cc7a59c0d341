#pragma once
// The figure a cannon fires: ten rigid parts (torso, spherical head, upper arms, forearms, thighs,
// shins) joined by nine limited hinges, in a physics space of its own inside the world's top space.
// It is launched head first along the firing direction with a scream, collides with the level, may be
// warped by a portal, and may be absorbed: it shrinks into a point and is released.
//
// Units: pixels in the tables and the interface; ODE works in pixels × kWorldScale (world units).

#include "core/vector2.h"
#include "world/object.h"

#include <ode/ode.h>

namespace evt {
class AutoSwitch;
}
namespace sound {
class SoundBuffer;
class SoundSource;
} // namespace sound

namespace zd2 {

class Cannon;
class Portal;

/// (+inf, +inf): no warp pending.
extern const Vector2<float> g_no_warp;
/// "showGhostGeoms": draws the extra spheres of fast parts (off at start).
extern evt::AutoSwitch g_render_ghost_geoms;
/// The two sources the launch screams share.
extern sound::SoundSource* v_ragdoll_sound_sources[2];

/// The texture of part 0 to 9 (several parts share one image), kept for the program's life; null
/// when the image is missing.
opengl::Texture* getRagdollTexture(int part);
/// A scream, picked at random among "Ragdoll_VO_Canon_Fire_*" (the last one twice as often); null
/// when there is none.
sound::SoundBuffer* getRandomScreamSoundBuffer();

class Ragdoll : public Object {
public:
    static constexpr int NUM_PARTS = 10;
    static constexpr int NUM_HINGES = 9;
    enum Part { TORSO = 0, HEAD = 1 };

    /// A pose of a part in pixels and radians.
    struct PartPose {
        float x = 0, y = 0, width = 0, height = 0, angle = 0;
    };

    /// Takes no physics resources: the cannon attaches it right away. cannon: not owned, may be null.
    Ragdoll(Cannon* cannon, Vector2<float> position, Vector2<float> velocity);
    Ragdoll(const Ragdoll&) = delete;
    Ragdoll& operator=(const Ragdoll&) = delete;
    ~Ragdoll() override;

    void update(double dt) override;
    void setupRender() override;
    /// Builds the ten parts and nine hinges around the spawn position, turned along the spawn
    /// velocity, and may scream. Once.
    void attachToPhysics() override;
    void detachFromPhysics() override;
    /// impulse: pixels (lengthened by 48 along its direction); velocity: world units per second, the
    /// starting velocity of every part. A zero impulse gives no push.
    void applyImpulse(Vector2<float> impulse, Vector2<float> velocity) override;
    float getMass() const override { return m_total_mass; }

    /// pixels; the first request wins.
    void startAbsorbAnimation(Vector2<float> target);
    /// Pixels: the torso, or its animated position while absorbed.
    Vector2<float> getSimulatedPosition() const;
    /// World units per second: the mean of the parts; (0, 0) without physics.
    Vector2<float> getVelocity() const;
    /// target in pixels, angle in radians: taken at the start of the next update.
    void setWarp(Vector2<float> target, float angle);
    void applyWarp();
    static void loadRagdollTextures();

    /// Radians by which the figure (head along +y) is turned to point along the velocity; a zero or
    /// invalid velocity keeps it upright.
    static float launchRotation(Vector2<float> velocity);
    /// The launch direction: the velocity's unit vector, (0, 1) for a zero or invalid velocity.
    static Vector2<float> launchDirection(Vector2<float> velocity);
    /// The scream's volume for a spawn speed in pixels per second.
    static float screamVolume(float speed);
    /// The next ragdoll's own collision bit: 1 << (16 + index), the index running 1..14, 0, 1, ...
    static unsigned nextCollisionBit();
    /// Shared by all ragdolls, 0 to 14.
    static int collision_index;

    Cannon* getCannon() const { return m_cannon; }
    void forgetCannon() { m_cannon = nullptr; }
    Portal* getLastPortal() const { return m_last_portal; }
    void setLastPortal(Portal* portal) { m_last_portal = portal; }
    bool isAttached() const { return m_space != nullptr; }
    bool isAbsorbing() const;

    dBodyID m_bodies[NUM_PARTS] = {};
    dGeomID m_geoms[NUM_PARTS] = {};
    dJointID m_hinges[NUM_HINGES] = {};
    dGeomID m_ghost_geoms[NUM_PARTS] = {};
    float m_perimeters[NUM_PARTS] = {}; ///< world units: 2 × (width + height)
    Vector2<float> m_sizes[NUM_PARTS];  ///< world units
    dSpaceID m_space = nullptr;         ///< inside g_ode_space while attached
    Vector2<float> m_spawn_position;    ///< pixels
    Vector2<float> m_spawn_velocity;    ///< pixels per second
    Cannon* m_cannon;                   ///< not owned; cleared when that cannon is released
    float m_total_mass = 0.0f;
    dMass m_masses[NUM_PARTS];
    Vector2<float> m_warp_target;    ///< pixels; g_no_warp when none
    float m_warp_angle = 0.0f;       ///< radians
    Portal* m_last_portal = nullptr; ///< not owned; cleared when that portal is released
    PartPose m_absorb_start[NUM_PARTS];
    PartPose m_absorb_end[NUM_PARTS];
    Vector2<float> m_absorb_target; ///< pixels; g_no_animation when none
    float m_absorb_time = 0.0f;     ///< seconds left; 0: not started
    unsigned m_collision_bit = 0;   ///< this ragdoll's own category bit

private:
    void updateGhostGeoms();
    void updateAbsorption(double dt);
    void scream() const;
};

/// The ragdoll of an object of type RAGDOLL; null for anything else.
Ragdoll* asRagdoll(Object* object);
const Ragdoll* asRagdoll(const Object* object);

} // namespace zd2
