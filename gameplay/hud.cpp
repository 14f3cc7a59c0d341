// HUD elements: fixed on the screen at their pixel size whatever the camera does.

#include "gameplay/hud.h"

#include "core/matrix4.h"
#include "gameplay/game.h"
#include "services/camera.h"
#include "services/globals.h"
#include "services/render_manager.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_object.h"

#include <algorithm>
#include <cmath>

namespace zd2 {

Vector2<int> hudDisplaySize(const opengl::Texture* texture) {
    if (texture == nullptr || texture->m_object == nullptr) {
        return {0, 0};
    }
    const Vector2<int> frame = texture->m_object->m_frame_size;
    // One non-zero side is enough to choose the frame size, so 32 x 0 is returned as it stands.
    return frame.x != 0 || frame.y != 0 ? frame : texture->m_object->m_image_size;
}

HudFade hudFade(int state, float transition_timer) {
    HudFade fade;
    switch (state) {
    case Game::LEVEL_INTRO: {
        // The fades take turns: at g = 0.9 score is 0.3 and buttons 0, at 0.2 score is 1 and
        // buttons 0.4, and at 0 both are 1, as in PLAYING.
        const float g = transition_timer / g_level_intro_duration;
        fade.buttons = 3.0f * g < 1.0f ? 1.0f - 3.0f * g : 0.0f;
        fade.score = std::min(1.0f, 3.0f * (1.0f - g));
        break;
    }
    case Game::PLAYING:
    case Game::LEVEL_COMPLETE:
        fade.buttons = 1.0f;
        fade.score = 1.0f;
        break;
    case Game::LEVEL_OUTRO: {
        // Here g = 1 is fully shown: at 0.8 buttons is 0.4 with score still 1, at 0.2 buttons is 0
        // and score 0.6.
        const float g = transition_timer / g_level_outro_duration;
        fade.buttons = 3.0f * (1.0f - g) < 1.0f ? 1.0f - 3.0f * (1.0f - g) : 0.0f;
        fade.score = std::min(1.0f, 3.0f * g);
        break;
    }
    // Any other state keeps the zeros of HudFade, which hides both sides.
    default:
        break;
    }
    return fade;
}

float hudPopScale(float flash_timer) {
    // The negative timer makes the swell come first: -1/24 s gives sigma 1 and scale 1.75, -1/8 s
    // gives -1, halved to a scale of 0.625.
    const float sigma = std::sin(-2.0f * static_cast<float>(M_PI) * flash_timer / (1.0f / 6.0f));
    return 1.0f + 0.75f * sigma * (sigma >= 0.0f ? 1.0f : 0.5f);
}

ResetPulse resetPulse(double phase) {
    // The -0.25 starts the sine at its lowest point: phase 0 gives k = 0, the plain button, and
    // phase 0.75 gives k = 1, red at scale 1.5.
    const double k = 0.5 + 0.5 * std::sin(2.0 * M_PI * (phase / 1.5 - 0.25));
    const float kf = static_cast<float>(k);
    ResetPulse pulse;
    pulse.color = Vector4<float>(g_button_color_up.x + (g_reset_animation_color.x - g_button_color_up.x) * kf,
                                 g_button_color_up.y + (g_reset_animation_color.y - g_button_color_up.y) * kf,
                                 g_button_color_up.z + (g_reset_animation_color.z - g_button_color_up.z) * kf,
                                 g_button_color_up.w);
    pulse.scale = 1.0f + 0.5f * kf;
    return pulse;
}

void renderHudElement(const opengl::Texture* texture, Vector2<float> position, Vector4<float> color,
                      float scale, int priority_offset) {
    if (texture == nullptr || color.w <= 0.0f) {
        return;
    }
    const Vector2<int> size = hudDisplaySize(texture);
    const float w = static_cast<float>(size.x);
    const float h = static_cast<float>(size.y);
    const float s = getCameraScale();
    const float ref_w = static_cast<float>(g_screen_ref_size.x);
    const float ref_h = static_cast<float>(g_screen_ref_size.y);
    // Half the unscaled width turns the left edge into the centre, so a pop or pulse grows the
    // element about its middle.
    const float x = (position.x + w / 2.0f - ref_w / 2.0f) * s;
    const float y = (position.y - ref_h / 2.0f) * s;
    // The inverse view cancels the camera's movement; scaling comes first, so the offset is not
    // enlarged with the element.
    const Matrix4<float> model = getViewInverseMatrix() * Matrix4<float>::translation(x, y, 0.0f) *
                                 Matrix4<float>::scale(s * w * scale, s * h * scale, 1.0f);
    g_render_mgr.queueSimple(g_foreground_priority + priority_offset, model, texture, color,
                             Vector2<float>(0.0f, 0.0f), Vector2<float>(1.0f, 1.0f), 0.0f);
}

} // namespace zd2
