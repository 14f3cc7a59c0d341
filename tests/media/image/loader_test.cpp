/*
 * Checks the decoders that turn a RAW, PVR, PNG or JPEG buffer into an Image's m_format and
 * m_data, together with the size arithmetic of ImageFormat. The inputs come from the fixture
 * builders, whose byte formulas give the expected pixels. PNG, JPEG and uncompressed PVR pixels
 * end up bottom row first. A decoder that refuses its input has to return false and leave the
 * image as it was, which the failure tests check on a marked image. PVR and PNG loads keep the
 * matrices already in m_frames, while a RAW file brings its own.
 */
#include "image_fixtures.h"
#include "platform/log.h"

#include <gtest/gtest.h>

namespace {

using image::Image;
using image::ImageFormat;
using namespace imgtest;

// Gives an image contents that can be recognised after a failed load: width 77 with three data
// bytes, a pair that none of the test files describes. releaseData comes first so that the other
// format fields hold their defaults.
Image marked() {
    Image img;
    img.releaseData();
    img.m_format.m_width = 77;
    img.m_data = {1, 2, 3};
    return img;
}

// Looks at one format field and at the pixels, so a loader that stores the width before it has
// accepted the data is caught as well.
void expectUntouched(const Image& img) {
    EXPECT_EQ(img.m_format.m_width, 77);
    EXPECT_EQ(img.m_data, (std::vector<unsigned char>{1, 2, 3}));
}

TEST(ImageFormat, RowSizesAndDataSizes) {
    // Uncompressed rows are width times bytes per pixel, rounded up to the alignment: 3 * 3 = 9
    // becomes 12, and 7 * 2 = 14 becomes 16 at alignment 8. For type 1 the row is width * bits /
    // 8, so 64 at 4 bits gives 32, and -6 at 2 bits gives -12 / 8 = -1, truncated toward zero. An
    // unknown type such as 7 gives 0.
    struct Case {
        int type, width, bpp, align;
        std::uint32_t pvrBits;
        int expected;
    } cases[] = {
        {0, 3, 3, 4, 0, 12},  {0, 4, 3, 4, 0, 12}, {0, 5, 1, 4, 0, 8},   {0, 5, 1, 1, 0, 5},
        {0, 0, 4, 4, 0, 0},   {0, 7, 2, 8, 0, 16}, {1, 64, 0, 0, 4, 32}, {1, 64, 0, 0, 2, 16},
        {1, -6, 0, 0, 2, -1}, {7, 64, 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        ImageFormat f;
        f.m_type = c.type;
        f.m_width = c.width;
        f.m_bytes_per_pixel = c.bpp;
        f.m_row_alignment = c.align;
        f.m_pvr_header[ImageFormat::PVR_BITS_PER_PIXEL] = c.pvrBits;
        EXPECT_EQ(f.getRowSizeAligned(), c.expected) << c.type << " " << c.width << " " << c.bpp;
    }
    // Small PVRTC textures are stored as whole blocks: 4 x 4 at 4 bits is one 8 x 8 block, 32 bytes.
    ImageFormat pvr;
    pvr.m_type = ImageFormat::TYPE_PVRTC;
    pvr.m_width = pvr.m_height = 4;
    pvr.m_pvr_header[ImageFormat::PVR_BITS_PER_PIXEL] = 4;
    EXPECT_EQ(pvr.getDataSize(), 32u);
    // At 2 bits a block covers 16 x 8 pixels, which is again 16 * 8 * 2 / 8 = 32 bytes.
    pvr.m_pvr_header[ImageFormat::PVR_BITS_PER_PIXEL] = 2;
    EXPECT_EQ(pvr.getDataSize(), 32u);
    pvr.m_width = pvr.m_height = 32;
    EXPECT_EQ(pvr.getDataSize(), 32u * 32 * 2 / 8);
}

TEST(ImageFormat, CreateAndReleaseKeepFramesAndPvrHeader) {
    Image img;
    img.m_frames.resize(2);
    img.create(rgbaFormat(3, 2, 3, 4));
    // A row of 3 * 3 = 9 bytes is padded to 12, and two rows make 24 zeroed bytes.
    EXPECT_EQ(img.m_data, std::vector<unsigned char>(24, 0));
    img.m_format.m_pvr_header[3] = 9;
    img.m_format.m_loops = false;
    // Releasing sets the plain format fields back to their defaults (width 0, loops on, alignment
    // 4) but leaves the PVR header words and the frame matrices, so the caller must not expect a
    // fully blank image.
    img.releaseData();
    EXPECT_TRUE(img.m_data.empty());
    EXPECT_EQ(img.m_format.m_width, 0);
    EXPECT_TRUE(img.m_format.m_loops);
    EXPECT_EQ(img.m_format.m_row_alignment, 4);
    EXPECT_EQ(img.m_format.m_pvr_header[3], 9u);
    EXPECT_EQ(img.m_frames.size(), 2u);
}

TEST(RawLoader, ExactFileLoadsOneByteShortFailsExtraIgnored) {
    ImageFormat f = rgbaFormat(3, 2, 3, 4);
    f.m_frame_speed = 12.5f;
    f.m_frame_count = 4;
    f.m_loops = false;
    f.m_size = Vector2<int>(6, 8);
    const Bytes raw = makeRaw(f, 2);
    // 120 bytes of header, two matrices of 64 bytes and two padded rows of 12. The number of
    // matrices has its own header word and need not equal m_frame_count, which is 4 here.
    ASSERT_EQ(raw.size(), 120u + 128 + 24);

    Image img;
    ASSERT_TRUE(img.loadRAW(raw.data(), unsigned(raw.size())));
    EXPECT_EQ(img.m_format.m_width, 3);
    EXPECT_EQ(img.m_format.m_frame_speed, 12.5f);
    EXPECT_EQ(img.m_format.m_frame_count, 4);
    EXPECT_FALSE(img.m_format.m_loops);
    EXPECT_EQ(img.m_format.m_size, Vector2<int>(6, 8));
    ASSERT_EQ(img.m_frames.size(), 2u);
    // Entry k of matrix i is written as i * 100 + k, so entry 5 of matrix 1 is 105.
    EXPECT_EQ(img.m_frames[1].m[5], 105.0f);
    // The pixels start behind the header and the matrices, at 120 + 128 = 248.
    EXPECT_EQ(img.m_data, Bytes(raw.begin() + 248, raw.end()));

    Bytes longer = raw;
    longer.push_back(0xee);
    EXPECT_TRUE(img.loadRAW(longer.data(), unsigned(longer.size())));
    EXPECT_EQ(img.m_data.size(), 24u);

    Image short1 = marked();
    EXPECT_FALSE(short1.loadRAW(raw.data(), unsigned(raw.size() - 1)));
    expectUntouched(short1);
}

TEST(RawLoader, UntrustedHeadersAreRefused) {
    // Takes the buffer by value, so each case changes its own copy and the good one stays intact
    // for the next.
    auto withWord = [](Bytes b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    const Bytes good = makeRaw(rgbaFormat(4, 4, 4, 4));
    Bytes badMagic = good;
    badMagic[0] = 'X';
    // The large values are chosen to wrap. In 32 bits, 120 + 64 * 0xffffffff comes to 56, which
    // would seem to fit into this 184-byte file, and the huge height times 16 bytes a row wraps in
    // the same way. The sizes therefore have to be compared without overflow. The last case ends
    // one byte before the 120-byte header is complete.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"magic", badMagic},
        {"version", withWord(good, 4, 1)},
        {"frame count beyond the data", withWord(good, 8, 0xffffffffu)},
        {"bytes per pixel 0", withWord(good, 108, 0)},
        {"bytes per pixel 5", withWord(good, 108, 5)},
        {"alignment 3", withWord(good, 104, 3)},
        {"alignment 0", withWord(good, 104, 0)},
        {"negative width", withWord(good, 96, std::uint32_t(-4))},
        {"huge height", withWord(good, 100, 0x7fffffff)},
        {"unknown type", withWord(good, 40, 7)},
        {"PVRTC with 3 bits", withWord(withWord(good, 40, 1), 44 + 4 * 6, 3)},
        {"header only", Bytes(good.begin(), good.begin() + 119)},
    };
    for (const auto& [what, bytes] : cases) {
        Image img = marked();
        EXPECT_FALSE(img.loadRAW(bytes.data(), unsigned(bytes.size()))) << what;
        expectUntouched(img);
    }
    Image img;
    EXPECT_FALSE(img.loadRAW(nullptr, 0));
}

TEST(RawLoader, SmallPvrtcGetsItsWholeBlocks) {
    ImageFormat f;
    f.m_type = ImageFormat::TYPE_PVRTC;
    f.m_width = f.m_height = 4;
    f.m_pvr_header[ImageFormat::PVR_BITS_PER_PIXEL] = 4;
    const Bytes raw = makeRaw(f);
    ASSERT_EQ(raw.size(), 120u + 32);
    Image img;
    ASSERT_TRUE(img.loadRAW(raw.data(), unsigned(raw.size())));
    EXPECT_EQ(img.m_data.size(), 32u);
    Image shortImg;
    // Leaves 12 pixel bytes. That is more than the 4 * 4 * 4 / 8 = 8 of the plain formula but less
    // than the 32-byte block, so a check that forgets whole blocks would let it pass.
    EXPECT_FALSE(shortImg.loadRAW(raw.data(), unsigned(raw.size() - 20)));
}

TEST(PvrLoader, CompressedTopLevelOnly) {
    const std::uint32_t pvrtc4 = 0x19 | 0x8000; // PVRTC 4 bpp with alpha
    // 16 x 16 at 4 bits: 128 bytes of top level, then a 64-byte mip level.
    const Bytes file = makePvr(16, 16, pvrtc4, 4, pattern(128 + 64));
    Image img;
    // These matrices stand for an animation set up earlier; the count must still be 3 after the
    // load.
    img.m_frames.resize(3);
    ASSERT_TRUE(img.loadPVR(file.data(), unsigned(file.size())));
    EXPECT_EQ(img.m_format.m_type, ImageFormat::TYPE_PVRTC);
    EXPECT_EQ(img.m_format.m_width, 16);
    EXPECT_EQ(img.m_format.m_row_alignment, 0);
    EXPECT_EQ(img.m_format.m_pvr_header[ImageFormat::PVR_FLAGS], pvrtc4);
    // The data begins right after the 52-byte header, and 16 * 16 * 4 / 8 = 128 bytes are kept;
    // the mip level behind them is dropped.
    EXPECT_EQ(img.m_data, Bytes(file.begin() + 52, file.begin() + 52 + 128));
    EXPECT_EQ(img.m_frames.size(), 3u);

    // A small texture still needs its whole 8 x 8 block.
    const Bytes tiny = makePvr(4, 4, 0x19, 4, pattern(32));
    ASSERT_TRUE(img.loadPVR(tiny.data(), unsigned(tiny.size())));
    EXPECT_EQ(img.m_data.size(), 32u);
    const Bytes tinyShort = makePvr(4, 4, 0x19, 4, pattern(8));
    EXPECT_FALSE(img.loadPVR(tinyShort.data(), unsigned(tinyShort.size())));
}

TEST(PvrLoader, UncompressedBecomesPlainPixelsBottomRowFirst) {
    // 2 x 2 RGBA 8888, top row first in the file.
    const Bytes data = pattern(16);
    const Bytes file = makePvr(2, 2, 0x12, 32, data);
    Image img;
    ASSERT_TRUE(img.loadPVR(file.data(), unsigned(file.size())));
    EXPECT_EQ(img.m_format.m_type, ImageFormat::TYPE_UNCOMPRESSED);
    EXPECT_EQ(img.m_format.m_bytes_per_pixel, 4);
    // A row is 8 bytes, so the image's first row is bytes 8 to 15 of the file's data.
    EXPECT_EQ(Bytes(img.m_data.begin(), img.m_data.begin() + 8), Bytes(data.begin() + 8, data.end()));
    // With the flip flag the file is already bottom first.
    const Bytes flipped = makePvr(2, 2, 0x12 | 0x10000, 32, data);
    ASSERT_TRUE(img.loadPVR(flipped.data(), unsigned(flipped.size())));
    EXPECT_EQ(img.m_data, data);
}

TEST(PvrLoader, BadHeadersFailCleanly) {
    // For the 8 x 8 cases 32 bytes is the right amount at 4 bits, and at 2 bits it is still one
    // whole block, so the length cannot be what fails the disagreeing bits word. The huge size
    // needs 2^59 bytes, which becomes 0 when cut to 32 bits. The short uncompressed file has 60 of
    // its 64 bytes.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"data size word differs", makePvr(8, 8, 0x19, 4, pattern(32), 33)},
        {"no data", makePvr(8, 8, 0x19, 4, {})},
        {"bits word disagrees with type", makePvr(8, 8, 0x19, 2, pattern(32))},
        {"16-bit uncompressed", makePvr(2, 2, 0x10, 16, pattern(8))},
        {"zero width", makePvr(0, 8, 0x19, 4, pattern(32))},
        {"huge size", makePvr(0x40000000, 0x40000000, 0x19, 4, pattern(32))},
        {"uncompressed too short", makePvr(4, 4, 0x12, 32, pattern(60))},
        {"short header", Bytes(51, 0)},
    };
    for (const auto& [what, bytes] : cases) {
        Image img = marked();
        EXPECT_FALSE(img.loadPVR(bytes.data(), unsigned(bytes.size()))) << what;
        expectUntouched(img);
    }
}

TEST(PngLoader, EveryAcceptedKindBottomRowFirstPaddedToFour) {
    for (int channels = 1; channels <= 4; ++channels) {
        const Bytes png = makePng(3, 2, channels);
        Image img;
        img.m_frames.resize(1);
        ASSERT_TRUE(img.loadPNG(png.data(), unsigned(png.size()))) << channels;
        // Rounds up to a multiple of 4: one to four channels give 4, 8, 12 and 12 bytes.
        const int row = (3 * channels + 3) / 4 * 4;
        EXPECT_EQ(img.m_format.m_bytes_per_pixel, channels);
        EXPECT_EQ(img.m_format.m_row_alignment, 4);
        EXPECT_EQ(img.m_format.getRowSizeAligned(), row);
        ASSERT_EQ(img.m_data.size(), std::size_t(2 * row));
        // The file's top row (bytes 0..) is the image's last row.
        for (int i = 0; i < 3 * channels; ++i) {
            EXPECT_EQ(img.m_data[row + i], static_cast<unsigned char>(i * 13 + 5));
            // The file's second row starts at pixel byte 3 * channels. The cast repeats the wrap
            // in makePng: with four channels the last byte is 23 * 13 + 5 = 304, stored as 48.
            EXPECT_EQ(img.m_data[i], static_cast<unsigned char>((i + 3 * channels) * 13 + 5));
        }
        EXPECT_EQ(img.m_frames.size(), 1u);
    }
}

TEST(PngLoader, RefusedAndDamagedFilesLeaveTheImage) {
    Bytes truncated = makePng(8, 8, 4);
    // Half the file lacks at least the closing chunk, so the failure may come after decoding has
    // begun; even then the image must stay as it was.
    truncated.resize(truncated.size() / 2);
    // The last three are well-formed files of kinds the loader does not accept, so they test the
    // format check and not the handling of damage.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"truncated", truncated},
        {"garbage", pattern(200)},
        {"signature only", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}},
        {"palette", makeOddPng(PNG_COLOR_TYPE_PALETTE, 8)},
        {"16-bit RGB", makeOddPng(PNG_COLOR_TYPE_RGB, 16)},
        {"16-bit grey", makeOddPng(PNG_COLOR_TYPE_GRAY, 16)},
    };
    for (const auto& [what, bytes] : cases) {
        Image img = marked();
        EXPECT_FALSE(img.loadPNG(bytes.data(), unsigned(bytes.size()))) << what;
        expectUntouched(img);
    }
}

TEST(JpgLoader, GreyBecomesOpaqueRgbaTopRowLast) {
    const Bytes jpg = makeJpeg(3, 2, false);
    Image img;
    ASSERT_TRUE(img.loadJPG(jpg.data(), unsigned(jpg.size())));
    EXPECT_EQ(img.m_format.m_width, 3);
    EXPECT_EQ(img.m_format.m_bytes_per_pixel, 4);
    // Rows are packed without padding: 3 pixels of 4 bytes make 12, and two rows make the 24 bytes
    // below.
    EXPECT_EQ(img.m_format.m_row_alignment, 1);
    ASSERT_EQ(img.m_data.size(), 24u);
    for (int x = 0; x < 3; ++x) {
        // JPEG is lossy even at quality 100, hence a tolerance of 3 instead of equality.
        EXPECT_NEAR(img.m_data[12 + x * 4], 0, 3); // JPEG top row (0) is the last image row
        EXPECT_NEAR(img.m_data[x * 4], 100, 3);    // JPEG second row (100) comes first
        EXPECT_EQ(img.m_data[x * 4 + 3], 255);
        EXPECT_EQ(img.m_data[x * 4], img.m_data[x * 4 + 2]);
    }
}

TEST(JpgLoader, ColourIsRgbaWithOpaqueAlphaAndGarbageIsReported) {
    const Bytes jpg = makeJpeg(4, 4, true);
    Image img;
    ASSERT_TRUE(img.loadJPG(jpg.data(), unsigned(jpg.size())));
    ASSERT_EQ(img.m_data.size(), 64u);
    EXPECT_GT(img.m_data[0], 200); // red first, not swapped into blue
    EXPECT_LT(img.m_data[2], 40);
    for (std::size_t i = 3; i < img.m_data.size(); i += 4)
        EXPECT_EQ(img.m_data[i], 255);

    platform::LogCapture log;
    Image bad = marked();
    const Bytes garbage = pattern(100);
    EXPECT_FALSE(bad.loadJPG(garbage.data(), unsigned(garbage.size())));
    expectUntouched(bad);
    Bytes truncated = jpg;
    // The lost 30 bytes include the end-of-image marker, while the file still starts as a proper
    // JPEG. libjpeg itself may treat early end of input as a mere warning, so the loader has to
    // turn it into a failure.
    truncated.resize(truncated.size() - 30);
    EXPECT_FALSE(bad.loadJPG(truncated.data(), unsigned(truncated.size())));
    expectUntouched(bad);
    // One message for the garbage and one for the cut file; the good load came before the capture.
    EXPECT_EQ(log.count("Unsupported JPEG format"), 2);
}

} // namespace
