/*
 * Restores an image from a little-endian block: a 120-byte header, a run of 64-byte frame
 * matrices, then the pixel data. Lengths are checked against the buffer before each part is read,
 * and the format must pass isSound before its data size is computed and create is called. Pixels
 * are copied in stored order, without a row flip.
 */
#include "media/image/image.h"

#include <cstring>

namespace image {
namespace {

constexpr std::size_t kHeaderSize = 120;
constexpr std::size_t kMatrixSize = 64;
// Larger than any texture the GL side accepts; keeps a forged header from asking for gigabytes.
constexpr int kMaxSide = 16384;

// Little-endian reads that make no assumption about the buffer's alignment.
std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::int32_t i32(const unsigned char* p) {
    return static_cast<std::int32_t>(u32(p));
}
float f32(const unsigned char* p) {
    const std::uint32_t bits = u32(p);
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A stored format is file input: only layouts the texture upload can handle are accepted.
bool isSound(const ImageFormat& f) {
    if (f.m_width <= 0 || f.m_height <= 0 || f.m_width > kMaxSide || f.m_height > kMaxSide)
        return false;
    if (f.m_type == ImageFormat::TYPE_UNCOMPRESSED)
        return f.m_bytes_per_pixel >= 1 && f.m_bytes_per_pixel <= 4 &&
               (f.m_row_alignment == 1 || f.m_row_alignment == 2 || f.m_row_alignment == 4 ||
                f.m_row_alignment == 8);
    // The row size treats any value but 4 as 2 bits per pixel, so other values are refused here.
    if (f.m_type == ImageFormat::TYPE_PVRTC) {
        const std::uint32_t bpp = f.m_pvr_header[ImageFormat::PVR_BITS_PER_PIXEL];
        return bpp == 2 || bpp == 4;
    }
    return false;
}

} // namespace

bool Image::loadRAW(const unsigned char* data, unsigned int size) {
    if (!data || size < kHeaderSize || std::memcmp(data, raw_id, 4) != 0 || i32(data + 4) != 2)
        return false;
    // Held in 64 bits so that the product below cannot wrap: 67108864 matrices of 64 bytes are
    // 4294967296 bytes, which 32 bits would turn into 0.
    const std::uint64_t frameCount = u32(data + 8);
    std::uint64_t remaining = size - kHeaderSize;
    if (remaining < frameCount * kMatrixSize)
        return false;

    ImageFormat f;
    f.m_frame_speed = f32(data + 12);
    f.m_frame_size = Vector2<int>(i32(data + 16), i32(data + 20));
    f.m_delay_between_loops = f32(data + 24);
    f.m_loops = data[28] != 0;
    f.m_frame_count = i32(data + 32);
    f.m_smooth = data[36] != 0;
    f.m_type = i32(data + 40);
    // Thirteen words fill offsets 44 to 95, so the width follows at 96.
    for (int i = 0; i < ImageFormat::PVR_WORD_COUNT; ++i)
        f.m_pvr_header[i] = u32(data + 44 + 4 * i);
    f.m_width = i32(data + 96);
    f.m_height = i32(data + 100);
    f.m_row_alignment = i32(data + 104);
    f.m_bytes_per_pixel = i32(data + 108);
    f.m_size = Vector2<int>(i32(data + 112), i32(data + 116));

    m_frames.clear();
    for (std::uint64_t i = 0; i < frameCount; ++i) {
        Matrix4<float> m;
        for (int k = 0; k < 16; ++k)
            m.m[k] = f32(data + kHeaderSize + i * kMatrixSize + 4 * k);
        m_frames.push_back(m);
    }
    remaining -= frameCount * kMatrixSize;

    if (!isSound(f))
        return false;
    // The size comes from the checked format; bytes left over after it are ignored.
    const std::uint64_t bytes = f.getDataSize();
    if (remaining < bytes)
        return false;
    create(f);
    std::memcpy(m_data.data(), data + kHeaderSize + frameCount * kMatrixSize, bytes);
    return true;
}

} // namespace image
