#include "media/opengl/kept_background.h"

#include "media/opengl/client_arrays.h"
#include "media/opengl/quad_batch.h"
#include "media/opengl/renderer.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_unit.h"
#include "platform/gl_check.h"
#include "platform/texture_bytes.h"

#include <GLES/glext.h>
#include <SDL.h>

namespace opengl {

namespace {

// A copy is exact only into a target that stores what the texture stores: 8 bits per colour channel
// (a shallower one would dither the copy).
bool targetHoldsBytes() {
    GLint r = 0, g = 0, b = 0, a = 0;
    ZD_GL(glGetIntegerv(GL_RED_BITS, &r));
    ZD_GL(glGetIntegerv(GL_GREEN_BITS, &g));
    ZD_GL(glGetIntegerv(GL_BLUE_BITS, &b));
    ZD_GL(glGetIntegerv(GL_ALPHA_BITS, &a));
    return r == 8 && g == 8 && b == 8 && (a == 8 || a == 0);
}

TextureUnit* unit0() {
    return TextureMgr::getUnit(0);
}

} // namespace

void KeptBackground::checkContext() {
    const void* context = SDL_GL_GetCurrentContext();
    const unsigned generation = TextureMgr::generation();
    if (context == m_context && generation == m_generation)
        return;
    m_generation = generation;
    m_key.clear();
    m_target = -1;
    // The same context after the registry's shutdown (between tests): its texture is still ours. A
    // texture name of another context must be neither bound nor deleted.
    if (context == m_context && context != nullptr) {
        release();
        return;
    }
    m_context = context;
    m_texture = 0;
    platform::TextureBytes::remove(platform::TextureBytes::of(m_width, m_height, 4)); // went with its context
    m_width = m_height = 0;
    m_kept = false;
}

bool KeptBackground::show(const Key& key, int width, int height, const Draw& draw) {
    m_copied = false;
    if (width <= 0 || height <= 0 || unit0() == nullptr || r_simple == nullptr)
        return false;
    checkContext();
    GLint target = 0;
    ZD_GL(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &target));
    const bool same = target == m_target && key == m_key;
    if (m_kept && same) {
        copy();
        m_copied = true;
        return true;
    }
    m_key = key;
    m_target = target;
    m_kept = false;
    if (!same || !targetHoldsBytes())
        return false;
    keep(width, height, draw);
    m_kept = true;
    return true;
}

void KeptBackground::keep(int width, int height, const Draw& draw) {
    draw();
    TextureUnit& unit = *unit0();
    unit.activate();
    if (m_texture == 0) {
        ZD_GL(glGenTextures(1, &m_texture));
        ZD_GL(glBindTexture(GL_TEXTURE_2D, m_texture));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        ZD_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    } else {
        ZD_GL(glBindTexture(GL_TEXTURE_2D, m_texture));
    }
    unit.forgetCachedState();
    if (width != m_width || height != m_height) {
        ZD_GL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        platform::TextureBytes::remove(platform::TextureBytes::of(m_width, m_height, 4));
        platform::TextureBytes::add(platform::TextureBytes::of(width, height, 4));
        m_width = width;
        m_height = height;
    }
    // What the target holds now is the background as drawn, whatever rules the target rasterises by.
    ZD_GL(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height));
}

void KeptBackground::copy() const {
    // The simple renderer's pass leaves unit 1 off; its unit 0 is switched to show the texel alone.
    RendererMgr::bindRenderer(r_simple);
    TextureUnit& unit = *unit0();
    unit.activate();
    ZD_GL(glBindTexture(GL_TEXTURE_2D, m_texture));
    unit.forgetCachedState();
    unit.setCombineMode(COMBINE_BOTH, MODE_REPLACE);
    unit.setCombineSource(COMBINE_BOTH, 0, SOURCE_TEXTURE, OPERAND_OWN);
    // The quad covers clip space exactly, so each pixel centre samples its own texel.
    static const float kCorners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    static const float kTexels[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    ZD_GL(glMatrixMode(GL_TEXTURE));
    ZD_GL(glLoadIdentity());
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glPushMatrix());
    ZD_GL(glLoadIdentity());
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    ZD_GL(glPushMatrix());
    ZD_GL(glLoadIdentity());
    bindVertexPointer(kCorners, 2, TYPE_FLOAT, 0, 0);
    bindTexCoordPointer(0, kTexels, 2, TYPE_FLOAT, 0, 0);
    ZD_GL(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    countDrawCall();
    releaseDrawArrays(0);
    ZD_GL(glPopMatrix());
    ZD_GL(glMatrixMode(GL_PROJECTION));
    ZD_GL(glPopMatrix());
    ZD_GL(glMatrixMode(GL_MODELVIEW));
    r_simple->passBegin();
}

void KeptBackground::release() {
    if (m_texture != 0 && m_context != nullptr && m_context == SDL_GL_GetCurrentContext())
        glDeleteTextures(1, &m_texture);
    m_texture = 0;
    platform::TextureBytes::remove(platform::TextureBytes::of(m_width, m_height, 4));
    m_width = m_height = 0;
    m_kept = false;
}

} // namespace opengl
