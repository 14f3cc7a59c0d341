#pragma once
// The game's tuning constants and shared globals: durations, limits, render priorities, gravity, the
// bump-mapping light, selection colours and the HUD text style. Main thread only, except that the
// physics step reads g_gravity and g_ode_step_size while the main thread waits for it.

#include "core/vector3.h"
#include "core/vector4.h"
#include "media/image/font_format.h"
#include "media/image/image.h"

namespace zd2 {

inline constexpr int g_grid_size = 16;                    ///< pixels per cell of the debug grid
inline constexpr int g_ragdoll_limit = 5;                 ///< most ragdolls alive at once
inline constexpr float g_absorbtion_animation_dur = 0.2f; ///< seconds a body takes to be absorbed
inline constexpr float g_level_intro_duration = 2.5f;     ///< seconds
inline constexpr float g_level_outro_duration = 2.5f;     ///< seconds
inline constexpr float g_ode_step_size = 0.02f;           ///< seconds: every frame and world step
inline constexpr int g_background_priority = -10000;      ///< at or below: drawn first, unblended
inline constexpr int g_foreground_priority = 10000;       ///< HUD and foreground items
inline constexpr float g_ragdoll_max_shoot_rate = 5.0f;   ///< shots per second of one cannon

/// Frames per second shown by the HUD's frame counter; nothing updates it.
extern int g_fps;
/// Seconds between two frames of the GL view's frame timer.
extern double g_max_framerate;
/// Outline colours (r, g, b, a) of a selected object and of the primary selection.
extern Vector4<float> g_selected_color;
extern Vector4<float> g_selected_prmary_color;
/// Direction toward the light of bump-mapped geoms.
extern Vector3<float> g_v_to_light;
/// World gravity in world units per second squared; (0, -1, 0) at start.
extern Vector3<float> g_gravity;

/// The HUD numbers' text style; geom labels take its font name, size, glyph offset and outline.
extern image::FontFormat g_hud_font;
/// The font of level titles; each title render takes a copy with its own maximum width.
extern image::FontFormat g_title_font;
/// The one image every game text is rendered into before it is loaded into a texture; overwritten by
/// the next text.
extern image::Image g_text_loader;

} // namespace zd2
