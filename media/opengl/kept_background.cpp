#include "media/opengl/kept_background.h"

#include "media/opengl/quad_batch.h"
#include "media/opengl/renderer_mgr.h"
#include "media/opengl/texture_mgr.h"
#include "media/opengl/texture_unit.h"
#include "platform/gl_check.h"

#include <GLES/glext.h>
#include <SDL.h>
#include <cstring>

namespace opengl {

namespace {

bool hasExtension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr)
        return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p != nullptr; p = std::strstr(p + n, name)) {
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

// Looked up for the context current at the first keep; every context of the program is the same GL.
PFNGLDRAWTEXIOESPROC drawTexture() {
    static const PFNGLDRAWTEXIOESPROC f =
        hasExtension("GL_OES_draw_texture")
            ? reinterpret_cast<PFNGLDRAWTEXIOESPROC>(SDL_GL_GetProcAddress("glDrawTexiOES"))
            : nullptr;
    return f;
}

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
    m_width = m_height = 0;
    m_kept = false;
}

bool KeptBackground::show(const Key& key, int width, int height, const Draw& draw) {
    m_copied = false;
    if (m_unusable || width <= 0 || height <= 0 || unit0() == nullptr || r_simple == nullptr)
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
    m_kept = keep(width, height, draw);
    return m_kept;
}

bool KeptBackground::keep(int width, int height, const Draw& draw) {
    if (drawTexture() == nullptr) {
        m_unusable = true;
        return false;
    }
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
        const GLint crop[4] = {0, 0, width, height};
        ZD_GL(glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop));
        m_width = width;
        m_height = height;
    }
    // What the target holds now is the background as drawn, whatever rules the target rasterises by.
    ZD_GL(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height));
    return true;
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
    ZD_GL(drawTexture()(0, 0, 0, m_width, m_height));
    countDrawCall();
    r_simple->passBegin();
}

void KeptBackground::release() {
    if (m_texture != 0 && m_context != nullptr && m_context == SDL_GL_GetCurrentContext())
        glDeleteTextures(1, &m_texture);
    m_texture = 0;
    m_width = m_height = 0;
    m_kept = false;
}

} // namespace opengl
