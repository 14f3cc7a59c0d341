/*
 * Decodes a PNG into an uncompressed image that keeps the decoder's channel count, flipping the
 * rows on the way. A failed decode returns before the image is changed.
 */
#include "media/image/image.h"
#include "platform/png_codec.h"

#include <cstring>

namespace image {

bool Image::loadPNG(const unsigned char* data, unsigned int size) {
    platform::RasterImage raster;
    if (!platform::decodePNG(data, size, raster))
        return false;
    ImageFormat f;
    f.m_type = ImageFormat::TYPE_UNCOMPRESSED;
    f.m_width = raster.width;
    f.m_height = raster.height;
    f.m_row_alignment = 4;
    f.m_bytes_per_pixel = raster.channels;
    create(f);
    // The file's top row becomes the last pixel row.
    const std::size_t rowBytes = std::size_t(raster.width) * raster.channels;
    // Decoded rows are packed but image rows are padded: 5 RGB pixels are 15 bytes in a 16-byte
    // stride.
    const std::size_t stride = std::size_t(f.getRowSizeAligned());
    for (int y = 0; y < raster.height; ++y)
        std::memcpy(m_data.data() + std::size_t(raster.height - 1 - y) * stride,
                    raster.pixels.data() + std::size_t(y) * rowBytes, rowBytes);
    return true;
}

} // namespace image
