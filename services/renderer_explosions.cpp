/*
 * Chains the alpha of two texture units for a pass, leaving the other combiner state to the base
 * renderer's passBegin.
 */
#include "services/renderer_explosions.h"

#include "media/opengl/texture_mgr.h"

namespace zd2 {

RendererExplosions r_explosions;

void RendererExplosions::passBegin() {
    opengl::RendererSmoothAnimatedTexture::passBegin();
    opengl::TextureUnit* unit0 = opengl::TextureMgr::getUnit(0);
    opengl::TextureUnit* unit1 = opengl::TextureMgr::getUnit(1);
    if (unit0 == nullptr || unit1 == nullptr) {
        return;
    }
    using namespace opengl;
    // Unit 0 yields texture alpha times vertex alpha, and unit 1 multiplies that by its own
    // texture's: 0.8, 0.5 and vertex alpha 0.5 give 0.2.
    unit0->setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
    unit0->setCombineSource(COMBINE_ALPHA, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit0->setCombineSource(COMBINE_ALPHA, 1, SOURCE_PRIMARY_COLOR, OPERAND_OWN);
    unit1->setCombineMode(COMBINE_ALPHA, MODE_MODULATE);
    unit1->setCombineSource(COMBINE_ALPHA, 0, SOURCE_TEXTURE, OPERAND_OWN);
    unit1->setCombineSource(COMBINE_ALPHA, 1, SOURCE_PREVIOUS, OPERAND_OWN);
}

} // namespace zd2
