#include "services/camera.h"

#include "media/opengl/pixel_scale.h"

#include <cmath>

namespace zd2 {

namespace {

// hw and hh are half the visible world; depth is squeezed by 0.01 so every z of the game stays inside.
constexpr Matrix4<float> projectionNoRotation(Vector2<int> ref_size, float scale) {
    const float hw = (float(ref_size.x) / 2.0f) * scale;
    const float hh = (float(ref_size.y) / 2.0f) * scale;
    return Matrix4<float>(2.0f / (2.0f * hw), 0.0f, 0.0f, -(hw - hw) / (2.0f * hw), //
                          0.0f, 2.0f / (2.0f * hh), 0.0f, -(hh - hh) / (2.0f * hh), //
                          0.0f, 0.0f, 0.01f, -0.0f,                                 //
                          0.0f, 0.0f, 0.0f, 1.0f);
}

constexpr Vector4<float> viewRect(Vector2<float> centre, Vector2<int> screen, float scale) {
    const float hw = float(screen.x) * scale * 0.5f;
    const float hh = float(screen.y) * scale * 0.5f;
    return Vector4<float>(centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
}

Matrix4<float> inverseOf(Matrix4<float> m) {
    m.inverseGeneral();
    return m;
}

// Everything below is constant-initialised (constinit), so level objects built by other files' static
// initialisers already see the start values.
constexpr Vector2<int> kScreenSize(480, 320);
constexpr Vector2<float> kCameraStart(float(kScreenSize.x / 2), float(kScreenSize.y / 2));

constinit Matrix4<float> g_view_matrix = Matrix4<float>::translation(-kCameraStart.x, -kCameraStart.y, 0.0f);
// The inverse of a translation: the general inverse gives exactly this.
constinit Matrix4<float> g_view_inverse_matrix =
    Matrix4<float>::translation(kCameraStart.x, kCameraStart.y, 0.0f);
constinit Matrix4<float> g_projection_matrix_no_rot = projectionNoRotation(kScreenSize, 1.0f);
// Nothing turns the screen, but drawing goes through the rotation so that it could.
const Matrix4<float> g_projection_rotation_matrix = Matrix4<float>::identity();
// R is the identity at start, so P starts equal to P0.
constinit Matrix4<float> g_projection_matrix = projectionNoRotation(kScreenSize, 1.0f);
constinit Vector4<float> g_view_rect = viewRect(kCameraStart, kScreenSize, 1.0f);

void rebuildViewRect() {
    g_view_rect = viewRect(g_camera_position, g_screen_size, g_camera_scale);
}

void rebuildProjection() {
    g_projection_matrix_no_rot = recalculateProjectionMatrixNoRotation();
    g_projection_matrix = g_projection_rotation_matrix * g_projection_matrix_no_rot;
}

} // namespace

constinit Vector2<int> g_screen_size = kScreenSize;
constinit Vector2<int> g_screen_ref_size(480, 320);
constinit Vector2<int> g_game_size(960, 640);
constinit float g_camera_scale = 1.0f;
constinit Vector2<float> g_camera_position = kCameraStart;

void resetCamera() {
    setScreenSize(kScreenSize.x, kScreenSize.y);
    setCameraScale(1.0f);
    setCameraPosition(kCameraStart);
}

Vector2<float> getCameraPosition() {
    return g_camera_position;
}

float getCameraScale() {
    return g_camera_scale;
}

void setCameraPosition(const Vector2<float>& position) {
    // A centre that is not a number would leave every distance check of the level (what is out of the
    // world, where a touch aims) false for good.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        return;
    }
    g_camera_position = position;
    g_view_matrix = Matrix4<float>::translation(-position.x, -position.y, 0.0f);
    g_view_inverse_matrix = inverseOf(g_view_matrix);
    rebuildViewRect();
}

void setCameraScale(float scale) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        return;
    }
    g_camera_scale = scale;
    rebuildProjection();
    rebuildViewRect();
}

void setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    g_screen_size = Vector2<int>(width, height);
    rebuildProjection();
    rebuildViewRect();
}

const Matrix4<float>& getViewMatrix() {
    return g_view_matrix;
}

const Matrix4<float>& getViewInverseMatrix() {
    return g_view_inverse_matrix;
}

Matrix4<float> getProjectionMatrix() {
    return g_projection_matrix;
}

const Vector4<float>& getViewRect() {
    return g_view_rect;
}

Vector4<float> getViewport() {
    const float scale = opengl::pixelsPerPoint();
    return Vector4<float>(0.0f, 0.0f, float(g_screen_size.x) * scale, float(g_screen_size.y) * scale);
}

Matrix4<float> recalculateProjectionMatrixNoRotation() {
    return projectionNoRotation(g_screen_ref_size, g_camera_scale);
}

Vector2<float> calcScreenCoord(const Vector2<float>& game) {
    const Matrix4<float> m = g_projection_matrix_no_rot * g_view_matrix;
    const Vector4<float> q = m * Vector4<float>(game.x, game.y, 0.0f, 1.0f);
    return Vector2<float>(float(g_screen_size.x) * (q.x + 1.0f) / 2.0f,
                          float(g_screen_size.y) * (q.y + 1.0f) / 2.0f);
}

Vector2<float> calcGameCoord(const Vector2<float>& screen) {
    const Matrix4<float> inv = inverseOf(g_projection_matrix_no_rot * g_view_matrix);
    const Vector4<float> n(screen.x / float(g_screen_size.x) * 2.0f - 1.0f,
                           screen.y / float(g_screen_size.y) * 2.0f - 1.0f, 0.0f, 1.0f);
    const Vector4<float> g = inv * n;
    return Vector2<float>(g.x, g.y);
}

} // namespace zd2
