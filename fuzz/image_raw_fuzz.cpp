// RAW files are untrusted input: any bytes must load or fail without touching memory they do not own.
#include "media/image/image.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer sees any read past the end.
    std::vector<unsigned char> bytes(data, data + size);
    image::Image img;
    img.releaseData();
    if (img.loadRAW(bytes.data(), unsigned(bytes.size()))) {
        const std::uint64_t needed = img.m_format.getDataSize();
        if (img.m_data.size() != needed)
            __builtin_trap();
    }
    return 0;
}
