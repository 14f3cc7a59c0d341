#pragma once

#include "core/vector2.h"

#include <cstdint>

namespace image {

/// How an image's pixels are laid out and how its sprite sheet animates.
struct ImageFormat {
    enum Type { TYPE_UNCOMPRESSED = 0, TYPE_PVRTC = 1 };
    /// Words of the legacy PVR header, in file order.
    enum PvrWord {
        PVR_HEADER_SIZE,
        PVR_HEIGHT,
        PVR_WIDTH,
        PVR_MIPMAP_COUNT,
        PVR_FLAGS,
        PVR_DATA_SIZE,
        PVR_BITS_PER_PIXEL,
        PVR_RED_MASK,
        PVR_GREEN_MASK,
        PVR_BLUE_MASK,
        PVR_ALPHA_MASK,
        PVR_TAG,
        PVR_SURFACE_COUNT,
        PVR_WORD_COUNT
    };

    float m_frame_speed = 0.0f;      ///< frames per second; negative plays backwards; 0 = still
    Vector2<int> m_frame_size{0, 0}; ///< one frame in pixels
    float m_delay_between_loops = 0; ///< seconds of rest between two passes
    bool m_loops = true;
    int m_frame_count = 1;
    bool m_smooth = true; ///< blend each frame into the next
    int m_type = TYPE_UNCOMPRESSED;
    std::uint32_t m_pvr_header[PVR_WORD_COUNT] = {}; ///< as read from a ".pvr" file
    int m_width = 0;                                 ///< pixels
    int m_height = 0;                                ///< pixels
    int m_row_alignment = 4;                         ///< bytes
    int m_bytes_per_pixel = 0; ///< 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA (uncompressed only)
    Vector2<int> m_size{0, 0}; ///< explicit size from the animation description; 0, 0 = none
    float m_pixels_per_point = 1; ///< text drawn for a framebuffer of several pixels per point

    /// Bytes of one pixel row: uncompressed, width x bytes per pixel rounded up to the row alignment;
    /// PVRTC, width / 2 at 4 bits per pixel, else width / 4; 0 for any other type.
    int getRowSizeAligned() const;
    /// Bytes the pixel data holds: height x row size, except that PVRTC data is never smaller than its
    /// whole blocks (8 x 8 pixels at 4 bits, 16 x 8 at 2 bits), so a small texture has its real size.
    /// 0 for negative sizes.
    std::uint64_t getDataSize() const;
};

} // namespace image
