#pragma once

#include "media/opengl/renderer.h"
#include "media/opengl/renderer_lines.h"
#include "media/opengl/renderer_mix2_textures.h"
#include "media/opengl/renderer_simple.h"

namespace opengl {

// The renderer singletons, null before RendererMgr::init; they live until the process ends.
extern RendererSimple* r_simple;
extern RendererLines* r_lines;
extern RendererWidget* r_widget;
extern RendererMaskTexture* r_mask_texture;
extern RendererBlend2Textures* r_blend_2_textures;
extern RendererSmoothAnimatedTexture* r_smooth_animated_texture;
extern RendererBumpDOT3* r_bump_dot3;
/// Bump mapping of many quads in one call (the render queue's runs of bump-mapped quads).
extern RendererBumpDOT3VertexLight* r_bump_dot3_vertex_light;
/// The renderer bound last; null at start.
extern Renderer* curr_renderer;

class RendererMgr {
public:
    /// Makes every singleton that does not exist yet. Call after TextureMgr::init.
    static void init();
    /// Makes `renderer` current: the old one's passEnd, then its passBegin; nothing when it is current.
    static void bindRenderer(Renderer* renderer);
    /// Forgets the current renderer without ending its pass, for after the GL state was reset.
    static void forgetCurrentRenderer();
};

} // namespace opengl
