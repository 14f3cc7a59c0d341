#pragma once

#include "core/vector3.h"
#include "core/vector4.h"
#include "media/opengl/renderer.h"

namespace opengl {

class Texture;

/// Base of the renderers that combine textures on units 0 and 1: quads carry the same texture
/// coordinates on both units, and the pass ends with unit 1 switched off.
class RendererMix2Textures : public Renderer {
public:
    void passEnd() override;
    void renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                    const Vector2<float>& tex_origin, const Vector2<float>& tex_size, const float& z,
                    const float& angle) override;
};

/// texture1 × c + texture0 × vertex colour × (1 − c), c being unit 1's constant colour.
class RendererBlend2Textures : public RendererMix2Textures {
public:
    void passBegin() override;
    /// c of the blend, 0..1.
    virtual void setMixCoefficient(float c);
};

/// As RendererBlend2Textures, with whatever constant unit 1 holds.
class RendererWidget : public RendererMix2Textures {
public:
    void passBegin() override;
};

/// Colour texture0 × vertex colour; alpha vertex alpha × texture1 alpha.
class RendererMaskTexture : public RendererMix2Textures {
public:
    void passBegin() override;
};

/// An animated Texture's current frame blended toward its next by the Texture's blend.
class RendererSmoothAnimatedTexture : public RendererMix2Textures {
public:
    void passBegin() override;
    /// Unit 0 shows the current frame, unit 1 the next, unit 1's constant is the blend; null shows
    /// "builtin.white" on both and keeps the constant.
    void setTexture(const Texture* texture);
};

/// DOT3 bump mapping: d = dot3(normal map, light vector); colour = vertex colour × d + colour texture ×
/// (1 − d); alpha = vertex alpha × colour-texture alpha.
class RendererBumpDOT3 : public RendererMix2Textures {
public:
    void passBegin() override;
    /// The normal map goes on unit 0, the colour texture on unit 1.
    void setTextures(const Texture* color_texture, const Texture* normal_map);
    /// The light direction in the quad's texture frame, unit length.
    void setLocalLightVector(const Vector3<float>& light);
    /// The vertex colour, tinted to the lit surface colour.
    void setColor(const Vector4<float>& color);
    /// The light direction packed into 0..1, as unit 0's constant holds it.
    static Vector4<float> packLightVector(const Vector3<float>& light);
    /// The colour setColor hands GL.
    static Vector4<float> tint(const Vector4<float>& color);
};

/// The DOT3 bump mapping of RendererBumpDOT3 for many quads in one draw call: each quad's light
/// vector (packed into 0..1 by RendererBumpDOT3::packLightVector) is its vertex colour instead of a
/// constant, and the tinted surface colour (RendererBumpDOT3::tint) is unit 1's constant instead of
/// the vertex colour. d = dot3(normal map, vertex colour); colour = surface × d + colour texture ×
/// (1 − d); alpha = surface alpha × colour-texture alpha.
class RendererBumpDOT3VertexLight : public RendererMix2Textures {
public:
    void passBegin() override;
    /// The normal map goes on unit 0, the colour texture on unit 1.
    void setTextures(const Texture* color_texture, const Texture* normal_map);
    /// The tinted surface colour of the quads drawn next.
    void setSurfaceColor(const Vector4<float>& tinted);
};

} // namespace opengl
