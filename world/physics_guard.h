#pragma once
// What ODE must never see. Its collision space hashes every geom's box into integer cells and stops the
// program (an "aabbBound" assertion) for a position that is not finite or too far out to hash; a level
// script reaches such positions through a velocity of 1e30, a huge bomb, slider motor or well, or a
// gravity of NaN. Before each collision pass the guard walks every body of the level: a body (or a
// ragdoll, or a body's static geoms) outside the safe range, or with a position that is not a number,
// is released: taken out of the simulation at once and deleted at the end of the next update pass
// (drawing items of the current frame may still point at it); a body moving or spinning faster than
// the safe limit, or about to be pushed past it by the forces of this frame, is stopped. Each object
// dealt with is logged once in its life. Main thread only, between the force phase and the
// collision pass.

namespace zd2 {

/// The largest |x| or |y| a body may have, in world units (32 million pixels: far beyond any level,
/// far inside what the collision space can hash).
inline constexpr double kMaxSafePosition = 1.0e5;
/// The largest linear speed, in world units per second (one step then moves a body 2000 units at most).
inline constexpr double kMaxSafeSpeed = 1.0e5;
/// The largest spin, in radians per second.
inline constexpr double kMaxSafeSpin = 1.0e5;
/// The largest gravity a level may set, in world units per second squared (a million times Earth's
/// default of 1).
inline constexpr float kMaxSafeGravity = 1.0e6f;

/// Releases or stops every body out of the safe range (see above); answers how many objects it dealt
/// with (a body already waiting for its release is left alone). Nothing happens without a physics
/// world.
int guardPhysicsBodies();

} // namespace zd2
