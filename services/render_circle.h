#pragma once

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

#include <vector>

namespace zd2 {

/// The most segments a ring is drawn with; larger counts are drawn with this many.
inline constexpr int kMaxCircleSegments = 4096;

/// The triangles of a flat ring around the origin between radius - thickness and radius: six points
/// (two triangles) per segment, replacing the content of `out`. Nothing for a count of 0 or less.
void buildRingVertices(std::vector<Vector2<float>>& out, float radius, float thickness, int segments);

/// Draws that ring now around `centre` in the colour, untextured, with the given projection and model
/// matrix as model-view (both restored afterwards). A segment count of 0 or less draws nothing.
void renderCircle(const Vector2<float>& centre, float radius, float thickness, const Vector4<float>& color,
                  int segments, const Matrix4<float>& projection, const Matrix4<float>& model);

} // namespace zd2
