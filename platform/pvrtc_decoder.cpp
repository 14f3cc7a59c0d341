#include "platform/pvrtc_decoder.h"

#include <array>

namespace platform {

namespace {

// Colours are kept as 5 bits of red, green and blue and 4 bits of alpha, as the format stores them at
// best, and widened to 8 bits only after interpolation.
struct Colour {
    int r, g, b, a;
};

struct Block {
    std::uint32_t modulation;
    std::uint32_t colour;
};

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

int wrap(int v, int n) {
    return ((v % n) + n) % n;
}

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::uint32_t readLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Colour A lives in the low half of the colour word: RGB 554 when opaque, ARGB 3443 otherwise.
Colour colourA(std::uint32_t c) {
    if (c & 0x8000) {
        return {int((c & 0x7c00) >> 10), int((c & 0x3e0) >> 5), int((c & 0x1e) | ((c & 0x1e) >> 4)), 0xf};
    }
    return {int(((c & 0xf00) >> 7) | ((c & 0xf00) >> 11)), int(((c & 0xf0) >> 3) | ((c & 0xf0) >> 7)),
            int(((c & 0xe) << 1) | ((c & 0xe) >> 2)), int((c & 0x7000) >> 11)};
}

// Colour B lives in the high half: RGB 555 when opaque, ARGB 3444 otherwise.
Colour colourB(std::uint32_t c) {
    if (c & 0x80000000u) {
        return {int((c & 0x7c000000) >> 26), int((c & 0x3e00000) >> 21), int((c & 0x1f0000) >> 16), 0xf};
    }
    return {int(((c & 0xf000000) >> 23) | ((c & 0xf000000) >> 27)),
            int(((c & 0xf00000) >> 19) | ((c & 0xf00000) >> 23)),
            int(((c & 0xf0000) >> 15) | ((c & 0xf0000) >> 19)), int((c & 0x70000000) >> 27)};
}

// Blocks are stored in Morton order: y in the lower bit of each pair, x in the upper; the surplus high
// bits of the longer axis follow.
std::uint32_t twiddle(std::uint32_t size_x, std::uint32_t size_y, std::uint32_t x, std::uint32_t y) {
    std::uint32_t min_dim = size_x;
    std::uint32_t rest = y;
    if (size_y < size_x) {
        min_dim = size_y;
        rest = x;
    }
    std::uint32_t out = 0;
    std::uint32_t src = 1;
    std::uint32_t dst = 1;
    int shift = 0;
    while (src < min_dim) {
        if (y & src) {
            out |= dst;
        }
        if (x & src) {
            out |= dst << 1;
        }
        src <<= 1;
        dst <<= 2;
        ++shift;
    }
    return out | ((rest >> shift) << (2 * shift));
}

class Decoder {
public:
    Decoder(const std::uint8_t* data, int blocks_x, int blocks_y, bool two_bpp)
        : m_data(data), m_blocks_x(blocks_x), m_blocks_y(blocks_y), m_two_bpp(two_bpp),
          m_block_w(two_bpp ? 8 : 4) {}

    void decodePixel(int px, int py, std::uint8_t* out) const {
        Colour a, b;
        interpolate(px, py, a, b);
        bool punch_through = false;
        int mod = modulation(px, py, punch_through);
        out[0] = std::uint8_t((a.r * (8 - mod) + b.r * mod) / 8);
        out[1] = std::uint8_t((a.g * (8 - mod) + b.g * mod) / 8);
        out[2] = std::uint8_t((a.b * (8 - mod) + b.b * mod) / 8);
        out[3] = punch_through ? 0 : std::uint8_t((a.a * (8 - mod) + b.a * mod) / 8);
    }

private:
    Block block(int bx, int by) const {
        bx = wrap(bx, m_blocks_x);
        by = wrap(by, m_blocks_y);
        const std::uint8_t* p = m_data + std::size_t(twiddle(m_blocks_x, m_blocks_y, bx, by)) * 8;
        return {readLE32(p), readLE32(p + 4)};
    }

    // Colours A and B are each bilinearly interpolated between the centres of the four nearest blocks.
    void interpolate(int px, int py, Colour& a, Colour& b) const {
        const int w = m_block_w;
        const int h = 4;
        int bx = floorDiv(px - w / 2, w);
        int by = floorDiv(py - h / 2, h);
        int fx = px - w / 2 - bx * w;
        int fy = py - h / 2 - by * h;
        const Block quad[4] = {block(bx, by), block(bx + 1, by), block(bx, by + 1), block(bx + 1, by + 1)};
        const int weight[4] = {(w - fx) * (h - fy), fx * (h - fy), (w - fx) * fy, fx * fy};
        Colour sa{0, 0, 0, 0}, sb{0, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            Colour ca = colourA(quad[i].colour);
            Colour cb = colourB(quad[i].colour);
            sa = {sa.r + ca.r * weight[i], sa.g + ca.g * weight[i], sa.b + ca.b * weight[i],
                  sa.a + ca.a * weight[i]};
            sb = {sb.r + cb.r * weight[i], sb.g + cb.g * weight[i], sb.b + cb.b * weight[i],
                  sb.a + cb.a * weight[i]};
        }
        a = widen(sa);
        b = widen(sb);
    }

    // The weights sum to 16 (4 bpp) or 32 (2 bpp); these shifts turn 5- and 4-bit sums into 8 bits with
    // bit replication, so that full intensity gives 255.
    Colour widen(const Colour& s) const {
        if (m_two_bpp) {
            return {(s.r >> 7) + (s.r >> 2), (s.g >> 7) + (s.g >> 2), (s.b >> 7) + (s.b >> 2),
                    (s.a >> 5) + (s.a >> 1)};
        }
        return {(s.r >> 6) + (s.r >> 1), (s.g >> 6) + (s.g >> 1), (s.b >> 6) + (s.b >> 1), (s.a >> 4) + s.a};
    }

    // Weight of colour B in eighths for one pixel.
    int modulation(int px, int py, bool& punch_through) const {
        const int bx = px / m_block_w;
        const int by = py / 4;
        const int lx = px - bx * m_block_w;
        const int ly = py - by * 4;
        const Block blk = block(bx, by);
        if (!m_two_bpp) {
            int code = int((blk.modulation >> (2 * (ly * 4 + lx))) & 3);
            if (blk.colour & 1) {
                static constexpr std::array<int, 4> punch{0, 4, 4, 8};
                punch_through = code == 2;
                return punch[code];
            }
            static constexpr std::array<int, 4> plain{0, 3, 5, 8};
            return plain[code];
        }
        static constexpr std::array<int, 4> rep{0, 3, 5, 8};
        int mode = blockMode(blk);
        if (mode == 0 || ((lx ^ ly) & 1) == 0) {
            return rep[code2bpp(blk, lx, ly)];
        }
        const int left = rep[codeAt(px - 1, py)];
        const int right = rep[codeAt(px + 1, py)];
        const int up = rep[codeAt(px, py - 1)];
        const int down = rep[codeAt(px, py + 1)];
        switch (mode) {
        case 1:
            return (left + right + up + down + 2) / 4;
        case 2:
            return (left + right + 1) / 2;
        default:
            return (up + down + 1) / 2;
        }
    }

    // 0: one bit per pixel; 1: stored checkerboard, the rest averaged from four neighbours; 2: from the
    // horizontal neighbours only; 3: from the vertical ones only.
    static int blockMode(const Block& blk) {
        if ((blk.colour & 1) == 0) {
            return 0;
        }
        if (blk.modulation & 1) {
            return (blk.modulation & (1u << 20)) ? 3 : 2;
        }
        return 1;
    }

    int codeAt(int px, int py) const {
        const int w = m_blocks_x * m_block_w;
        const int h = m_blocks_y * 4;
        px = wrap(px, w);
        py = wrap(py, h);
        const int bx = px / m_block_w;
        const int by = py / 4;
        return code2bpp(block(bx, by), px - bx * m_block_w, py - by * 4);
    }

    // The 2-bit code of a 2 bpp pixel as stored; in the interpolated modes only checkerboard positions
    // are stored, and the bits that signal the mode take the value of their neighbouring high bit.
    static int code2bpp(const Block& blk, int lx, int ly) {
        std::uint32_t bits = blk.modulation;
        if ((blk.colour & 1) == 0) {
            return (bits >> (ly * 8 + lx)) & 1 ? 3 : 0;
        }
        if (bits & 1) {
            bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        }
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        const int index = ly * 4 + lx / 2;
        return int((bits >> (2 * index)) & 3);
    }

    const std::uint8_t* m_data;
    int m_blocks_x;
    int m_blocks_y;
    bool m_two_bpp;
    int m_block_w;
};

} // namespace

std::size_t pvrtcDataSize(int width, int height, int bits_per_pixel) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const int block_w = bits_per_pixel == 4 ? 4 : 8;
    const std::size_t blocks_x = std::size_t((width + block_w - 1) / block_w);
    const std::size_t blocks_y = std::size_t((height + 3) / 4);
    return blocks_x * blocks_y * 8;
}

std::vector<std::uint8_t> decodePVRTC(const std::uint8_t* data, std::size_t size, int width, int height,
                                      int bits_per_pixel) {
    const bool two_bpp = bits_per_pixel != 4;
    const int block_w = two_bpp ? 8 : 4;
    if (data == nullptr || width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16)) {
        return {};
    }
    const int blocks_x = (width + block_w - 1) / block_w;
    const int blocks_y = (height + 3) / 4;
    if (!isPowerOfTwo(blocks_x) || !isPowerOfTwo(blocks_y) ||
        size < pvrtcDataSize(width, height, bits_per_pixel)) {
        return {};
    }
    Decoder decoder(data, blocks_x, blocks_y, two_bpp);
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            decoder.decodePixel(x, y, &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]);
        }
    }
    return rgba;
}

} // namespace platform
