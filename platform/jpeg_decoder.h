#pragma once

#include "platform/png_codec.h"

#include <cstddef>
#include <string>

namespace platform {

/// Decodes a baseline or progressive JPEG held in memory with libjpeg. Grey images come back with 1
/// channel; colour images (YCbCr or RGB) with 4, RGBA with alpha 255. CMYK and YCCK images, damaged or
/// truncated files and images beyond 16384 pixels a side are refused. Rows top to bottom. On failure
/// `out` is left untouched and `error` (when given) says why; nothing is printed and the process never
/// exits.
bool decodeJPEG(const void* data, std::size_t size, RasterImage& out, std::string* error = nullptr);

} // namespace platform
