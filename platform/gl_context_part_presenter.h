#pragma once

#include "platform/gl_context_window_pixels.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace platform {

/// A rectangle of window pixels, from the top-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Puts pixels on a window without swapping: parts of the back buffer, each read back from GL and sent
/// to the X server alone, or a whole frame the caller wrote in the window's own layout (WindowPixels). A
/// software renderer's swap sends the whole window through the X connection every frame; when a few
/// small parts changed, sending just those costs a fraction. The pixels go through memory shared with
/// the X server (MIT-SHM) where it offers that, else through the connection; shared, parts go out of two
/// window images in turn, so that parts are written while the server may still read the ones before and
/// sending never waits for it, and whole frames all go out of the first. Only for windows on X11
/// whose visual takes 32-bit BGRX pixels; `create` says no to anything else. Main thread, with the
/// window's context current.
class PartPresenter : public WindowPixels {
public:
    /// Null when the window is not on X11 or its pixels are not laid out as this presenter writes them.
    static std::unique_ptr<PartPresenter> create(SDL_Window* window);
    ~PartPresenter() override;

    PartPresenter(const PartPresenter&) = delete;
    PartPresenter& operator=(const PartPresenter&) = delete;

    /// Sends `parts` of the current framebuffer (`width` x `height` pixels) to the window; false (and
    /// nothing sent) when it cannot, so that the caller swaps instead.
    bool present(const std::vector<PixelRect>& parts, int width, int height);

    std::uint8_t* frame(int width, int height) override;
    bool present() override;

    /// Whether the pixels go through memory shared with the X server.
    bool sharesMemory() const;

private:
    struct X11;
    PartPresenter() = default;
    bool ensureImage(int width, int height);

    std::unique_ptr<X11> m_x;
    std::vector<std::uint8_t> m_rows; ///< one part as GL reads it, bottom row first
    bool m_bgra = false;              ///< GL reads BGRA, the window's own order
};

} // namespace platform
