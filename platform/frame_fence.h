#pragma once

namespace platform {

/// Keeps at most one frame drawing behind the caller on the current EGL display. A headless window's
/// swap holds nothing back, so a software renderer would queue frame after frame; waiting for each
/// frame before the last one lets the renderer draw a frame while the game prepares the next, as a
/// window's swap chain does. Without fences (no EGL display, no EGL_KHR_fence_sync) it finishes every
/// frame instead. Main thread only; the GL context it was used with must outlive it.
class FrameFence {
public:
    FrameFence() = default;
    ~FrameFence();
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    /// Marks the end of the frame just drawn and waits until the frame before it is finished.
    void endFrame();
    /// Forgets the last frame's fence (before its display goes).
    void reset();

private:
    void* m_display = nullptr; ///< EGLDisplay of m_fence
    void* m_fence = nullptr;   ///< EGLSyncKHR after the last frame, or null
};

} // namespace platform
