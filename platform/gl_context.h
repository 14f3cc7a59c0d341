#pragma once

#include "platform/frame_fence.h"
#include "platform/gl_context_part_presenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

/// An SDL2 window with a current OpenGL ES 1.1 context: on screen for play, or on SDL's offscreen
/// driver (Mesa llvmpipe) for tests and tools. Main thread only.
class GLContext {
public:
    struct Options {
        int width = 480;       ///< points
        int height = 320;      ///< points
        int scale = 1;         ///< window pixels per point
        bool headless = false; ///< use SDL's offscreen driver
        std::string title = "Zandoro 2";
    };

    /// Opens the window and the context and makes it current; null (and a log line) on failure.
    static std::unique_ptr<GLContext> create(const Options& options);
    ~GLContext();

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    SDL_Window* window() const;
    void makeCurrent();
    /// Shows the frame (swaps buffers); headless, the frame stays readable until the next draw.
    void present();
    /// Shows the frame when only `changed` (window pixels) differs from the frame shown before: a window
    /// that keeps its frames and can be sent parts gets those parts alone, any other swaps as `present`.
    void present(const std::vector<PixelRect>& changed);
    /// Ends a frame drawn without a window to hold frames back (headless): see FrameFence.
    void endHeadlessFrame();
    int width() const;  ///< drawable width in pixels
    int height() const; ///< drawable height in pixels
    /// The current framebuffer as RGBA bytes, top row first.
    std::vector<std::uint8_t> readPixelsRGBA() const;
    /// Saves the current framebuffer as an opaque PNG file, as a window would show it; false (and a log
    /// line) on failure.
    bool savePNG(const std::string& path) const;

    /// Where a whole frame can be put on the window outside GL, in the window's own pixel layout (a window
    /// on X11 with 32-bit BGRX pixels); null headless or when the window cannot take frames that way.
    /// Drawing with GL and presenting afterwards shows GL's frame again.
    WindowPixels* windowPixels() const;
    /// Puts frames through `pixels` instead (null: through the window again); for tests, whose headless
    /// windows have no other way.
    void setWindowPixels(std::unique_ptr<WindowPixels> pixels);

    /// Whether the window keeps its back buffer's pixels across `present` (asked of EGL when the window
    /// opened) and has a stencil buffer: the UI then draws only what changed straight into it.
    bool keepsFrames() const { return m_keeps_frames; }

    /// The context's GL_RENDERER / GL_VERSION strings, for logs and tests.
    std::string rendererName() const;
    std::string versionName() const;
    /// A GL extension function of the current context by name; null when there is none.
    static void* procAddress(const char* name);
    /// Whether the context lists the named GL extension.
    bool hasExtension(const std::string& name) const;

private:
    GLContext() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr; ///< SDL_GLContext
    bool m_owns_video = false; ///< this object initialised SDL's video subsystem
    bool m_keeps_frames = false;
    std::unique_ptr<PartPresenter> m_part_presenter; ///< on X11; sends parts when the window keeps its frames
    std::unique_ptr<WindowPixels> m_window_pixels;   ///< set in place of the presenter's
    FrameFence m_frame_fence;  ///< reset before the context and its display go
};

} // namespace platform
