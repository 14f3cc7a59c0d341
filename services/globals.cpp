/*
 * Defines the shared settings that other code reads and changes through the header. The two text
 * styles are filled in by builder functions when the program's static objects are set up, so
 * another file's static initialiser cannot count on finding them ready.
 */
#include "services/globals.h"

namespace zd2 {

int g_fps = 0;
// A period, not a rate: 0.025 s between frames is 1 / 0.025 = 40 frames a second.
double g_max_framerate = 0.025;
Vector4<float> g_selected_color(0.2f, 0.4f, 0.8f, 1.0f);
Vector4<float> g_selected_prmary_color(1.0f, 1.0f, 0.0f, 1.0f);
// Not of unit length: sqrt(0.16 + 1 + 0.01) is about 1.08.
Vector3<float> g_v_to_light(-0.4f, 1.0f, 0.1f);
Vector3<float> g_gravity(0.0f, -1.0f, 0.0f);

namespace {

image::FontFormat makeHudFont() {
    image::FontFormat f;
    f.m_font_name = "TimesNewRomanPS-BoldMT";
    f.m_fill_color = Color<float>(1.0f, 1.0f, 1.0f, 1.0f);
    f.m_stroke_color = Color<float>(0.0f, 0.0f, 0.0f, 0.0f);
    f.m_font_size = 22;
    f.m_background = 0.0f;
    f.m_glyph_offset = -29;
    f.m_outline = 0;
    f.m_shadow_color = Color<float>(0.0f, 0.0f, 0.0f, 1.0f);
    f.m_shadow_blur = 3.0f;
    f.m_shadow_offset = Vector2<int>(2, 2);
    f.m_max_width = 0.0f;
    return f;
}

image::FontFormat makeTitleFont() {
    image::FontFormat f;
    f.m_font_name = "TimesNewRomanPS-BoldMT";
    f.m_fill_color = Color<float>(1.0f, 1.0f, 1.0f, 1.0f);
    f.m_stroke_color = Color<float>(0.0f, 0.0f, 0.0f, 0.75f);
    f.m_font_size = 45;
    f.m_background = 0.0f;
    f.m_glyph_offset = -29;
    f.m_outline = 1;
    f.m_shadow_color = Color<float>(0.5f, 0.5f, 0.5f, 1.0f);
    f.m_shadow_blur = 6.0f;
    f.m_shadow_offset = Vector2<int>(4, 4);
    f.m_max_width = 0.0f;
    return f;
}

} // namespace

image::FontFormat g_hud_font = makeHudFont();
image::FontFormat g_title_font = makeTitleFont();
image::Image g_text_loader;

} // namespace zd2
