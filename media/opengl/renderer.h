#pragma once

#include "core/matrix4.h"
#include "core/vector2.h"

namespace opengl {

/// A data-less recipe for the state of texture units 0 and 1 plus a way to draw. Exactly one renderer
/// is current (RendererMgr::bindRenderer); its pass lasts from passBegin until another is bound.
class Renderer {
public:
    virtual void passBegin() = 0;
    virtual void passEnd() = 0;
    /// One quad of `size` around `center` at depth z, showing the texture rectangle (origin, size)
    /// turned by `angle` radians about texture coordinate (0, 0).
    virtual void renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                            const Vector2<float>& tex_origin, const Vector2<float>& tex_size, const float& z,
                            const float& angle);
    /// The unit quad around the origin, placed by the model-view matrix.
    virtual void renderNormalizedQuad(const Vector2<float>& tex_origin, const Vector2<float>& tex_size,
                                      const float& z, const float& angle);

    static void pushModelview();
    static void popModelview();
    static void pushProj();
    static void popProj();
    static void setModelview(const Matrix4<float>& m);
    static void setProj(const Matrix4<float>& m);
    static void multModelview(const Matrix4<float>& m);

protected:
    Renderer() = default;
    ~Renderer() = default;
};

/// The four corners of a quad, counter-clockwise from the bottom left.
struct QuadArrays {
    float positions[12]; ///< x, y, z per corner
    float tex[8];        ///< u, v per corner
};

/// Corners and texture coordinates of renderQuad.
QuadArrays makeQuad(const Vector2<float>& center, const Vector2<float>& size,
                    const Vector2<float>& tex_origin, const Vector2<float>& tex_size, float z, float angle);

/// Switches off the client arrays a draw helper pointed at its own stack: vertices and the texture
/// coordinates of units 0 to `last_unit`, leaving unit 0 client-active.
void releaseDrawArrays(unsigned last_unit);

} // namespace opengl
