/*
 * Holds the process-wide scale from points to pixels, kept at 1 or more.
 */
#include "media/opengl/pixel_scale.h"

namespace opengl {

namespace {
float g_pixels_per_point = 1.0f;
} // namespace

float pixelsPerPoint() {
    return g_pixels_per_point;
}

void setPixelsPerPoint(float scale) {
    // A NaN fails the comparison and so becomes 1 too.
    g_pixels_per_point = scale >= 1.0f ? scale : 1.0f;
}

} // namespace opengl
