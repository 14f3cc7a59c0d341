/*
 * Exercises PNG encoding and decoding and JPEG decoding on images built in memory, so no sample
 * pictures are needed. One path sends a patterned RasterImage through the platform's PNG encoder
 * and back and compares the pixels. The other feeds the decoders streams made directly with libpng
 * and libjpeg. The refusal tests cut, damage or replace such bytes and expect false, in places
 * also an empty image or a telling error text.
 */
#include "platform/jpeg_decoder.h"
#include "platform/png_codec.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <png.h>

namespace {

using platform::RasterImage;

// Samples run 11, 48, 85 and so on, modulo 256. As 37 is odd, no value repeats within 256
// consecutive samples, so swapped channels or shifted rows show up when pixels are compared.
RasterImage makeImage(int w, int h, int channels) {
    RasterImage img{w, h, channels, {}};
    for (int i = 0; i < w * h * channels; ++i)
        img.pixels.push_back(std::uint8_t(i * 37 + 11));
    return img;
}

std::vector<std::uint8_t> encodePng(const RasterImage& img) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::encodePNGToMemory(img, bytes));
    return bytes;
}

// A PNG of a kind our encoder never writes (palette, 16-bit), made with libpng directly.
std::vector<std::uint8_t> encodeRawPng(int colorType, int depth) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands over its output in pieces; the callback gets the vector back through the io
    // pointer and appends each one, so `out` has to outlive the last write.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 2, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    // Long enough for the widest row used here: two 16-bit RGB pixels take 2 * 3 * 2 = 12 bytes.
    // For the palette kind each byte is an index, and 1 stays within the two entries.
    std::vector<std::uint8_t> row(16, 0x01);
    png_write_row(png, row.data());
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> encodeJpeg(int w, int h, int components, J_COLOR_SPACE space) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and settles pointer and size only when
    // compression finishes. Hence the copy comes after that, and the buffer is then released with
    // free.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(std::size_t(w) * components);
    while (c.next_scanline < c.image_height) {
        // Each sample is row * 100 + column * 60 + component * 20, modulo 256. A grey 3 x 2
        // picture holds 0, 60, 120 above 100, 160, 220.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = std::uint8_t(c.next_scanline * 100 + (i / components) * 60 + (i % components) * 20);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(mem, mem + size);
    free(mem);
    return out;
}

TEST(PngCodec, EveryAcceptedKindRoundTrips) {
    for (int channels = 1; channels <= 4; ++channels) {
        const RasterImage img = makeImage(5, 3, channels);
        const auto bytes = encodePng(img);
        RasterImage out;
        std::string error;
        ASSERT_TRUE(platform::decodePNG(bytes.data(), bytes.size(), out, &error)) << error;
        EXPECT_EQ(out.width, 5);
        EXPECT_EQ(out.height, 3);
        EXPECT_EQ(out.channels, channels);
        EXPECT_EQ(out.pixels, img.pixels);
    }
}

TEST(PngCodec, PaletteAndSixteenBitAreRefusedUnlessExpanded) {
    for (auto [type, depth] : {std::pair{PNG_COLOR_TYPE_PALETTE, 8}, std::pair{PNG_COLOR_TYPE_RGB, 16},
                               std::pair{PNG_COLOR_TYPE_GRAY, 4}}) {
        const auto bytes = encodeRawPng(type, depth);
        RasterImage out;
        std::string error;
        EXPECT_FALSE(platform::decodePNG(bytes.data(), bytes.size(), out, &error));
        EXPECT_EQ(out.width, 0);
        EXPECT_NE(error.find("unsupported"), std::string::npos) << error;
        ASSERT_TRUE(platform::decodePNGToRGBA(bytes.data(), bytes.size(), out, &error)) << error;
        EXPECT_EQ(out.channels, 4);
        // Whatever the source kind, 2 x 2 pixels expand to 2 * 2 * 4 = 16 bytes.
        EXPECT_EQ(out.pixels.size(), 16u);
    }
}

TEST(PngCodec, TruncatedAndGarbageFailCleanly) {
    const auto bytes = encodePng(makeImage(8, 8, 4));
    RasterImage out;
    // The cuts start at an empty prefix and fall inside the 8-byte signature (7) and the header
    // chunk after it (14, 21, 28) before reaching the rest.
    for (std::size_t n = 0; n < bytes.size(); n += 7)
        EXPECT_FALSE(platform::decodePNG(bytes.data(), n, out)) << n;
    auto corrupt = bytes;
    corrupt[40] ^= 0xff; // inside the IDAT data: CRC or inflate error
    EXPECT_FALSE(platform::decodePNG(corrupt.data(), corrupt.size(), out));
    std::vector<std::uint8_t> garbage(300, 0x5a);
    EXPECT_FALSE(platform::decodePNG(garbage.data(), garbage.size(), out));
    EXPECT_FALSE(platform::decodePNG(nullptr, 0, out));
    EXPECT_TRUE(out.pixels.empty());
}

TEST(PngCodec, EncodeWritesAtomicallyAndRefusesBadInput) {
    const std::string dir = std::getenv("ZD_TEST_OUTPUT_DIR") ? std::getenv("ZD_TEST_OUTPUT_DIR") : "/tmp";
    const std::string path = dir + "/png_codec_roundtrip.png";
    const RasterImage img = makeImage(4, 4, 3);
    ASSERT_TRUE(platform::encodePNG(path, img));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RasterImage out;
    ASSERT_TRUE(platform::decodePNG(bytes.data(), bytes.size(), out));
    EXPECT_EQ(out.pixels, img.pixels);

    std::string error;
    EXPECT_FALSE(platform::encodePNG(dir + "/no-such-dir/x.png", img, &error));
    EXPECT_FALSE(error.empty());
    RasterImage bad = img;
    bad.pixels.resize(5);
    EXPECT_FALSE(platform::encodePNG(path, bad));
    // Starts again from the good image, so that the channel count is the only field changed.
    bad = img;
    bad.channels = 5;
    EXPECT_FALSE(platform::encodePNG(path, bad));
}

TEST(JpegDecoder, GreyGivesOneChannelAndColourGivesOpaqueRgba) {
    const auto grey = encodeJpeg(3, 2, 1, JCS_GRAYSCALE);
    RasterImage out;
    std::string error;
    ASSERT_TRUE(platform::decodeJPEG(grey.data(), grey.size(), out, &error)) << error;
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.channels, 1);
    ASSERT_EQ(out.pixels.size(), 6u);
    EXPECT_NEAR(out.pixels[0], 0, 3); // top row first
    // Index 3 is the first pixel of the second row, 1 * 100; the tolerance of 3 allows for JPEG
    // loss.
    EXPECT_NEAR(out.pixels[3], 100, 3);

    const auto colour = encodeJpeg(4, 3, 3, JCS_RGB);
    ASSERT_TRUE(platform::decodeJPEG(colour.data(), colour.size(), out, &error)) << error;
    EXPECT_EQ(out.channels, 4);
    ASSERT_EQ(out.pixels.size(), 4u * 3 * 4);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4)
        EXPECT_EQ(out.pixels[i], 255);
}

TEST(JpegDecoder, CmykTruncatedAndGarbageAreRefused) {
    const auto cmyk = encodeJpeg(4, 4, 4, JCS_CMYK);
    RasterImage out;
    std::string error;
    EXPECT_FALSE(platform::decodeJPEG(cmyk.data(), cmyk.size(), out, &error));
    EXPECT_NE(error.find("CMYK"), std::string::npos) << error;

    const auto good = encodeJpeg(16, 16, 3, JCS_RGB);
    // Stops short of prefixes that lack only the two-byte end marker, since those still hold all
    // the image data. Adding 2 to n rather than subtracting it from the size avoids unsigned
    // wrap-around.
    for (std::size_t n = 0; n + 2 < good.size(); n += 11)
        EXPECT_FALSE(platform::decodeJPEG(good.data(), n, out)) << n;
    std::vector<std::uint8_t> garbage(500, 0x33);
    EXPECT_FALSE(platform::decodeJPEG(garbage.data(), garbage.size(), out));
    EXPECT_EQ(out.width, 0);
}

} // namespace
