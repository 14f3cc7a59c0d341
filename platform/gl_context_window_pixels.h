#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// A whole frame put on a window outside GL: the caller writes the window's pixels in the window's own
/// layout and they go on screen as they are, with no drawing and no swap. For a picture that covers the
/// window alone (a playing movie), written straight in that layout, this costs a software renderer
/// nothing. Main thread.
class WindowPixels {
public:
    /// Bytes the buffer has to spare past its last pixel: vector code may write a little past a row.
    static constexpr std::size_t kPadding = 64;

    virtual ~WindowPixels() = default;

    /// The buffer for a frame of `width` × `height` pixels (the window's size now): 4 bytes a pixel,
    /// blue, green, red and one unused from the lowest address, rows top first, `width` × 4 bytes a
    /// row, kPadding bytes to spare. The frame put before has left it (it may be written at once).
    /// Null when the window cannot take a frame this way now.
    virtual std::uint8_t* frame(int width, int height) = 0;
    /// Puts the frame written into the buffer on screen; false when it could not be sent.
    virtual bool present() = 0;
};

} // namespace platform
