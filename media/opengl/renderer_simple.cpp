/*
 * Draws one texture multiplied by the vertex colour, using unit 0 alone; passBegin sets the
 * combiner, and the setters can change texture and colour between draws.
 */
#include "media/opengl/renderer_simple.h"

#include "platform/gl_check.h"
#include "media/opengl/texture_mgr.h"

namespace opengl {

void RendererSimple::passBegin() {
    TextureUnit* unit0 = TextureMgr::getUnit(0);
    if (unit0 == nullptr) {
        return;
    }
    unit0->setCombineMode(COMBINE_BOTH, MODE_MODULATE);
    unit0->setCombineSource(COMBINE_BOTH, 0, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit0->setCombineSource(COMBINE_BOTH, 1, SOURCE_TEXTURE, OPERAND_OWN);
}

void RendererSimple::passEnd() {}

void RendererSimple::setTexture(const Texture* texture) {
    if (TextureUnit* unit0 = TextureMgr::getUnit(0)) {
        unit0->bind(texture, nullptr);
    }
}

void RendererSimple::setColor(const Vector4<float>& color) {
    // This is GL's current colour, which passBegin does not reset, so it carries over into later
    // passes.
    ZD_GL(glColor4f(color.x, color.y, color.z, color.w));
}

} // namespace opengl
