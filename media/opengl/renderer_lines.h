#pragma once

#include "core/vector3.h"
#include "core/vector4.h"
#include "media/opengl/renderer.h"

namespace opengl {

/// Untextured lines in the vertex colour.
class RendererLines : public Renderer {
public:
    void passBegin() override;
    void passEnd() override;
    /// The quad's outline as a line loop.
    void renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                    const Vector2<float>& tex_origin, const Vector2<float>& tex_size, const float& z,
                    const float& angle) override;
    /// `count` points as one strip, or as separate segments (pairs; an odd last point is ignored).
    virtual void renderLines(const Vector2<float>* points, int count, bool strip);
    virtual void renderLines(const Vector3<float>* points, int count, bool strip);

    void setColor(const Vector4<float>& color);
    /// Line width in pixels.
    void setWidth(float width);
};

} // namespace opengl
