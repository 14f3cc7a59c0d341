#pragma once

#include "core/vector4.h"
#include "media/opengl/renderer.h"

namespace opengl {

class Texture;

/// Texture × vertex colour on unit 0.
class RendererSimple : public Renderer {
public:
    void passBegin() override;
    void passEnd() override;
    /// Binds the Texture on unit 0 (null: "builtin.white").
    void setTexture(const Texture* texture);
    void setColor(const Vector4<float>& color);
};

} // namespace opengl
