#pragma once

#include "media/opengl/renderer_mix2_textures.h"

namespace zd2 {

/// Explosions: the smooth animated texture renderer whose alpha is also scaled by the vertex alpha, so
/// an explosion layer fades as a whole.
class RendererExplosions : public opengl::RendererSmoothAnimatedTexture {
public:
    void passBegin() override;
};

/// The game's one explosion renderer.
extern RendererExplosions r_explosions;

} // namespace zd2
