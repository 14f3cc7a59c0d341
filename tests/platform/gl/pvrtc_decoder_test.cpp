#include "platform/pvrtc_decoder.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Colour words, colour A in the low half, colour B in the high half; bit 0 picks the modulation mode.
constexpr std::uint32_t kOpaqueRedA = 0x8000 | 0x7c00;            // RGB 554: red 31
constexpr std::uint32_t kOpaqueBlueB = 0x80000000u | 0x001f0000u; // RGB 555: blue 31
constexpr std::uint32_t kOpaqueBlackA = 0x8000;
constexpr std::uint32_t kOpaqueWhiteB = 0xffff0000u;
constexpr std::uint32_t kPunchThrough = 1;

struct Block {
    std::uint32_t modulation;
    std::uint32_t colour;
};

void put(std::vector<std::uint8_t>& data, std::size_t index, const Block& b) {
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + i] = std::uint8_t(b.modulation >> (8 * i));
        data[index * 8 + 4 + i] = std::uint8_t(b.colour >> (8 * i));
    }
}

std::vector<std::uint8_t> uniform(int blocks, const Block& b) {
    std::vector<std::uint8_t> data(std::size_t(blocks) * 8);
    for (int i = 0; i < blocks; ++i) {
        put(data, std::size_t(i), b);
    }
    return data;
}

std::array<int, 4> pixel(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

struct FourBppCase {
    std::uint32_t modulation;
    std::uint32_t mode;
    std::array<int, 4> expected;
};

// One colour pair everywhere, so that interpolation between blocks changes nothing and the modulation
// weight alone decides each pixel: codes 0..3 mean 0, 3/8, 5/8, 1 of colour B, or in punch-through mode
// 0, 1/2, 1/2 with alpha 0, 1.
TEST(PvrtcDecoder, FourBitModulationWeights) {
    const FourBppCase cases[] = {
        {0x00000000, 0, {255, 0, 0, 255}},
        {0xffffffff, 0, {0, 0, 255, 255}},
        {0x55555555, 0, {159, 0, 95, 255}},
        {0xaaaaaaaa, 0, {95, 0, 159, 255}},
        {0x55555555, kPunchThrough, {127, 0, 127, 255}},
        {0xaaaaaaaa, kPunchThrough, {127, 0, 127, 0}},
        {0xffffffff, kPunchThrough, {0, 0, 255, 255}},
    };
    for (const FourBppCase& c : cases) {
        auto data = uniform(4, {c.modulation, kOpaqueRedA | kOpaqueBlueB | c.mode});
        auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 8, 4);
        ASSERT_EQ(rgba.size(), 8u * 8u * 4u);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                EXPECT_EQ(pixel(rgba, 8, x, y), c.expected)
                    << "modulation " << std::hex << c.modulation << " mode " << c.mode << " at " << std::dec
                    << x << "," << y;
            }
        }
    }
}

TEST(PvrtcDecoder, FourBitModulationBitsArePerPixelInRowOrder) {
    // Only pixel (1, 2) of each block takes colour B: bits 2 * (y * 4 + x).
    const std::uint32_t modulation = 3u << (2 * (2 * 4 + 1));
    auto data = uniform(4, {modulation, kOpaqueRedA | kOpaqueBlueB});
    auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 8, 4);
    ASSERT_FALSE(rgba.empty());
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool b = (x % 4 == 1) && (y % 4 == 2);
            EXPECT_EQ(pixel(rgba, 8, x, y),
                      (b ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{255, 0, 0, 255}))
                << x << "," << y;
        }
    }
}

TEST(PvrtcDecoder, TranslucentColoursExpandTheirAlpha) {
    // ARGB 3443 colour A with alpha 7 and red 15; ARGB 3444 colour B with alpha 0 and green 15.
    const std::uint32_t a = 0x7000 | 0x0f00;
    const std::uint32_t b = 0x00f00000u;
    auto only_a = uniform(4, {0x00000000, a | b});
    auto only_b = uniform(4, {0xffffffff, a | b});
    auto ra = platform::decodePVRTC(only_a.data(), only_a.size(), 8, 8, 4);
    auto rb = platform::decodePVRTC(only_b.data(), only_b.size(), 8, 8, 4);
    ASSERT_FALSE(ra.empty());
    ASSERT_FALSE(rb.empty());
    EXPECT_EQ(pixel(ra, 8, 3, 3), (std::array<int, 4>{255, 0, 0, 238}));
    EXPECT_EQ(pixel(rb, 8, 3, 3), (std::array<int, 4>{0, 255, 0, 0}));
}

TEST(PvrtcDecoder, ColoursBlendBilinearlyBetweenBlockCentres) {
    // Two blocks side by side (wrapping around): red on the left, black on the right. A block's colour is
    // pure at its centre (pixel 2 of 4) and halfway between centres it is an even mix.
    std::vector<std::uint8_t> data(16);
    put(data, 0, {0, kOpaqueRedA | kOpaqueBlueB});
    put(data, 1, {0, kOpaqueBlackA | kOpaqueBlueB});
    auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 4, 4);
    ASSERT_EQ(rgba.size(), 8u * 4u * 4u);
    const int expected_red[8] = {127, 191, 255, 191, 127, 63, 0, 63};
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(pixel(rgba, 8, x, y)[0], expected_red[x]) << x << "," << y;
        }
    }
}

TEST(PvrtcDecoder, BlocksFollowMortonOrder) {
    // 2 x 2 blocks stored as (0,0), (0,1), (1,0), (1,1): y takes the low bit. Only stored block 1, the
    // first block of the second row, modulates fully towards blue.
    std::vector<std::uint8_t> data(32);
    for (int i = 0; i < 4; ++i) {
        put(data, std::size_t(i), {i == 1 ? 0xffffffffu : 0u, kOpaqueRedA | kOpaqueBlueB});
    }
    auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 8, 4);
    ASSERT_FALSE(rgba.empty());
    EXPECT_EQ(pixel(rgba, 8, 1, 5), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(rgba, 8, 5, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(rgba, 8, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(rgba, 8, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(PvrtcDecoder, TwoBitDirectModeHasOneBitPerPixel) {
    // One 8 x 4 block, bit y * 8 + x: a diagonal of white on black.
    std::uint32_t modulation = 0;
    for (int y = 0; y < 4; ++y) {
        modulation |= 1u << (y * 8 + y);
    }
    auto data = uniform(1, {modulation, kOpaqueBlackA | kOpaqueWhiteB});
    auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 4, 2);
    ASSERT_EQ(rgba.size(), 8u * 4u * 4u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(pixel(rgba, 8, x, y)[1], x == y ? 255 : 0) << x << "," << y;
        }
    }
}

TEST(PvrtcDecoder, TwoBitInterpolatedModesAverageTheirNeighbours) {
    // Stored codes sit on the checkerboard (x ^ y even), four per row. Row 0 holds code 3, the rest 0.
    // Bit 0 selects H&V (clear) or one-axis interpolation (set, with bit 20 choosing vertical).
    struct Case {
        std::uint32_t modulation;
        int at10;
        int at01;
    };
    const Case cases[] = {
        {0x000000fe, 127, 63}, // H&V: (8 + 8 + 0 + 0 + 2) / 4 = 4; (8 + 0 + 0 + 0 + 2) / 4 = 2
        {0x000000ff, 255, 0},  // H only: row 0 neighbours both 8; (0 + 0 + 1) / 2 = 0
        {0x001000ff, 0, 127},  // V only: column neighbours 0 and 0; 8 and 0 give (8 + 0 + 1) / 2 = 4
    };
    for (const Case& c : cases) {
        auto data = uniform(1, {c.modulation, kOpaqueBlackA | kOpaqueWhiteB | kPunchThrough});
        auto rgba = platform::decodePVRTC(data.data(), data.size(), 8, 4, 2);
        ASSERT_FALSE(rgba.empty());
        EXPECT_EQ(pixel(rgba, 8, 0, 0)[0], 255) << std::hex << c.modulation;
        EXPECT_EQ(pixel(rgba, 8, 1, 0)[0], c.at10) << std::hex << c.modulation;
        EXPECT_EQ(pixel(rgba, 8, 0, 1)[0], c.at01) << std::hex << c.modulation;
    }
}

TEST(PvrtcDecoder, RefusesBadSizesAndShortData) {
    auto data = uniform(4, {0, kOpaqueRedA | kOpaqueBlueB});
    EXPECT_EQ(platform::pvrtcDataSize(8, 8, 4), 32u);
    EXPECT_EQ(platform::pvrtcDataSize(16, 8, 2), 32u);
    EXPECT_TRUE(platform::decodePVRTC(data.data(), data.size() - 1, 8, 8, 4).empty());
    EXPECT_TRUE(platform::decodePVRTC(nullptr, 32, 8, 8, 4).empty());
    EXPECT_TRUE(platform::decodePVRTC(data.data(), data.size(), 0, 8, 4).empty());
    EXPECT_TRUE(platform::decodePVRTC(data.data(), data.size(), -8, 8, 4).empty());
    std::vector<std::uint8_t> three(3 * 8);
    EXPECT_TRUE(platform::decodePVRTC(three.data(), three.size(), 12, 4, 4).empty()); // 3 blocks across
    // A texture smaller than one block decodes from that block.
    auto one = uniform(1, {0, kOpaqueRedA | kOpaqueBlueB});
    auto small = platform::decodePVRTC(one.data(), one.size(), 2, 2, 4);
    ASSERT_EQ(small.size(), 2u * 2u * 4u);
    EXPECT_EQ(pixel(small, 2, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

} // namespace
