// The HUD's layout tables, colours and fade factors, and the operation that queues one HUD element.

#pragma once

#include "core/color.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <string>

namespace opengl {
class Texture;
}
namespace image {
struct FontFormat;
}

namespace zd2 {

/// Left edges in reference-screen pixels: [0] HUD not flipped, [1] flipped.
inline constexpr int g_score_pos[2] = {8, 332};
inline constexpr int g_best_pos[2] = {78, 402};
inline constexpr int g_reset_pos[2] = {344, 96};
inline constexpr int g_menu_pos[2] = {400, 8};
/// The firework's vertical offset from the HUD row: [0] HUD at the bottom, [1] on top.
inline constexpr float g_best_animation_offset[2] = {0.0f, -32.0f};

inline constexpr Vector4<float> g_hud_color{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4<float> g_button_color_up{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4<float> g_button_color_down{0.5f, 0.5f, 1.0f, 1.0f};
inline constexpr Vector4<float> g_reset_animation_color{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Vector4<float> g_best_animation_color{213.0f / 255.0f, 148.0f / 255.0f, 34.0f / 255.0f,
                                                       1.0f};

/// The size a texture is drawn at: its frame size when set, else its image size; 0 x 0 for null.
Vector2<int> hudDisplaySize(const opengl::Texture* texture);

/// The two HUD alphas of a game state: buttons (with crosshair and their panel) and score side.
struct HudFade {
    float buttons = 0.0f;
    float score = 0.0f;
};
/// state is the game's State value; timer its transition timer.
HudFade hudFade(int state, float transition_timer);

/// The scale of a number's pop flash_timer seconds after it changed (1/6 s long, negative timer).
float hudPopScale(float flash_timer);

/// The reset button's pulse while a reset is recommended: its colour and scale at the pulse phase
/// (minus the seconds since the recommendation, modulo 1.5).
struct ResetPulse {
    Vector4<float> color;
    float scale = 1.0f;
};
ResetPulse resetPulse(double phase);

/// Queues t at p (left edge, vertical centre, reference-screen pixels) fixed on the screen.
void renderHudElement(const opengl::Texture* texture, Vector2<float> position, Vector4<float> color,
                      float scale, int priority_offset);

/// Renders text into g_text_loader; when it cannot (no such font) the loader is left empty rather
/// than holding the text rendered last.
void loadTextOrNothing(const std::string& text, const image::FontFormat& font);

} // namespace zd2
