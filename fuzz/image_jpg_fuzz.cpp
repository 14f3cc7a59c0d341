// JPEG through libjpeg from memory: damaged files must fail without exit() or a read past the data.
#include "media/image/image.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    image::Image img;
    img.releaseData();
    if (img.loadJPG(bytes.data(), unsigned(bytes.size())) && img.m_data.size() != img.m_format.getDataSize())
        __builtin_trap();
    return 0;
}
