/*
 * Turns JPEG bytes into an uncompressed image of four bytes per pixel, bottom row first. Both
 * refusals return before create is called, so they leave this image as it was.
 */
#include "core/debug.h"
#include "media/image/image.h"
#include "platform/jpeg_decoder.h"

namespace image {

bool Image::loadJPG(const unsigned char* data, unsigned int size) {
    platform::RasterImage raster;
    if (!platform::decodeJPEG(data, size, raster) || (raster.channels != 1 && raster.channels != 4)) {
        dbg::print("Unsupported JPEG format: %i bits per pixel, %i bits per channel", raster.channels * 8,
                   raster.channels ? 8 : 0);
        return false;
    }
    ImageFormat f;
    f.m_type = ImageFormat::TYPE_UNCOMPRESSED;
    f.m_width = raster.width;
    f.m_height = raster.height;
    // With alignment 1 a row is exactly width x 4 bytes, the step the copy below uses.
    f.m_row_alignment = 1;
    f.m_bytes_per_pixel = 4;
    create(f);
    const std::size_t w = std::size_t(raster.width);
    for (int r = 0; r < raster.height; ++r) {
        const unsigned char* src = raster.pixels.data() + std::size_t(r) * w * raster.channels;
        // Flips the rows: at height 3, decoded row 0 goes to row 2.
        unsigned char* dst = m_data.data() + std::size_t(raster.height - 1 - r) * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            if (raster.channels == 1) {
                // Grey is repeated in red, green and blue.
                dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = src[x];
                dst[x * 4 + 3] = 255;
            } else {
                std::copy(src + x * 4, src + x * 4 + 4, dst + x * 4);
            }
        }
    }
    return true;
}

} // namespace image
