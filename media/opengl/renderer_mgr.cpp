/*
 * Creates the shared renderers and tracks which one is current. init fills the pointers that are
 * still null; bindRenderer ends the old pass and begins the new one, so passes never overlap
 * through it.
 */
#include "media/opengl/renderer_mgr.h"

namespace opengl {

RendererSimple* r_simple = nullptr;
RendererLines* r_lines = nullptr;
RendererWidget* r_widget = nullptr;
RendererMaskTexture* r_mask_texture = nullptr;
RendererBlend2Textures* r_blend_2_textures = nullptr;
RendererSmoothAnimatedTexture* r_smooth_animated_texture = nullptr;
RendererBumpDOT3* r_bump_dot3 = nullptr;
RendererBumpDOT3VertexLight* r_bump_dot3_vertex_light = nullptr;
Renderer* curr_renderer = nullptr;

namespace {

// An existing singleton is kept, so a repeated init leaves pointers held elsewhere valid.
template <class T> void make(T*& singleton) {
    if (singleton == nullptr) {
        singleton = new T();
    }
}

} // namespace

void RendererMgr::init() {
    make(r_simple);
    make(r_lines);
    make(r_widget);
    make(r_mask_texture);
    make(r_blend_2_textures);
    make(r_smooth_animated_texture);
    make(r_bump_dot3);
    make(r_bump_dot3_vertex_light);
}

void RendererMgr::bindRenderer(Renderer* renderer) {
    if (renderer == nullptr || renderer == curr_renderer) {
        return;
    }
    if (curr_renderer != nullptr) {
        curr_renderer->passEnd();
        curr_renderer = nullptr;
    }
    // Set before passBegin, so code running inside it already sees the new renderer as current.
    curr_renderer = renderer;
    renderer->passBegin();
}

void RendererMgr::forgetCurrentRenderer() {
    // With null here, the next bindRenderer runs passBegin even for the same renderer, which sets
    // its state up again.
    curr_renderer = nullptr;
}

} // namespace opengl
