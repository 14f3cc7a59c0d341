#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// A decoded 8-bit-per-channel image, rows top to bottom, tightly packed (no row padding).
struct RasterImage {
    int width = 0;
    int height = 0;
    int channels = 0;                 ///< 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels; ///< width * height * channels bytes, top row first
};

/// Decodes a PNG held in memory. Grey, grey+alpha, RGB and RGBA images of bit depth 8 are returned as
/// they are stored; palette images, depths other than 8 and damaged or truncated files are refused.
/// On failure `out` is left untouched and `error` (when given) says why.
bool decodePNG(const void* data, std::size_t size, RasterImage& out, std::string* error = nullptr);

/// Decodes any PNG (palette, 16-bit, transparency chunk, grey) into 8-bit RGBA, for callers that only want
/// something to draw. Same limits and failure rules as `decodePNG`; `out.channels` is always 4.
bool decodePNGToRGBA(const void* data, std::size_t size, RasterImage& out, std::string* error = nullptr);

/// Encodes `image` as an 8-bit PNG of its channel count (1 to 4) and writes it to `path` atomically:
/// a temporary file beside it is written, flushed and renamed over the target.
bool encodePNG(const std::string& path, const RasterImage& image, std::string* error = nullptr);

/// Encodes `image` as PNG into memory (same rules as `encodePNG`).
bool encodePNGToMemory(const RasterImage& image, std::vector<std::uint8_t>& out,
                       std::string* error = nullptr);

} // namespace platform
