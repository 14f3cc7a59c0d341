#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// Size in bytes of the PVRTC 1 data of a width × height top level at 2 or 4 bits per pixel: blocks of
/// 8 × 4 (2 bpp) or 4 × 4 (4 bpp) pixels, 8 bytes each, partial blocks counted whole.
std::size_t pvrtcDataSize(int width, int height, int bits_per_pixel);

/// Decodes PVRTC 1 data (the GPU format Mesa lacks) into RGBA bytes, 4 per pixel, rows in the order the
/// data stores them (row 0 first), so that uploading them gives the texture the compressed upload would.
/// bits_per_pixel is 4 or 2 (any other value counts as 2). The block counts along each axis must be
/// powers of two, as PVRTC's block order needs. Returns an empty vector when the sizes are invalid or
/// the data is shorter than pvrtcDataSize.
std::vector<std::uint8_t> decodePVRTC(const std::uint8_t* data, std::size_t size, int width, int height,
                                      int bits_per_pixel);

} // namespace platform
