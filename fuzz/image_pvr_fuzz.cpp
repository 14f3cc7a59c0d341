// PVR files are untrusted input: any bytes must load or fail cleanly, and what loads must hold all the
// bytes its format promises.
#include "media/image/image.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    image::Image img;
    img.releaseData();
    if (img.loadPVR(bytes.data(), unsigned(bytes.size()))) {
        const std::uint64_t rows =
            std::uint64_t(img.m_format.m_height) * std::uint64_t(img.m_format.getRowSizeAligned());
        if (img.m_data.size() < rows || img.m_data.size() != img.m_format.getDataSize())
            __builtin_trap();
    }
    return 0;
}
