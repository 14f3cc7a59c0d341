/*
 * Bounds how far the renderer lags by means of EGL fences. Each endFrame sets a fence behind the
 * frame just drawn, waits for the one kept from the call before, and keeps the new one with its
 * display for the next call.
 */
#include "platform/frame_fence.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <cstring>

namespace platform {

namespace {

/// The functions of EGL_KHR_fence_sync, all null when the display does not offer them.
struct FenceFunctions {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

FenceFunctions fenceFunctions(EGLDisplay display) {
    FenceFunctions f;
    const char* extensions = display != EGL_NO_DISPLAY ? eglQueryString(display, EGL_EXTENSIONS) : nullptr;
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_fence_sync") == nullptr)
        return f;
    f.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    f.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    f.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    // The three are used together, so one missing counts as all missing, and testing create alone
    // is enough later.
    if (f.create == nullptr || f.wait == nullptr || f.destroy == nullptr)
        return FenceFunctions{};
    return f;
}

/// Looked up on the first display seen: a process has one.
const FenceFunctions& functionsFor(EGLDisplay display) {
    static const FenceFunctions functions = fenceFunctions(display);
    return functions;
}

} // namespace

FrameFence::~FrameFence() {
    reset();
}

void FrameFence::reset() {
    // A kept fence proves that the functions were found, so destroy is not null here.
    if (m_fence != nullptr)
        functionsFor(m_display).destroy(static_cast<EGLDisplay>(m_display), static_cast<EGLSyncKHR>(m_fence));
    m_fence = nullptr;
    m_display = nullptr;
}

void FrameFence::endFrame() {
    const EGLDisplay display = eglGetCurrentDisplay();
    const FenceFunctions& f = functionsFor(display);
    const EGLSyncKHR fence =
        f.create != nullptr ? f.create(display, EGL_SYNC_FENCE_KHR, nullptr) : EGL_NO_SYNC_KHR;
    // A fence already kept stays in place; glFinish has completed its frame, so a later wait on it
    // ends at once.
    if (fence == EGL_NO_SYNC_KHR) {
        glFinish();
        return;
    }
    bool waited = true;
    if (m_fence != nullptr) {
        // The flush sends the frame just ended, with its fence, on its way before the wait.
        const auto previous = static_cast<EGLSyncKHR>(m_fence);
        const auto previous_display = static_cast<EGLDisplay>(m_display);
        waited = f.wait(previous_display, previous, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR) ==
                 EGL_CONDITION_SATISFIED_KHR;
        f.destroy(previous_display, previous);
    }
    // The wait has no time limit, so this means it failed; finishing everything keeps the bound
    // for this frame.
    if (!waited)
        glFinish();
    // After frame 3's call, frame 2 is finished and frame 3's fence is kept for frame 4.
    m_display = display;
    m_fence = fence;
}

} // namespace platform
