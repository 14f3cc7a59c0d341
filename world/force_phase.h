#pragma once
// The force phase of one frame of play: before the collision pass and the world step, every dynamic
// body and ragdoll part receives the pull of the gravity wells, the push of the bombs going off and the
// gravity of the regions it lies in. Main thread only; the forces act in the next world step.

namespace zd2 {

/// Adds this frame's forces to every receiver. A receiver whose summed force is exactly zero is left
/// alone (a sleeping body stays asleep); any other is woken first.
void applyGravityWellsAndBombs();

} // namespace zd2
