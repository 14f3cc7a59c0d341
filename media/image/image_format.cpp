/*
 * Computes the byte sizes of a row and of the whole pixel buffer, which `Image::create` allocates
 * from.
 */
#include "media/image/image_format.h"

#include <algorithm>

namespace image {

int ImageFormat::getRowSizeAligned() const {
    switch (m_type) {
    case TYPE_UNCOMPRESSED: {
        const unsigned row = unsigned(m_width) * unsigned(m_bytes_per_pixel);
        if (row == 0)
            return 0;
        const unsigned align = unsigned(m_row_alignment);
        if (align == 0 || row % align == 0)
            return int(row);
        // Five pixels of 3 bytes make 15; with alignment 4 the remainder is 3, so the row takes 15
        // + 4 - 3 = 16.
        return int(row + align - row % align);
    }
    case TYPE_PVRTC:
        return m_pvr_header[PVR_BITS_PER_PIXEL] == 4 ? m_width / 2 : m_width / 4;
    default:
        return 0;
    }
}

std::uint64_t ImageFormat::getDataSize() const {
    if (m_width < 0 || m_height < 0)
        return 0;
    if (m_type == TYPE_PVRTC) {
        if (m_width == 0 || m_height == 0)
            return 0;
        const bool four = m_pvr_header[PVR_BITS_PER_PIXEL] == 4;
        // PVRTC data has a minimum size: a 4x4 image at 4 bits counts as 8x8, so 64 * 4 / 8 = 32
        // bytes.
        const std::uint64_t w = std::max(m_width, four ? 8 : 16);
        const std::uint64_t h = std::max(m_height, 8);
        return w * h * (four ? 4 : 2) / 8;
    }
    return std::uint64_t(m_height) * std::uint64_t(std::max(getRowSizeAligned(), 0));
}

} // namespace image
