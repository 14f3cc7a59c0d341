#pragma once
// Screen space and the camera: the screen, reference and world sizes, the camera centre and scale,
// the view and projection matrices derived from them, the visible rectangle, and conversions between
// game coordinates (pixels, y up) and screen pixels (origin bottom left, y up, as touches arrive).
// Matrices are stored by rows and multiply column vectors. Main thread only.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

namespace zd2 {

/// Screen size in pixels; drives the viewport, the view rectangle and the conversions. Write it only
/// through setScreenSize.
extern Vector2<int> g_screen_size;
/// Reference screen size in pixels (480, 320); drives the projection.
extern Vector2<int> g_screen_ref_size;
/// Size of the game world in pixels (960, 640); the debug grid covers it.
extern Vector2<int> g_game_size;
/// Camera scale: 1 shows one screen, 2 twice the width and height. Write it only through
/// setCameraScale.
extern float g_camera_scale;
/// Camera centre in game pixels. Write it only through setCameraPosition.
extern Vector2<float> g_camera_position;

Vector2<float> getCameraPosition();
float getCameraScale();
/// Moves the camera centre (game pixels); rebuilds the view matrix, its inverse and the view rectangle.
void setCameraPosition(const Vector2<float>& position);
/// Zooms the camera; a scale that is not positive and finite is ignored, since it would turn the
/// projection and every conversion into infinities.
void setCameraScale(float scale);
/// Changes the screen size in pixels; sizes that are not positive are ignored for the same reason.
void setScreenSize(int width, int height);
/// Back to the start-up camera: screen 480 x 320, scale 1, centred on (240, 160).
void resetCamera();

/// V: translation by minus the camera centre.
const Matrix4<float>& getViewMatrix();
const Matrix4<float>& getViewInverseMatrix();
/// P: the projection used for drawing (the rotation after the camera's orthographic projection).
Matrix4<float> getProjectionMatrix();
/// The visible part of the world: (left, bottom, right, top) in game pixels.
const Vector4<float>& getViewRect();
/// (0, 0, screen width, screen height) in framebuffer pixels: the screen size times
/// opengl::pixelsPerPoint().
Vector4<float> getViewport();
/// P0, the camera's orthographic projection from the reference size and the current camera scale.
Matrix4<float> recalculateProjectionMatrixNoRotation();

/// Game position to screen pixels (origin bottom left, y up).
Vector2<float> calcScreenCoord(const Vector2<float>& game);
/// Screen pixels (origin bottom left, y up) to game position.
Vector2<float> calcGameCoord(const Vector2<float>& screen);

} // namespace zd2
