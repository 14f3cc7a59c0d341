/*
 * Gives a test an offscreen render target through the OES framebuffer extension, whose functions
 * are looked up at run time. The constructor creates and binds everything, complete() tells
 * whether the target can be drawn to, and the destructor unbinds and deletes it. One GL context
 * has to be current from construction to destruction.
 */
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL.h>

namespace test {

/// A framebuffer with a colour texture and a stencil buffer, bound while it lives: stands in for a
/// window that keeps its back buffer between frames.
class StencilFramebuffer {
public:
    StencilFramebuffer(int w, int h) {
        auto get = [](const char* name) { return SDL_GL_GetProcAddress(name); };
        gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(get("glGenFramebuffersOES"));
        bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(get("glBindFramebufferOES"));
        del = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(get("glDeleteFramebuffersOES"));
        attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(get("glFramebufferTexture2DOES"));
        status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC>(get("glCheckFramebufferStatusOES"));
        genRb = reinterpret_cast<PFNGLGENRENDERBUFFERSOESPROC>(get("glGenRenderbuffersOES"));
        bindRb = reinterpret_cast<PFNGLBINDRENDERBUFFEROESPROC>(get("glBindRenderbufferOES"));
        delRb = reinterpret_cast<PFNGLDELETERENDERBUFFERSOESPROC>(get("glDeleteRenderbuffersOES"));
        storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEOESPROC>(get("glRenderbufferStorageOES"));
        attachRb = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC>(get("glFramebufferRenderbufferOES"));
        // With even one function missing nothing is created: framebuffer stays 0, which makes
        // complete() false and the destructor do nothing.
        if (!gen || !bind || !del || !attach || !status || !genRb || !bindRb || !delRb || !storage || !attachRb)
            return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // No pixels are passed, so the colours are undefined until the test clears or draws them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        gen(1, &framebuffer);
        bind(GL_FRAMEBUFFER_OES, framebuffer);
        attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
        genRb(1, &stencil);
        bindRb(GL_RENDERBUFFER_OES, stencil);
        // One packed buffer, 24 bits of depth and 8 of stencil, serves both attachments below. It
        // takes the texture's size because the extension counts attachments of differing sizes as
        // incomplete.
        storage(GL_RENDERBUFFER_OES, GL_DEPTH24_STENCIL8_OES, w, h);
        attachRb(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES, stencil);
        attachRb(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, stencil);
    }
    ~StencilFramebuffer() {
        if (!framebuffer)
            return;
        bind(GL_FRAMEBUFFER_OES, 0);
        del(1, &framebuffer);
        delRb(1, &stencil);
        glDeleteTextures(1, &texture);
    }
    // Asks about whichever framebuffer is bound at the time of the call, so the answer concerns
    // this one only while it is still bound.
    bool complete() const { return framebuffer && status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES; }

private:
    PFNGLGENFRAMEBUFFERSOESPROC gen = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC bind = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC del = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC status = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC genRb = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC bindRb = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC delRb = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC storage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC attachRb = nullptr;
    GLuint framebuffer = 0, texture = 0, stencil = 0;
};

} // namespace test
