/*
 * Mixes two textures in one draw with the GL ES 1.1 combiners of units 0 and 1. A renderer's
 * passBegin writes the combine modes and sources, its setters, where it has them, supply textures,
 * constants or the vertex colour, and the base class draws the quads and closes the pass. Modes
 * and constants live in the shared units, so a constant set through one renderer stays until
 * something overwrites it.
 */
#include "media/opengl/renderer_mix2_textures.h"

#include "media/opengl/quad_batch.h"
#include "media/opengl/client_arrays.h"
#include "platform/gl_check.h"
#include "media/opengl/texture.h"
#include "media/opengl/texture_mgr.h"

namespace opengl {

namespace {

// Unit 0 modulates texture and vertex colour; unit 1 interpolates its texture over that by its constant.
void blendSetUp(TextureUnit& unit0, TextureUnit& unit1) {
    // Unit 0 is already on since TextureMgr::init; passEnd turns unit 1 off.
    unit1.enable2D();
    unit0.setCombineMode(COMBINE_BOTH, MODE_MODULATE);
    unit0.setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit0.setCombineSource(COMBINE_BOTH, 1, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    // Interpolation yields source 0 × source 2 + source 1 × (1 − source 2): with a constant of
    // 0.25, 0.8 from unit 1's texture over 0.4 from unit 0 gives 0.2 + 0.3 = 0.5.
    unit1.setCombineMode(COMBINE_BOTH, MODE_INTERPOLATE);
    unit1.setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit1.setCombineSource(COMBINE_BOTH, 1, SOURCE_PREVIOUS, OPERAND_OWN);
    unit1.setCombineSource(COMBINE_BOTH, 2, SOURCE_CONSTANT, OPERAND_OWN);
}

// Both units exist on every GL ES 1.1 implementation; without them (no TextureMgr::init) nothing is set.
bool units(TextureUnit*& unit0, TextureUnit*& unit1) {
    unit0 = TextureMgr::getUnit(0);
    unit1 = TextureMgr::getUnit(1);
    return unit0 != nullptr && unit1 != nullptr;
}

// DOT3 bump mapping with the light vector and the surface colour taken from the given sources:
// d = dot3(normal map, light); colour = surface × d + colour texture × (1 − d); alpha = surface alpha ×
// colour-texture alpha. GL ES 1.1 has no DOT3 alpha combine: the dot product goes to the colour only,
// and unit 0's alpha is only kept valid.
void dot3SetUp(TextureUnit& unit0, TextureUnit& unit1, CombineSource light, CombineSource surface) {
    unit1.enable2D();
    // DOT3 takes 0.5 off both inputs, sums the products and scales by 4: normal and light both
    // stored as (0.5, 0.5, 1) give 4 × 0.25 = 1. A negative sum clamps to 0, which leaves the
    // colour texture alone.
    unit0.setCombineMode(COMBINE_COLOR, MODE_DOT3_RGB);
    unit0.setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
    unit0.setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    // Each unit reads its own constant, so a constant light belongs on unit 0 and a constant
    // surface on unit 1.
    unit0.setCombineSource(COMBINE_BOTH, 1, light, OPERAND_OWN);
    unit1.setCombineMode(COMBINE_COLOR, MODE_INTERPOLATE);
    unit1.setCombineSource(COMBINE_COLOR, 0, surface, OPERAND_OWN);
    unit1.setCombineSource(COMBINE_COLOR, 1, SOURCE_TEXTURE, OPERAND_OWN);
    unit1.setCombineSource(COMBINE_COLOR, 2, SOURCE_PREVIOUS, OPERAND_OWN);
    unit1.setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
    unit1.setCombineSource(COMBINE_ALPHA, 0, surface, OPERAND_OWN);
    unit1.setCombineSource(COMBINE_ALPHA, 1, SOURCE_TEXTURE, OPERAND_OWN);
}

// The normal map on unit 0, the colour texture on unit 1.
void bindBumpTextures(const Texture* color_texture, const Texture* normal_map) {
    TextureUnit *unit0, *unit1;
    if (!units(unit0, unit1)) {
        return;
    }
    unit0->bind(normal_map, nullptr);
    unit1->bind(color_texture, nullptr);
}

} // namespace

void RendererMix2Textures::passEnd() {
    if (TextureUnit* unit1 = TextureMgr::getUnit(1)) {
        // Left on, unit 1 would keep combining in passes that set up unit 0 only, such as
        // RendererSimple's.
        unit1->disable2D();
    }
    bindTexCoordPointer(1, nullptr, 0, TYPE_FLOAT, 0, 0);
}

void RendererMix2Textures::renderQuad(const Vector2<float>& center, const Vector2<float>& size,
                                      const Vector2<float>& tex_origin, const Vector2<float>& tex_size,
                                      const float& z, const float& angle) {
    const QuadArrays q = makeQuad(center, size, tex_origin, tex_size, z, angle);
    bindVertexPointer(q.positions, 3, TYPE_FLOAT, 0, 0);
    bindTexCoordPointer(0, q.tex, 2, TYPE_FLOAT, 0, 0);
    bindTexCoordPointer(1, q.tex, 2, TYPE_FLOAT, 0, 0);
    // The fan forms triangles 0-1-2 and 0-2-3, so the corners must run around the quad. GL reads
    // the arrays during this call, so q must live until here.
    ZD_GL(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    countDrawCall();
    // The arrays point into this frame's stack: switched off, a later draw cannot read them.
    releaseDrawArrays(1);
}

void RendererBlend2Textures::passBegin() {
    TextureUnit *unit0, *unit1;
    if (units(unit0, unit1)) {
        blendSetUp(*unit0, *unit1);
    }
}

void RendererBlend2Textures::setMixCoefficient(float c) {
    if (TextureUnit* unit1 = TextureMgr::getUnit(1)) {
        // All four channels hold c so that colour and alpha mix alike: 0 keeps unit 0's result, 1
        // shows unit 1's texture.
        unit1->setCombineConstant(Vector4<float>(c, c, c, c));
    }
}

void RendererWidget::passBegin() {
    TextureUnit *unit0, *unit1;
    if (units(unit0, unit1)) {
        blendSetUp(*unit0, *unit1);
    }
}

void RendererMaskTexture::passBegin() {
    TextureUnit *unit0, *unit1;
    if (!units(unit0, unit1)) {
        return;
    }
    unit1->enable2D();
    unit0->setCombineMode(COMBINE_BOTH, MODE_MODULATE);
    unit0->setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit0->setCombineSource(COMBINE_BOTH, 1, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit1->setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
    // Vertex alpha is read afresh instead of the previous result, so texture 0's alpha drops out:
    // 0.5 × a mask of 0.4 gives 0.2.
    unit1->setCombineSource(COMBINE_ALPHA, 0, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit1->setCombineSource(COMBINE_ALPHA, 1, SOURCE_TEXTURE, OPERAND_OWN);
}

void RendererSmoothAnimatedTexture::passBegin() {
    TextureUnit *unit0, *unit1;
    if (!units(unit0, unit1)) {
        return;
    }
    unit1->enable2D();
    // Replacing ignores the vertex colour, so glColor4f does not tint these quads.
    unit0->setCombineMode(COMBINE_BOTH, MODE_REPLACE);
    unit0->setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit1->setCombineMode(COMBINE_BOTH, MODE_INTERPOLATE);
    unit1->setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit1->setCombineSource(COMBINE_BOTH, 1, SOURCE_PREVIOUS, OPERAND_OWN);
    unit1->setCombineSource(COMBINE_BOTH, 2, SOURCE_CONSTANT, OPERAND_OWN);
}

void RendererSmoothAnimatedTexture::setTexture(const Texture* texture) {
    TextureUnit *unit0, *unit1;
    if (!units(unit0, unit1)) {
        return;
    }
    if (texture == nullptr) {
        unit0->bindTextureObject(nullptr, 0, nullptr);
        unit1->bindTextureObject(nullptr, 0, nullptr);
        return;
    }
    unit0->bindTextureObject(texture->m_object, unsigned(texture->m_frame), nullptr);
    unit1->bindTextureObject(texture->m_object, unsigned(texture->m_next_frame), nullptr);
    // The blend is copied here, so call this again after the animation advances. At position 2.25
    // of a smooth four-frame loop the units hold frames 2 and 3, and 0.25 of the next shows over
    // 0.75 of the current.
    const float b = texture->m_blend;
    unit1->setCombineConstant(Vector4<float>(b, b, b, b));
}

void RendererBumpDOT3::passBegin() {
    TextureUnit *unit0, *unit1;
    if (units(unit0, unit1)) {
        dot3SetUp(*unit0, *unit1, SOURCE_CONSTANT, SOURCE_PRIMARY_COLOR);
    }
}

void RendererBumpDOT3::setTextures(const Texture* color_texture, const Texture* normal_map) {
    bindBumpTextures(color_texture, normal_map);
}

Vector4<float> RendererBumpDOT3::packLightVector(const Vector3<float>& light) {
    // Maps −1..1 to 0..1, which DOT3 undoes by subtracting 0.5: (−0.6, 0, 0.8) becomes (0.2, 0.5,
    // 0.9).
    return Vector4<float>(0.5f + 0.5f * light.x, 0.5f + 0.5f * light.y, 0.5f + 0.5f * light.z, 1.0f);
}

Vector4<float> RendererBumpDOT3::tint(const Vector4<float>& color) {
    // White becomes about (0.90, 0.81, 0.75); alpha passes unchanged.
    return Vector4<float>(color.x * 229.0f / 255.0f, color.y * 207.0f / 255.0f, color.z * 190.0f / 255.0f,
                          color.w);
}

void RendererBumpDOT3::setLocalLightVector(const Vector3<float>& light) {
    if (TextureUnit* unit0 = TextureMgr::getUnit(0)) {
        unit0->setCombineConstant(packLightVector(light));
    }
}

void RendererBumpDOT3::setColor(const Vector4<float>& color) {
    const Vector4<float> c = tint(color);
    ZD_GL(glColor4f(c.x, c.y, c.z, c.w));
}

void RendererBumpDOT3VertexLight::passBegin() {
    TextureUnit *unit0, *unit1;
    if (units(unit0, unit1)) {
        // The vertex alpha feeds unit 0 only, so it cannot fade the quad; the surface constant's
        // alpha does that.
        dot3SetUp(*unit0, *unit1, SOURCE_PRIMARY_COLOR, SOURCE_CONSTANT);
    }
}

void RendererBumpDOT3VertexLight::setTextures(const Texture* color_texture, const Texture* normal_map) {
    bindBumpTextures(color_texture, normal_map);
}

void RendererBumpDOT3VertexLight::setSurfaceColor(const Vector4<float>& tinted) {
    if (TextureUnit* unit1 = TextureMgr::getUnit(1)) {
        // Stored as given, unlike RendererBumpDOT3::setColor, which tints. One constant serves a
        // whole draw, so quads of another surface colour need their own.
        unit1->setCombineConstant(tinted);
    }
}

} // namespace opengl
