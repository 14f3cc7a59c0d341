#pragma once
// The collision pass of one frame of play, after the force phase: it empties the contact group, lets
// the top-level space find the geom pairs that may touch and, per pair, decides whether they collide,
// what game event the touch causes ("targetHit", "cannonSwitch": world/hit_events.h, a well swallowing, a portal warping,
// a bomb set off), the contact surface, the impact sound, and makes the contacts the next world step
// uses. Main thread only. Positions and velocities in world units unless pixels are named.

#include "core/vector3.h"
#include "world/body.h"

#include <ode/ode.h>

namespace sound {
class SoundSource;
}

namespace zd2 {

class Ragdoll;

/// Whether the game is in its PLAYING state: impact sounds play only then. Set by the game; while
/// null, sounds are allowed.
extern bool (*g_collision_sounds_playing)();

/// Contact points considered for sound in the current pass; back to 0 at the end of each pass.
extern int g_playCollisionSound_called_per_frame;

/// What one collision pass may do: every contact joint takes memory until the next pass, and the world
/// step's work grows with them, and the broad phase holds every pair it finds before the first is
/// tested, so a level that heaps thousands of bodies on one spot (static ones too) would take
/// gigabytes. Far above what any shipped level or benchmark scene reaches (measured by the content
/// tests).
struct CollisionBudget {
    int contacts; ///< contact joints made
    /// Geom pairs handed to the near callback (static ones too), and pairs of boxes the broad phase
    /// compares to find them: each is held to it.
    int pairs;
};
/// The budget the game runs with.
CollisionBudget defaultCollisionBudget();
/// The budget in force; tests lower it.
extern CollisionBudget g_collision_budget;

/// What the last collision pass did (the current one while it runs).
struct CollisionCounts {
    int contacts = 0;
    int pairs = 0;    ///< handed to the near callback
    int compared = 0; ///< pairs of boxes the broad phase compared
};
CollisionCounts lastCollisionCounts();
/// The most contacts, pairs and compared pairs of one pass since resetPeakCollisionCounts.
CollisionCounts peakCollisionCounts();
void resetPeakCollisionCounts();

/// The collision phase: contacts of the last frame go, this frame's are made. False when the pass went
/// past its budget: it made no contact past it, and the level must end before the world steps.
bool performCollisionStep();
/// "the level went past its budget of N contacts in one step" and the like.
const char* collisionBudgetMessage();
/// ODE's near callback for one pair of geoms (or spaces).
void nearCallback(void* data, dGeomID g1, dGeomID g2);
/// The impact sound of one contact point. ragdoll, body1, body2 may be null; v1, v2 are the two
/// geoms' velocities at the point; position and normal of the contact.
void playCollisionSound(Ragdoll* ragdoll, Body* body1, Body* body2, Vector3<float> v1, Vector3<float> v2,
                        const Vector3<float>& position, const Vector3<float>& normal, const float& depth,
                        bool no_owner);

/// The five sources of impacts between level bodies, in order; null until the first impact sound.
sound::SoundSource* const* getEnvironmentImpactSources();
/// Stops every impact sound (level bodies' and ragdolls') and starts a new frame's count of contact
/// points: what a test or a new level starts from. The sources stay for reuse.
void resetCollisionSounds();

/// The contact surface of a pair: friction mu (the product of the bodies' frictions), softness and
/// bounciness (the sums of theirs).
dSurfaceParameters contactSurface(float mu, float softness, float bounciness);

/// World units per second: the relative velocity's component along the normal (its whole size when
/// the normal is zero).
float impactSpeed(const Vector3<float>& v1, const Vector3<float>& v2, const Vector3<float>& normal);
/// Pitch of a body's impact sound: 0.3 / blast exposure within [0.3, 5] for a dynamic body with an
/// exposure, else 1.
float impactPitch(const Body* body);
/// Whether a body's impacts draw from the metal set (else the wood set).
bool usesMetalSounds(const Body* body);

} // namespace zd2
