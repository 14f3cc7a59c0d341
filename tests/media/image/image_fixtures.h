#pragma once
// Small image files made in memory for the loader tests: RAW and PVR headers written by hand, PNG and
// JPEG through the real encoders.

#include "media/image/image.h"
#include "platform/png_codec.h"

#include <cstdint>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

namespace imgtest {

using Bytes = std::vector<unsigned char>;

inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
inline void putFloat(Bytes& b, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}

/// A RAW file of the given format with `frames` matrices (entry k of matrix i = i * 100 + k) and
/// exactly the pixel bytes the format needs (byte i = i % 251).
inline Bytes makeRaw(const image::ImageFormat& f, std::uint32_t frames = 0) {
    Bytes b(120 + 64 * std::size_t(frames), 0);
    std::memcpy(b.data(), "VTRI", 4);
    put32(b, 4, 2);
    put32(b, 8, frames);
    putFloat(b, 12, f.m_frame_speed);
    put32(b, 16, std::uint32_t(f.m_frame_size.x));
    put32(b, 20, std::uint32_t(f.m_frame_size.y));
    putFloat(b, 24, f.m_delay_between_loops);
    b[28] = f.m_loops;
    put32(b, 32, std::uint32_t(f.m_frame_count));
    b[36] = f.m_smooth;
    put32(b, 40, std::uint32_t(f.m_type));
    for (int i = 0; i < 13; ++i)
        put32(b, 44 + 4 * i, f.m_pvr_header[i]);
    put32(b, 96, std::uint32_t(f.m_width));
    put32(b, 100, std::uint32_t(f.m_height));
    put32(b, 104, std::uint32_t(f.m_row_alignment));
    put32(b, 108, std::uint32_t(f.m_bytes_per_pixel));
    put32(b, 112, std::uint32_t(f.m_size.x));
    put32(b, 116, std::uint32_t(f.m_size.y));
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int k = 0; k < 16; ++k)
            putFloat(b, 120 + 64 * i + 4 * k, float(i * 100 + k));
    const std::size_t pixels = std::size_t(f.getDataSize());
    for (std::size_t i = 0; i < pixels; ++i)
        b.push_back(static_cast<unsigned char>(i % 251));
    return b;
}

inline image::ImageFormat rgbaFormat(int w, int h, int bpp = 4, int align = 4) {
    image::ImageFormat f;
    f.m_width = w;
    f.m_height = h;
    f.m_bytes_per_pixel = bpp;
    f.m_row_alignment = align;
    return f;
}

/// A legacy PVR file: 52-byte header, then `data` (the data-size word is data.size() unless given).
inline Bytes makePvr(std::uint32_t w, std::uint32_t h, std::uint32_t flags, std::uint32_t bpp,
                     const Bytes& data, std::int64_t dataSizeWord = -1) {
    Bytes b(52, 0);
    const std::uint32_t words[13] = {
        52,  h, w, 0, flags, std::uint32_t(dataSizeWord < 0 ? data.size() : std::size_t(dataSizeWord)),
        bpp, 0, 0, 0, 0,     0x21525650,
        1};
    for (int i = 0; i < 13; ++i)
        put32(b, 4 * i, words[i]);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 7 + 1);
    return b;
}

/// A PNG of w x h pixels with `channels` channels; pixel byte i of the top-first rows = i * 13 + 5.
inline Bytes makePng(int w, int h, int channels) {
    platform::RasterImage img{w, h, channels, {}};
    for (int i = 0; i < w * h * channels; ++i)
        img.pixels.push_back(static_cast<std::uint8_t>(i * 13 + 5));
    std::vector<std::uint8_t> out;
    platform::encodePNGToMemory(img, out);
    return Bytes(out.begin(), out.end());
}

/// A 2 x 2 PNG of a kind the game's loader refuses (palette, 16-bit), written with libpng directly.
inline Bytes makeOddPng(int colorType, int depth) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            auto* v = static_cast<Bytes*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, 2, 2, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    Bytes row(16, 0x01);
    png_write_row(png, row.data());
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

/// A JPEG at quality 100; grey rows are flat at 0, 100, 200...; colour pixels are flat red.
inline Bytes makeJpeg(int w, int h, bool colour) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = colour ? 3 : 1;
    c.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes row(std::size_t(w) * (colour ? 3 : 1));
    while (c.next_scanline < c.image_height) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = colour ? (i % 3 == 0 ? 250 : 0) : static_cast<unsigned char>(c.next_scanline * 100);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    free(mem);
    return out;
}

} // namespace imgtest
