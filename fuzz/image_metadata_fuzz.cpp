// Animation descriptions in both forms: the first byte picks the form, the rest is the file.
#include "media/image/image.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The process id keeps fuzzers running in parallel from overwriting each other's file.
    static const std::string base = "/tmp/zd-fuzz-metadata-" + std::to_string(getpid());
    const std::string path = base + ((data[0] & 1) ? ".metadata.json" : ".metadata.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    // The form byte is skipped, so a one-byte input tests an empty file.
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    image::Image img;
    image::ImageFormat format;
    format.m_width = 64;
    format.m_height = 32;
    format.m_bytes_per_pixel = 4;
    // The description is loaded onto an image that already has a size.
    img.create(format);
    img.loadMetadata(path);
    // Whatever the file said, at least one frame must remain; the trap reports a violation as a
    // crash.
    if (img.m_format.m_frame_count < 1)
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
