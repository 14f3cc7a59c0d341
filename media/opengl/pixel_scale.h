#pragma once
// How many pixels of the framebuffer the game draws into make one screen point. The game's coordinates,
// projection and touches are in points (480 × 320 on screen); sizes GL takes in pixels (the viewport,
// point sprites, line widths) are multiplied by this. Main thread only.

namespace opengl {

/// 1 at first; 2 while the game view draws at two pixels per point.
float pixelsPerPoint();
/// Values below 1 (or not numbers) count as 1.
void setPixelsPerPoint(float scale);

} // namespace opengl
