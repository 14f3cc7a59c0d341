#pragma once
// Whether a touch hits an object and whether an object can be seen. An object is given by its model
// matrix, which maps the unit square (or the disc of diameter 1) centred on the origin onto the object
// in level pixels; touches and screen rectangles are in screen pixels, origin bottom left, y up.

#include "core/matrix4.h"
#include "core/vector2.h"
#include "core/vector4.h"

namespace zd2 {

enum PickType { box = 0, circle = 1 };

/// The screen point against the object's unit square or disc, edges included. An object whose
/// matrix cannot be inverted (a size of 0) is never hit.
bool pickObject(const Vector2<float>& point, const Vector2<float>& screenSize,
                const Matrix4<float>& projection, const Matrix4<float>& view, const Matrix4<float>& model,
                const PickType& type);
/// The level point against a screen rectangle (min x, min y, max x, max y).
bool pickPointInRegion(const Vector2<float>& point, const Vector4<float>& rect,
                       const Vector2<float>& screenSize, const Matrix4<float>& projection,
                       const Matrix4<float>& view);
/// Whether the unit square under the model matrix overlaps the rectangle (same coordinates), also
/// when the rectangle lies wholly inside the box.
bool boxInRect(const Matrix4<float>& model, const Vector4<float>& rect);

} // namespace zd2
