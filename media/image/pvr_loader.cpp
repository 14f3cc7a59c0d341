#include "media/image/image.h"

#include <cstring>

namespace image {
namespace {

constexpr std::size_t kHeaderSize = 52;
constexpr int kMaxSide = 16384;
// Pixel types in the low byte of the flags word of legacy PVR files.
constexpr std::uint32_t kPixelTypeMask = 0xff;
constexpr std::uint32_t kRGBA8888 = 0x12;
constexpr std::uint32_t kRGB888 = 0x15;
constexpr std::uint32_t kI8 = 0x16;
constexpr std::uint32_t kAI88 = 0x17;
constexpr std::uint32_t kPVRTC2 = 0x18;
constexpr std::uint32_t kPVRTC4 = 0x19;
constexpr std::uint32_t kVerticalFlip = 0x10000;

std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

int bytesPerPixelOf(std::uint32_t pixelType) {
    switch (pixelType) {
    case kRGBA8888:
        return 4;
    case kRGB888:
        return 3;
    case kAI88:
        return 2;
    case kI8:
        return 1;
    default:
        return 0;
    }
}

} // namespace

bool Image::loadPVR(const unsigned char* data, unsigned int size) {
    if (!data || size < kHeaderSize)
        return false;
    std::uint32_t header[ImageFormat::PVR_WORD_COUNT];
    for (int i = 0; i < ImageFormat::PVR_WORD_COUNT; ++i)
        header[i] = u32(data + 4 * i);
    const std::uint64_t rest = size - kHeaderSize;
    if (rest == 0 || rest != header[ImageFormat::PVR_DATA_SIZE])
        return false;
    const std::uint32_t width = header[ImageFormat::PVR_WIDTH];
    const std::uint32_t height = header[ImageFormat::PVR_HEIGHT];
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;

    ImageFormat f;
    f.m_frame_speed = 0;
    f.m_frame_size = Vector2<int>(0, 0);
    f.m_delay_between_loops = 0;
    f.m_loops = true;
    f.m_frame_count = 1;
    f.m_smooth = true;
    std::memcpy(f.m_pvr_header, header, sizeof header);
    f.m_width = int(width);
    f.m_height = int(height);
    f.m_size = Vector2<int>(0, 0);

    const std::uint32_t pixelType = header[ImageFormat::PVR_FLAGS] & kPixelTypeMask;
    const bool compressed = pixelType == kPVRTC2 || pixelType == kPVRTC4;
    if (compressed) {
        // The bits-per-pixel word decides the row size; it must agree with the pixel type.
        const std::uint32_t bpp = header[ImageFormat::PVR_BITS_PER_PIXEL];
        if (bpp != (pixelType == kPVRTC4 ? 4u : 2u))
            return false;
        f.m_type = ImageFormat::TYPE_PVRTC;
        f.m_row_alignment = 0;
        f.m_bytes_per_pixel = 0;
        if (f.getDataSize() > rest)
            return false;
        create(f);
        std::memcpy(m_data.data(), data + kHeaderSize, m_data.size());
        return true;
    }

    // An uncompressed texture with 8-bit channels becomes plain pixels; other layouts are refused
    // rather than handed to the PVRTC decoder.
    const int bpp = bytesPerPixelOf(pixelType);
    if (bpp == 0)
        return false;
    f.m_type = ImageFormat::TYPE_UNCOMPRESSED;
    f.m_row_alignment = 1;
    f.m_bytes_per_pixel = bpp;
    const std::size_t row = std::size_t(width) * bpp;
    if (std::uint64_t(row) * height > rest)
        return false;
    create(f);
    // Rows are stored top first unless the file says it is flipped; the image keeps the bottom row first.
    const bool bottomFirst = (header[ImageFormat::PVR_FLAGS] & kVerticalFlip) != 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t src = bottomFirst ? y : height - 1 - y;
        std::memcpy(m_data.data() + y * row, data + kHeaderSize + src * row, row);
    }
    return true;
}

} // namespace image
