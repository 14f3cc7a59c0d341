#pragma once

#include "core/color.h"
#include "core/vector2.h"

#include <string>

namespace image {

/// The style of a text image, filled field by field by its users.
struct FontFormat {
    std::string m_font_name;     ///< installed font name, or the base name of a ".ttf" resource
    Color<float> m_fill_color;   ///< RGBA 0..1
    Color<float> m_stroke_color; ///< outline colour, RGBA
    int m_font_size = 0;         ///< points (pixels)
    float m_background = 0;      ///< grey 0..1 in the colour channels of background pixels (alpha 0)
    int m_glyph_offset = 0;      ///< ".ttf" fonts: glyph = character + this; 10000 = the font's own map
    int m_outline = 0;           ///< outline width in pixels, drawn when the stroke alpha is above 0
    Color<float> m_shadow_color; ///< RGBA
    float m_shadow_blur = 0;     ///< above 0 switches the shadow on (installed fonts only)
    Vector2<int> m_shadow_offset{0, 0}; ///< pixels, x right, y down
    float m_max_width = 0;              ///< above 0: installed fonts shrink text to fit, down to 6 points
};

} // namespace image
