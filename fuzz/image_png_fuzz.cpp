// PNG through libpng from memory, both strict (the game's loader) and expanding (the UI's images).
#include "media/image/image.h"
#include "platform/png_codec.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    image::Image img;
    img.releaseData();
    if (img.loadPNG(bytes.data(), unsigned(bytes.size())) && img.m_data.size() != img.m_format.getDataSize())
        __builtin_trap();
    platform::RasterImage raster;
    if (platform::decodePNGToRGBA(bytes.data(), bytes.size(), raster) &&
        raster.pixels.size() != std::size_t(raster.width) * raster.height * 4)
        __builtin_trap();
    return 0;
}
